#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kit {

// Turns what V4L2 says of each dequeued buffer into the capture time and the frames lost before
// it. The time is the buffer's own timestamp when the driver takes it on the monotonic clock
// (the time the sensor started the frame, free of our scheduling), else the time we dequeued it.
// Lost frames are the gaps in the driver's sequence numbers plus the frames we dequeued but could
// not deliver.
//
// Thread contract: thread-bound to the capture thread; one per stream (sequences start at zero
// with each stream).
class V4L2FrameTiming {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Stamp {
        // The buffer's timestamp when the driver says it is on CLOCK_MONOTONIC.
        std::optional<std::chrono::microseconds> monotonicTimestamp;
        uint32_t sequence { 0 };
    };
    struct Timing {
        TimePoint captureTime;
        int lostBefore { 0 };
    };

    // For every frame dequeued, delivered or not.
    Timing next(const Stamp& stamp, TimePoint dequeuedAt);
    // The frame `next` timed is not delivered (broken, or no buffer to convert it into): it and
    // the frames lost before it count against the next frame that is.
    void drop(const Timing& timing) { m_dropped += timing.lostBefore + 1; }

private:
    std::optional<uint32_t> m_lastSequence;
    int m_dropped { 0 };
};

}
