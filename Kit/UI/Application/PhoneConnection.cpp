/*
 * Turns the phone's events into application state. stepFor maps each application transition to a
 * state and the notification that announces it, and each orientation change goes to Device. Both
 * handlers move their work onto the main queue before touching Application or Device. The
 * subscription tokens are kept only in the returned connection.
 */
#include "Kit/UI/Application/PhoneConnection.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"

namespace kit {

namespace {

// A transition's target state and the notification name posted after setting it.
struct Step {
    Application::State state;
    const char* notification;
};

Step stepFor(ApplicationTransition transition)
{
    switch (transition) {
    case ApplicationTransition::willResignActive:
        return { Application::State::inactive, Application::willResignActiveNotification };
    case ApplicationTransition::didEnterBackground:
        return { Application::State::background, Application::didEnterBackgroundNotification };
    case ApplicationTransition::willEnterForeground:
        // Coming back to the foreground passes through inactive, as leaving active does; only
        // didBecomeActive sets active.
        return { Application::State::inactive, Application::willEnterForegroundNotification };
    case ApplicationTransition::didBecomeActive:
        return { Application::State::active, Application::didBecomeActiveNotification };
    }
    // Reached only for a value outside the enum's cases, which falls back to becoming active.
    return { Application::State::active, Application::didBecomeActiveNotification };
}

}

std::unique_ptr<PhoneConnection> PhoneConnection::connect()
{
    auto connection = std::make_unique<PhoneConnection>();
    // The application starts knowing how the phone is held, as it would on the platform, not
    // only from the next turn on.
    Device::current().setOrientation(Phone::shared().orientation());
    auto& events = Phone::shared().events();
    connection->m_subscriptions.push_back(events.applicationTransitions.subscribe([](const ApplicationTransition& transition) {
        // The step is computed on the calling thread and copied into the task, where state is set
        // before posting, so observers read the new state.
        DispatchQueue::main()->async([step = stepFor(transition)] {
            Application::shared().setApplicationState(step.state);
            NotificationCenter::defaultCenter().post(step.notification, &Application::shared());
        });
    }));
    connection->m_subscriptions.push_back(events.orientationChanged.subscribe([](const DeviceOrientation& orientation) {
        // Device posts its own notification, and only if the value changed while notifications are
        // being generated.
        DispatchQueue::main()->async([orientation] { Device::current().setOrientation(orientation); });
    }));
    return connection;
}

}
