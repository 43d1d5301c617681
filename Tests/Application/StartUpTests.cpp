/*
 * Tests the application's start-up as the host runs it. Each test builds a fresh delegate and
 * window through launch(), answers the permission prompts one at a time through the phone's
 * controls, and then reads the result from the window's root view controller. The shared
 * singletons are reset first, so no test sees the state another left behind. Each capture module's
 * session queue is drained before its objects are dropped or the fixture ends.
 */
#include "Classes/Application/AppController.hpp"
#include "Classes/Application/AppDelegate.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"
#include "Classes/Services/AnalyticsClient.hpp"
#include "Classes/Services/PushNotificationClient.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Device/ScriptedPermissionPrompter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace kit;
using namespace kit::testing;

namespace {

// The application as the host launches it: a window from the main interface, the delegate told
// that launch finished; on the default phone, on the manual clock, with a scripted prompter.
class StartUpTest : public KitTest {
protected:
    StartUpTest()
    {
        // These shared objects outlive a test, so resetting them here keeps the state of one test
        // from reaching the next.
        Application::shared().reset();
        Device::current().reset();
        Screen::main().reset();
        PushNotificationClient::shared().reset();
        AnalyticsClient::shared().reset();
    }

    ~StartUpTest() override
    {
        // Drains the capture session's queue before teardown, so its pending work does not run
        // against a fixture that is going away.
        if (auto capture = captureScreen())
            waitForQueue(*capture->sessionQueue());
    }

    void launch()
    {
        // The prompter is set before the delegate exists, so every prompt raised during launch
        // goes to the scripted prompter and waits to be answered.
        Phone::shared().privacyStore()->setPrompter(prompter);
        delegate = std::make_shared<AppDelegate>();
        delegate->setWindow(std::make_shared<Window>());
        // ASSERT_TRUE returns only from launch(), so a caller must check the fixture's state
        // itself afterwards.
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(Application::shared(), std::nullopt));
    }

    std::shared_ptr<ViewController> root() const { return delegate->window()->rootViewController(); }
    std::shared_ptr<CaptureCamViewController> captureScreen() const
    {
        // Gives null before launch, after the delegate is dropped, and while the onboarding's
        // navigation controller is the root, so the destructor can call it at any point.
        return delegate ? std::dynamic_pointer_cast<CaptureCamViewController>(root()) : nullptr;
    }
    std::shared_ptr<PermissionsViewController> permissionsScreen() const
    {
        auto navigation = std::dynamic_pointer_cast<NavigationController>(root());
        // The emptiness check comes before front(), because a navigation controller with no
        // screens has no front element to read.
        return navigation && !navigation->viewControllers().empty() ? std::dynamic_pointer_cast<PermissionsViewController>(navigation->viewControllers().front()) : nullptr;
    }

    PrivacyStore& privacy() { return *Phone::shared().privacyStore(); }
    // Runs the privacy store's completion queue, so an answer's completion handlers have finished
    // before the next check.
    void settle() { EXPECT_TRUE(waitForQueue(privacy().completionQueue())); }
    // Answers the one prompt on screen, which must be `service`'s.
    void answer(PrivacyService service, AuthorizationStatus status)
    {
        // Requires that exactly this one prompt is pending, so the answers must follow the app's
        // prompt order: camera, then microphone, then notifications.
        ASSERT_EQ(privacy().pendingPrompts(), (std::vector { service }));
        ASSERT_TRUE(Phone::shared().controls().answerPrompt(service, status));
        settle();
    }

    std::shared_ptr<ScriptedPermissionPrompter> prompter = std::make_shared<ScriptedPermissionPrompter>();
    std::shared_ptr<AppDelegate> delegate;
};

}

