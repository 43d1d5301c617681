/*
 * Tests V4L2FrameTiming, which turns each dequeued buffer's driver timestamp and sequence number
 * into a capture time and a count of frames lost before it. Frames go through next in order. drop
 * marks a frame the caller discarded, and that frame is then counted as lost by the next one.
 */
#include "Kit/Capture/V4L2/V4L2FrameTiming.hpp"

#include <gtest/gtest.h>

namespace {

using kit::V4L2FrameTiming;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A fixed dequeue time at 100 s; every stamp is judged against it.
const V4L2FrameTiming::TimePoint dequeued { std::chrono::seconds(100) };

TEST(V4L2FrameTimingTest, CaptureTimeIsTheDriversMonotonicStampWhenItHasOne)
{
    struct Case {
        const char* name;
        std::optional<microseconds> stamp;
        V4L2FrameTiming::TimePoint expected;
    };
    // 99,980,000 µs is 20 ms before the dequeue and is kept; 100,500,000 µs is 0.5 s after it and
    // is refused.
    const Case cases[] {
        { "monotonic stamp before the dequeue", microseconds(99'980'000), V4L2FrameTiming::TimePoint(milliseconds(99'980)) },
        { "another clock: the dequeue time", std::nullopt, dequeued },
        { "a zero stamp: the dequeue time", microseconds(0), dequeued },
        { "a stamp after the dequeue is not the sensor's", microseconds(100'500'000), dequeued },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V4L2FrameTiming timing;
        EXPECT_EQ(timing.next({ c.stamp, 0 }, dequeued).captureTime, c.expected);
    }
}

TEST(V4L2FrameTimingTest, LostFramesAreSequenceGapsPlusFramesDropped)
{
    V4L2FrameTiming timing;
    auto lost = [&](uint32_t sequence) { return timing.next({ std::nullopt, sequence }, dequeued).lostBefore; };
    EXPECT_EQ(lost(7), 0) << "the first frame has no gap to measure";
    EXPECT_EQ(lost(8), 0);
    // Going from 8 to 11 skips 9 and 10.
    EXPECT_EQ(lost(11), 2);
    timing.drop(timing.next({ std::nullopt, 12 }, dequeued));
    EXPECT_EQ(lost(13), 1) << "dropped after dequeue";
    timing.drop(timing.next({ std::nullopt, 15 }, dequeued));
    // From 13 to 16 skips 14, and 15 was dropped, making 2.
    EXPECT_EQ(lost(16), 2) << "a dropped frame carries the gap before it";
    EXPECT_EQ(lost(17), 0) << "counted once";
    EXPECT_EQ(lost(3), 0) << "a restarted count is no loss";

    V4L2FrameTiming wrapping;
    wrapping.next({ std::nullopt, 0xFFFFFFFE }, dequeued);
    // From 0xFFFFFFFE to 1 skips 0xFFFFFFFF and 0, making 2.
    EXPECT_EQ(wrapping.next({ std::nullopt, 1 }, dequeued).lostBefore, 2) << "across the wrap of the count";
}

}
