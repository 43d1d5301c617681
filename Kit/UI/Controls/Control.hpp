#pragma once

#include "Kit/UI/Controls/ControlState.hpp"
#include "Kit/UI/Views/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// A view the user acts on: buttons and the like. It keeps enabled, selected and highlighted as a
// state and sends actions for events. An action is a closure, or a member function of a target that
// the control holds weakly: once the target is gone the action does nothing, like a message to nil.
// Actions run in the order they were added. Thread-bound to the main thread.
class Control : public View {
public:
    using View::View;

    std::string className() const override { return "Control"; }
    void dumpProperties(nlohmann::json& properties) const override;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    // A member function taking the sender; `name` is the action's selector name for dumps and
    // storyboards ("recordTapped:"). Returns an id for removeAction.
    template<typename Target, typename Sender = Control>
    int addTarget(std::weak_ptr<Target> target, void (Target::*action)(Sender&), ControlEvent events, std::string name = {})
    {
        auto handler = [target, action](Control& sender) {
            auto strong = target.lock();
            auto* typed = dynamic_cast<Sender*>(&sender);
            if (strong && typed)
                ((*strong).*action)(*typed);
        };
        return addEntry({ 0, events, std::move(handler), std::move(name), [target] { return target.expired(); }, target.lock().get() });
    }
    // A closure; it must capture what it uses weakly if it outlives the caller's objects.
    int addAction(std::function<void(Control& sender)> action, ControlEvent events, std::string name = {});
    void removeAction(int id);
    // Removes every action of the target for the events (all events when none are given).
    void removeTarget(const void* target, std::optional<ControlEvent> events = std::nullopt);

    // Runs the actions registered for any of the events, in the order they were added.
    void sendActions(ControlEvent events);

    // The selector names of the actions for an event, for dumps and tests; targets already gone are left out.
    std::vector<std::string> actionNames(ControlEvent event) const;
    size_t actionCount(ControlEvent event) const;

protected:
    // A subclass refreshes what it shows for the current state.
    virtual void stateDidChange() { }

private:
    struct Entry {
        int id;
        ControlEvent events;
        std::function<void(Control&)> handler;
        std::string name;
        std::function<bool()> targetGone; // empty for closures
        const void* target;
    };
    int addEntry(Entry entry);
    bool isLive(const Entry& entry) const { return !entry.targetGone || !entry.targetGone(); }

    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    std::vector<Entry> m_entries;
    int m_nextId { 1 };
};

}
