#pragma once

#include "Classes/DI/AssemblyFactory.hpp"
#include "Classes/DI/DependencyContainer.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsAssembly.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"
#include "Classes/Services/PushNotificationClient.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <atomic>
#include <memory>

namespace kit::testing {

// The onboarding as the first launch shows it: the module built through the container, inside a
// navigation controller at the root of the key window, laid out. Prompts stay open until the test
// answers them through the phone's controls.
class PermissionsTest : public KitTest {
protected:
    PermissionsTest()
    {
        Application::shared().reset();
        Device::current().reset();
        Screen::main().reset();
        PushNotificationClient::shared().reset();
        PermissionsViewController::registerClass();
        NotificationCenter::defaultCenter().addObserver("permissionsAccepted", nullptr, [this](const Notification&) {
            // The root controller reads the flag when the notification arrives.
            flagWhenPosted = UserDefaults::standard().boolForKey("arePermissionsAccepted");
            postedOnMainThread = RunLoop::isMainThread();
            ++posts;
        });
    }

    // The default phone is multi-camera; a test may swap the profile first.
    void show(bool multiCamSupported = true)
    {
        auto profile = DeviceProfile::defaultProfile();
        profile.multiCamSupported = multiCamSupported;
        Phone::shared().reset(profile);
        Phone::shared().privacyStore()->setPrompter(prompter);

        container = DependencyContainer::create(std::make_shared<AssemblyFactory>());
        container->apply<PermissionsAssembly>();
        auto module = container->resolve<PermissionsAssembly>()->build();
        controller = module.view;
        window = std::make_shared<Window>();
        window->setRootViewController(std::make_shared<NavigationController>(module.view));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    // The screen's root goes away, as when the root controller replaces it.
    void release()
    {
        window->setRootViewController(nullptr);
        controller.reset();
    }

    PrivacyStore& privacyStore() { return *Phone::shared().privacyStore(); }
    std::vector<PrivacyService> openPrompts() { return privacyStore().pendingPrompts(); }
    // Lets the answer reach the main queue and the walk take its next step.
    void settle() { EXPECT_TRUE(waitForQueue(privacyStore().completionQueue())); }
    void answer(PrivacyService service, AuthorizationStatus status)
    {
        ASSERT_TRUE(Phone::shared().controls().answerPrompt(service, status));
        settle();
    }
    void tapContinue();

    std::shared_ptr<ScriptedPermissionPrompter> prompter = std::make_shared<ScriptedPermissionPrompter>();
    std::shared_ptr<DependencyContainer> container;
    std::shared_ptr<PermissionsViewController> controller;
    std::shared_ptr<Window> window;
    int posts { 0 };
    bool flagWhenPosted { false };
    bool postedOnMainThread { false };
};

}
