#pragma once

#include "Kit/Capture/FlashClickSchedule.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>

// A flash-and-click schedule laid on the monotonic clock (steady_clock, which is CLOCK_MONOTONIC):
// event k fires at start + phase + k * period. The screen's flashes and the speaker's clicks both
// read their instants from here, so the only distance between them is what each device adds.
//
// A plain value.
struct FlashClickTimeline {
    using TimePoint = std::chrono::steady_clock::time_point;

    TimePoint start;
    kit::FlashClickSchedule schedule;

    // Whole nanoseconds, as the schedule counts them, so that the flash and the click agree.
    TimePoint instantOf(int64_t event) const
    {
        double seconds = schedule.phaseSeconds + double(event) * schedule.periodSeconds;
        return start + std::chrono::nanoseconds(std::llround(seconds * 1e9));
    }
};
