#pragma once

#include "Kit/Device/PrivacyService.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kit {

// Whether the user let the application use a service, with the platform's numbers. limited is the
// photo library's "selected photos" and exists for no other service.
enum class AuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
    limited = 4,
};

constexpr std::string_view authorizationStatusName(AuthorizationStatus status)
{
    constexpr std::array<std::string_view, 5> names { "notDetermined", "restricted", "denied", "authorized", "limited" };
    auto index = int(status);
    return index >= 0 && index < int(names.size()) ? names[size_t(index)] : "unknown";
}

constexpr std::optional<AuthorizationStatus> authorizationStatusFromName(std::string_view name)
{
    for (int i = 0; i <= int(AuthorizationStatus::limited); ++i) {
        if (authorizationStatusName(AuthorizationStatus(i)) == name)
            return AuthorizationStatus(i);
    }
    return std::nullopt;
}

// limited only for the photo library; any other value only as the platform defines it.
constexpr bool isValidStatus(PrivacyService service, AuthorizationStatus status)
{
    if (status == AuthorizationStatus::limited)
        return service == PrivacyService::photoLibrary;
    return int(status) >= 0 && int(status) < int(AuthorizationStatus::limited);
}

// What Kit's enforcement asks: may the application use the service now?
constexpr bool grantsAccess(PrivacyService service, AuthorizationStatus status)
{
    return status == AuthorizationStatus::authorized || (status == AuthorizationStatus::limited && service == PrivacyService::photoLibrary);
}

}
