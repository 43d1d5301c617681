#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"

#include <functional>

namespace kit {

// The platform's user-notification centre, for now only its authorization: whether the
// application may show notifications. The decision lives in the phone's privacy store (the
// notifications service), read afresh on every call so that a reset phone is seen at once; the
// centre keeps nothing. Delivering notifications is not offered: nothing on this phone sends any.
// Thread-safe. The request's completion runs on the privacy store's background queue, never on
// the caller's thread, as on the platform.
class UserNotificationCenter {
public:
    static UserNotificationCenter& current();

    AuthorizationStatus authorizationStatus() const;
    // Shows the system prompt the first time; afterwards answers with the stored decision.
    void requestAuthorization(std::function<void(bool granted)> completion);

private:
    UserNotificationCenter() = default;
};

}
