/*
 * Keeps the enabled, selected and highlighted flags, combines them into ControlState bits, and
 * holds action entries in the order they were added. Each flag setter redraws and calls
 * stateDidChange only on a real change. Entries made by addTarget carry a check on their weak
 * target. sendActions, actionNames and actionCount skip entries whose target is gone, and
 * sendActions also drops them from the list.
 */
#include "Kit/UI/Controls/Control.hpp"

#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace kit {

void Control::setEnabled(bool enabled)
{
    // Setting the same value returns early, so subclasses get no redundant stateDidChange.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay(); // a subclass may draw state (a button's background image)
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setNeedsDisplay(); // a subclass may draw state (a button's background image)
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay(); // a subclass may draw state (a button's background image)
    stateDidChange();
}

ControlState Control::state() const
{
    ControlState state = ControlState::normal;
    // Example: highlighted and selected while enabled gives highlighted|selected, bits 1 and 4.
    if (m_highlighted)
        state = state | ControlState::highlighted;
    if (!m_enabled)
        state = state | ControlState::disabled;
    if (m_selected)
        state = state | ControlState::selected;
    return state;
}

int Control::addEntry(Entry entry)
{
    // Each call takes the next id from m_nextId, starting at 1, and overwrites whatever id the
    // entry carried.
    entry.id = m_nextId++;
    int id = entry.id;
    m_entries.push_back(std::move(entry));
    return id;
}

int Control::addAction(std::function<void(Control&)> action, ControlEvent events, std::string name)
{
    // There is no targetGone check and the target is null, so the entry is always live and
    // removeTarget never matches it.
    return addEntry({ 0, events, std::move(action), std::move(name), {}, nullptr });
}

void Control::removeAction(int id)
{
    // An unknown or already removed id leaves the list unchanged.
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

void Control::removeTarget(const void* target, std::optional<ControlEvent> events)
{
    std::erase_if(m_entries, [&](const Entry& entry) {
        // Matches by address, and only entries made by addTarget. When events are given, an entry
        // sharing any one of them is removed whole, even if it also listens to other events.
        return entry.target == target && entry.targetGone && (!events || intersects(entry.events, *events));
    });
}

void Control::sendActions(ControlEvent events)
{
    // An action may add or remove actions, or drop the last owner of this control: run a snapshot
    // while holding ourselves.
    auto keepAlive = shared_from_this();
    std::vector<std::function<void(Control&)>> handlers;
    for (auto& entry : m_entries) {
        if (intersects(entry.events, events) && isLive(entry))
            handlers.push_back(entry.handler);
    }
    // Pruning happens after the snapshot and before any handler runs. Entries a handler adds are
    // kept, but they do not run this time.
    std::erase_if(m_entries, [this](const Entry& entry) { return !isLive(entry); });
    for (auto& handler : handlers)
        handler(*this);
}

std::vector<std::string> Control::actionNames(ControlEvent event) const
{
    std::vector<std::string> names;
    for (auto& entry : m_entries) {
        if (intersects(entry.events, event) && isLive(entry))
            names.push_back(entry.name);
    }
    return names;
}

size_t Control::actionCount(ControlEvent event) const
{
    // Uses the same filter as actionNames, so the count equals the length of its list.
    return size_t(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return intersects(entry.events, event) && isLive(entry); }));
}

void Control::dumpProperties(nlohmann::json& properties) const
{
    properties["enabled"] = m_enabled;
    properties["selected"] = m_selected;
    properties["highlighted"] = m_highlighted;
}

}
