#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace kit {

// Kit has no motor: the impacts the application fires are written here, in order, for tests and the
// headless host to read and clear. Process-wide; thread-safe.
class HapticsLog {
public:
    enum class Style { light, medium, heavy, soft, rigid };
    struct Event {
        Style style;
        double intensity = 1;
        bool operator==(const Event&) const = default;
    };

    static HapticsLog& shared();

    void record(Event event);
    std::vector<Event> events() const;
    std::vector<Style> styles() const;
    void clear();

    static const char* name(Style style);

private:
    HapticsLog() = default;

    mutable std::mutex m_lock;
    std::vector<Event> m_events; // guarded by m_lock; written by any generator, read by tests
};

}
