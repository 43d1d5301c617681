#pragma once

#include <functional>

// Asks the user, through the push-notification client, whether the application may show
// notifications, and says what the user answered. No state. Called on the main thread; the
// completion runs where the client delivers the answer, the main queue.
class PushNotificationManager {
public:
    // Calls the completion with the answer first, then prints "User accepted notifications: "
    // followed by "true" or "false".
    void promptForNotifications(std::function<void(bool accepted)> completion);
};
