#include "Classes/Application/AppDelegate.hpp"

#include "Classes/Application/AppController.hpp"
#include "Classes/Application/ApplicationRegistration.hpp"
#include "Classes/Capture/RecordingRecovery.hpp"
#include "Classes/Services/AnalyticsClient.hpp"
#include "Classes/Services/PushNotificationClient.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"

bool AppDelegate::didFinishLaunchingWithOptions(kit::Application&, const LaunchOptions& launchOptions)
{
    ApplicationRegistration::registerAll();
    auto controller = std::make_shared<AppController>(m_window);
    m_appController = controller;
    controller->start();

    auto& push = PushNotificationClient::shared();
    push.initialize(launchOptions);
    // The service's identifier for this application is configuration, not code.
    if (auto appId = PushNotificationClient::configuredAppId(kit::Bundle::main()))
        push.setAppId(*appId);
    else
        kit::Console::print(std::string("Push notifications: no ") + PushNotificationClient::appIdInfoKey + " in the bundle's information");
    AnalyticsClient::shared().configure(AnalyticsClient::Configuration::defaultConfiguration(kit::Bundle::main()));

    // Movies a killed run left unfinished in tmp/ go to the library, on a queue of their own.
    RecordingRecovery::start({});
    return true;
}
