#pragma once

#include <cstdint>

namespace kit {

// A failure of the phone's media services while the camera runs, by the platform's error code.
struct RuntimeError {
    // The media services were reset; a session restarts after this one.
    static constexpr int32_t mediaServicesWereReset = -11819;

    int32_t code { 0 };

    friend bool operator==(const RuntimeError&, const RuntimeError&) = default;
};

}
