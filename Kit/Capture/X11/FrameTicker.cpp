/*
 * Hands out ticks at start + n / frameRate, one after another, or jumps to the newest tick already
 * passed when the caller is late.
 */
#include "Kit/Capture/X11/FrameTicker.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

FrameTicker::FrameTicker(TimePoint start, double frameRate)
    : m_start(start)
    , m_period(1 / frameRate)
{
}

FrameTicker::TimePoint FrameTicker::timeOf(int64_t index) const
{
    return m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_period * double(index));
}

FrameTicker::Tick FrameTicker::next(TimePoint now)
{
    TimePoint due = timeOf(m_nextIndex);
    if (now <= due)
        return { timeOf(m_nextIndex++), 0 };
    // At 10 frames a second, with tick 3 due at 0.3 s and now at 0.57 s, newest is 5, so ticks 3
    // and 4 count as missed and tick 6 comes next.
    auto newest = int64_t(std::floor(std::chrono::duration<double>(now - m_start) / m_period));
    // Rounding may put the newest passed tick a hair before the one that was due.
    newest = std::max(newest, m_nextIndex);
    int missed = int(newest - m_nextIndex);
    m_nextIndex = newest + 1;
    return { now, missed };
}

}
