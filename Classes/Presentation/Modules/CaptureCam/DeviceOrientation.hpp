#pragma once

// The device orientation the capture screen follows: the two landscape turns and portrait. Face
// up, face down and upside down are not accepted, so the last accepted value stays.
enum class DeviceOrientation {
    left,
    right,
    portrait,
};

constexpr const char* rawValue(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::left: return "left";
    case DeviceOrientation::right: return "right";
    case DeviceOrientation::portrait: return "portrait";
    }
    return "portrait";
}
