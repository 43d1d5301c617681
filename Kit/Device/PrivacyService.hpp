/*
 * Names the services the privacy store guards, in one fixed order.
 */
#pragma once

#include <array>
#include <string_view>

namespace kit {

// What the privacy store guards. The names are the keys of the store's file.
enum class PrivacyService {
    camera,
    microphone,
    photoLibrary,
    notifications,
};

// Keep this in enum declaration order: the store indexes its statuses both by position in this
// array and by the enumerator's value.
inline constexpr std::array<PrivacyService, 4> allPrivacyServices {
    PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary, PrivacyService::notifications,
};

constexpr std::string_view privacyServiceName(PrivacyService service)
{
    switch (service) {
    case PrivacyService::camera:
        return "camera";
    case PrivacyService::microphone:
        return "microphone";
    case PrivacyService::photoLibrary:
        return "photoLibrary";
    case PrivacyService::notifications:
        return "notifications";
    }
    // Reached only for values outside the enumerators.
    return "unknown";
}

}
