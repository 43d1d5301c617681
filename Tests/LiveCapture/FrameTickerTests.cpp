/*
 * Checks FrameTicker::next for a ten-a-second ticker that starts at 5 s, against a table of
 * request times.
 */
#include "Kit/Capture/X11/FrameTicker.hpp"

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;

// Ten ticks a second; each step asks at `now` and gets a time to read at and the ticks skipped.
TEST(FrameTicker, KeepsTheBeatAndCountsTheTicksAReaderCouldNotKeep)
{
    const FrameTicker::TimePoint start { 5s };
    struct Step {
        const char* name;
        std::chrono::milliseconds now, when;
        int missed;
    };
    // The steps run in order against one ticker, so each depends on the ones before. After the 400
    // ms tick is read at 420 ms, a call at 730 ms finds the 500 and 600 ms ticks passed, giving 2
    // missed, with 700 ms taken at once. The next tick is then 800 ms.
    const Step steps[] = {
        { "the first tick is at the start", 0ms, 0ms, 0 },
        { "early: wait for the next tick", 10ms, 100ms, 0 },
        { "a busy reader still waits for its tick", 130ms, 200ms, 0 },
        { "the beat does not drift after a wait", 250ms, 300ms, 0 },
        { "late by less than a tick: read at once, nothing lost", 420ms, 420ms, 0 },
        { "late by more: read at once, count what passed", 730ms, 730ms, 2 },
        { "back on the beat", 740ms, 800ms, 0 },
    };
    FrameTicker ticker(start, 10);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        auto tick = ticker.next(start + step.now);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(tick.when - start), step.when);
        EXPECT_EQ(tick.missed, step.missed);
    }
}

}
}
