/*
 * Keeps a process-wide list of impact events in the order they were recorded, guarded by one
 * mutex. Readers get copies taken under the lock, so a test can read while generators keep
 * recording.
 */
#include "Kit/UI/Controls/HapticsLog.hpp"

namespace kit {

HapticsLog& HapticsLog::shared()
{
    // A function-local static is built once, on the first call, and C++11 makes that
    // initialisation thread-safe.
    static HapticsLog log;
    return log;
}

void HapticsLog::record(Event event)
{
    std::lock_guard guard(m_lock);
    m_events.push_back(event);
}

std::vector<HapticsLog::Event> HapticsLog::events() const
{
    std::lock_guard guard(m_lock);
    return m_events;
}

std::vector<HapticsLog::Style> HapticsLog::styles() const
{
    std::lock_guard guard(m_lock);
    std::vector<Style> styles;
    for (auto& event : m_events)
        styles.push_back(event.style);
    return styles;
}

void HapticsLog::clear()
{
    std::lock_guard guard(m_lock);
    m_events.clear();
}

const char* HapticsLog::name(Style style)
{
    switch (style) {
    case Style::light:
        return "light";
    case Style::medium:
        return "medium";
    case Style::heavy:
        return "heavy";
    case Style::soft:
        return "soft";
    case Style::rigid:
        return "rigid";
    }
    return "?";
}

}
