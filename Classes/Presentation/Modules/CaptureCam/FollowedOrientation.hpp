#pragma once

#include "Kit/Device/DeviceOrientation.hpp"

#include <optional>

// The capture screen never rotates as a whole: it follows how the device is held in portrait and
// the two landscape turns only, so that its controls and the recording time read upright. Upside
// down, face up, face down and unknown are not followed, and the last followed orientation stays.
constexpr std::optional<kit::DeviceOrientation> followedOrientation(kit::DeviceOrientation orientation)
{
    switch (orientation) {
    case kit::DeviceOrientation::portrait:
    case kit::DeviceOrientation::landscapeLeft:
    case kit::DeviceOrientation::landscapeRight:
        return orientation;
    case kit::DeviceOrientation::unknown:
    case kit::DeviceOrientation::portraitUpsideDown:
    case kit::DeviceOrientation::faceUp:
    case kit::DeviceOrientation::faceDown:
        return std::nullopt;
    }
    return std::nullopt;
}
