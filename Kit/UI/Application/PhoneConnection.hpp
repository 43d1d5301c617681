#pragma once

#include <memory>
#include <vector>

namespace kit {

class ObservationToken;

// What the phone tells the application, as the platform tells it: a turn of the device becomes
// Device's orientation (and its notification), a step to or from the background becomes the
// application's state and its notification, each on the main queue. The host connects once the
// phone is set up (a phone reset drops the connection) and keeps the connection while it runs.
class PhoneConnection {
public:
    static std::unique_ptr<PhoneConnection> connect();

private:
    std::vector<std::shared_ptr<ObservationToken>> m_subscriptions;
};

}
