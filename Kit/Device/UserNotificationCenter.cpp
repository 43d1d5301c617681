/*
 * Forwards the notifications permission to the shared phone's privacy store, looking the store up
 * on every call.
 */
#include "Kit/Device/UserNotificationCenter.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"

namespace kit {

UserNotificationCenter& UserNotificationCenter::current()
{
    // Built on first use; it holds no state.
    static UserNotificationCenter center;
    return center;
}

AuthorizationStatus UserNotificationCenter::authorizationStatus() const
{
    return Phone::shared().privacyStore()->authorizationStatus(PrivacyService::notifications);
}

void UserNotificationCenter::requestAuthorization(std::function<void(bool granted)> completion)
{
    Phone::shared().privacyStore()->requestAccess(PrivacyService::notifications, std::move(completion));
}

}