TEST_F(StartUpTest, TheFirstLaunchOnboardsThenTheCaptureScreenTakesOverAndTheNextLaunchStartsThere)
{
    launch();
    auto onboarding = permissionsScreen();
    ASSERT_TRUE(onboarding) << "the permissions screen inside a navigation controller";
    std::weak_ptr<PermissionsViewController> weakOnboarding = onboarding;
    EXPECT_TRUE(PushNotificationClient::shared().isInitialized());
    EXPECT_TRUE(AnalyticsClient::shared().isConfigured());

    ASSERT_EQ(UserInput::tap(onboarding->continueButton.lock()), UserInput::Outcome::delivered);
    // Drops the test's own strong reference, so the expiry check after onboarding shows whether
    // the application let go of the module.
    onboarding.reset();
    settle();
    answer(PrivacyService::camera, AuthorizationStatus::authorized);
    answer(PrivacyService::microphone, AuthorizationStatus::authorized);
    answer(PrivacyService::notifications, AuthorizationStatus::authorized);
    runUntilIdle();

    EXPECT_TRUE(UserDefaults::standard().boolForKey("arePermissionsAccepted"));
    auto capture = captureScreen();
    ASSERT_TRUE(capture) << "the capture screen is the window's root, without navigation";
    EXPECT_TRUE(weakOnboarding.expired()) << "the onboarding module went with its screen";
    // The session is started on its own queue, so isRunning() is only meaningful after that queue
    // is drained.
    ASSERT_TRUE(waitForQueue(*capture->sessionQueue()));
    EXPECT_TRUE(capture->session()->isRunning());
    EXPECT_TRUE(privacy().pendingPrompts().empty());

    // The next launch goes straight to the capture screen, and the notification does nothing more.
    delegate->window()->setRootViewController(nullptr);
    ASSERT_TRUE(waitForQueue(*capture->sessionQueue()));
    // Both references go before the second launch, so nothing from the first launch remains in the
    // window that launch() builds.
    capture.reset();
    delegate.reset();
    launch();
    auto second = captureScreen();
    ASSERT_TRUE(second);
    // No observer is registered on a launch after onboarding, so the root stays the same capture
    // screen.
    NotificationCenter::defaultCenter().post("permissionsAccepted");
    EXPECT_EQ(captureScreen(), second) << "no observer on a launch after onboarding";
    EXPECT_TRUE(privacy().pendingPrompts().empty());
}

// Refusals do not stop the onboarding: the capture screen follows and explains the camera.
TEST_F(StartUpTest, RefusingThePromptsStillEndsTheOnboardingAndTheCaptureScreenExplains)
{
    launch();
    ASSERT_EQ(UserInput::tap(permissionsScreen()->continueButton.lock()), UserInput::Outcome::delivered);
    settle();
    answer(PrivacyService::camera, AuthorizationStatus::denied);
    answer(PrivacyService::microphone, AuthorizationStatus::denied);
    answer(PrivacyService::notifications, AuthorizationStatus::denied);
    runUntilIdle();
    EXPECT_TRUE(UserDefaults::standard().boolForKey("arePermissionsAccepted"));
    auto capture = captureScreen();
    ASSERT_TRUE(capture);
    ASSERT_TRUE(waitForQueue(*capture->sessionQueue()));
    // Moves the manual clock one second forward, after which the capture screen shows its
    // "Restricted" alert for the refused camera.
    advanceSeconds(1);
    auto alert = capture->presentedViewController();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Restricted");
}

// Each announcement builds a new capture module; the latest is the root.
TEST_F(StartUpTest, EveryAnnouncementOfTheOnboardingsEndReplacesTheRoot)
{
    launch();
    // The flag is set before the post, so the observer goes straight to the capture module.
    UserDefaults::standard().setBool("arePermissionsAccepted", true);
    NotificationCenter::defaultCenter().post("permissionsAccepted");
    auto first = captureScreen();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitForQueue(*first->sessionQueue()));
    std::weak_ptr<CaptureCamViewController> weakFirst = first;
    // Without this reset, the test's own reference would keep the first module alive and the
    // expiry check would fail.
    first.reset();
    NotificationCenter::defaultCenter().post("permissionsAccepted");
    ASSERT_TRUE(captureScreen());
    EXPECT_TRUE(weakFirst.expired());
}

TEST_F(StartUpTest, TheAnalyticsClientKeepsWhatItWouldSendInTheSandboxAndSendsNothing)
{
    // Logged before launch, so this event is not among the two that the file holds.
    AnalyticsClient::shared().logEvent("before");
    launch();
    AnalyticsClient::shared().logEvent("photo", { { "orientation", "left" } });
    auto text = FileManager::contentsOfFile(AnalyticsClient::eventsFilePath());
    ASSERT_TRUE(text);
    std::vector<nlohmann::json> events;
    size_t start = 0;
    // Splits the file into one JSON value per line. For "a\nb\n", start 0 finds end 1 and reads
    // "a", start 2 finds end 3 and reads "b", and the next search gives npos. Text after the last
    // newline is never parsed.
    for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
        events.push_back(nlohmann::json::parse(text->substr(start, end - start)));
    ASSERT_EQ(events.size(), 2u) << *text;
    EXPECT_EQ(events[0]["event"], "configured");
    EXPECT_EQ(events[1]["event"], "photo");
    EXPECT_EQ(events[1]["parameters"]["orientation"], "left");
    EXPECT_EQ(events[1]["application"], Bundle::main().bundleIdentifier().value_or(""));
}
