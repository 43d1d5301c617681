#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"

#include <functional>

namespace kit {

// The device's photo library. For now only its authorization, which lives in the phone's privacy
// store (the photo-library service); assets, albums and change requests come with the library
// itself.
// Thread-safe. The request's completion runs on the privacy store's background queue, never on
// the caller's thread, as on the platform.
class PhotoLibrary {
public:
    // Any of the five statuses, limited included.
    static AuthorizationStatus authorizationStatus();
    // Shows the system prompt the first time; afterwards completes with the stored status.
    static void requestAuthorization(std::function<void(AuthorizationStatus status)> handler);
};

}
