#include "Kit/Capture/V4L2/V4L2FrameTiming.hpp"

namespace kit {

namespace {

// A jump this large is a driver that restarted its count, not a second of frames lost.
constexpr uint32_t largestGap = 1000;

}

V4L2FrameTiming::Timing V4L2FrameTiming::next(const Stamp& stamp, TimePoint dequeuedAt)
{
    Timing timing { dequeuedAt, m_dropped };
    // A zero stamp (drivers that never set one) or one after the dequeue is not the sensor's.
    if (stamp.monotonicTimestamp && stamp.monotonicTimestamp->count() > 0) {
        TimePoint stamped { std::chrono::duration_cast<TimePoint::duration>(*stamp.monotonicTimestamp) };
        if (stamped <= dequeuedAt)
            timing.captureTime = stamped;
    }
    if (m_lastSequence) {
        uint32_t gap = stamp.sequence - *m_lastSequence - 1; // modulo 2^32, across a wrap
        if (gap < largestGap)
            timing.lostBefore += int(gap);
    }
    m_lastSequence = stamp.sequence;
    m_dropped = 0;
    return timing;
}

}
