/*
 * Names each kind of capture device and maps between a value and its name in both directions. The
 * lookup by name runs captureDeviceTypeName over every enumerator, so the two directions always
 * agree, and any string that matches no name gives no value.
 */
#pragma once

#include <optional>
#include <string_view>

namespace kit {

// The kinds of capture device the phone can have. The names are those of the device profile.
enum class CaptureDeviceType {
    builtInWideAngleCamera,
    builtInUltraWideCamera,
    builtInTelephotoCamera,
    builtInMicrophone,
};

constexpr std::string_view captureDeviceTypeName(CaptureDeviceType type)
{
    switch (type) {
    case CaptureDeviceType::builtInWideAngleCamera:
        return "builtInWideAngleCamera";
    case CaptureDeviceType::builtInUltraWideCamera:
        return "builtInUltraWideCamera";
    case CaptureDeviceType::builtInTelephotoCamera:
        return "builtInTelephotoCamera";
    case CaptureDeviceType::builtInMicrophone:
        return "builtInMicrophone";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return "unknown";
}

constexpr std::optional<CaptureDeviceType> captureDeviceTypeFromName(std::string_view name)
{
    // A new enumerator must be added to this list as well as to the switch, or its name is never
    // found.
    for (auto type : { CaptureDeviceType::builtInWideAngleCamera, CaptureDeviceType::builtInUltraWideCamera, CaptureDeviceType::builtInTelephotoCamera, CaptureDeviceType::builtInMicrophone }) {
        if (captureDeviceTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

}
