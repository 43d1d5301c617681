/*
 * Forwards the prompt to the shared push-notification client and, in the client's main-queue
 * callback, runs the caller's completion (when there is one) before logging the answer.
 */
#include "Classes/Services/PushNotificationManager.hpp"

#include "Classes/Services/PushNotificationClient.hpp"
#include "Kit/Foundation/Console.hpp"

#include <string>

void PushNotificationManager::promptForNotifications(std::function<void(bool accepted)> completion)
{
    PushNotificationClient::shared().promptForPushNotifications([completion = std::move(completion)](bool accepted) {
        if (completion)
            completion(accepted);
        kit::Console::print(std::string("User accepted notifications: ") + (accepted ? "true" : "false"));
    });
}
