#pragma once

#include <chrono>
#include <cstdint>

namespace kit {

// The steady beat of a source that reads its device at a fixed rate: tick n falls at
// start + n / frameRate. A reader that comes back too late for a tick takes the newest tick that
// has passed at once and counts the ones it skipped, so the beat never drifts and frames never
// bunch up after a slow one.
//
// Thread contract: thread-bound to its reader.
class FrameTicker {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Tick {
        // When to read: the tick's own time, or `now` for a tick already due.
        TimePoint when;
        // Ticks passed over since the previous one taken.
        int missed { 0 };
    };

    // `frameRate` must be positive.
    FrameTicker(TimePoint start, double frameRate);

    // The next tick to take, as seen at `now`; the next call continues after it.
    Tick next(TimePoint now);

private:
    TimePoint timeOf(int64_t index) const;

    const TimePoint m_start;
    const std::chrono::duration<double> m_period;
    int64_t m_nextIndex { 0 };
};

}
