#pragma once

#include <cmath>
#include <numbers>

namespace kit {

// How a hand-held camera drifts sideways: two slow swings that never quite repeat, -1 .. 1.
// Stateless; any thread.
struct CameraSway {
    static double at(double seconds)
    {
        constexpr double pi = std::numbers::pi;
        return 0.65 * std::sin(2 * pi * seconds / 7.0) + 0.35 * std::sin(2 * pi * seconds / 2.9 + 1.3);
    }
};

}
