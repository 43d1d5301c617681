/*
 * Tests the alerts CameraManager shows: the Settings and Not now buttons of the permission alerts,
 * the multi-camera alert with its More Apps button, and how the top presenter is found. Each test
 * runs on the ServicesTest fixture, which provides a key window with a plain root controller and a
 * URL handler that records each URL it is asked to open. A test shows an alert, advances the clock
 * one second so the alert finishes appearing, taps an action, and advances again. It then checks
 * the shown alert, the opened URLs and the console lines.
 */
#include "Tests/Services/ServicesTest.hpp"

#include "Classes/Services/CameraManager.hpp"
#include "Classes/Services/TopPresenter.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"

using namespace kit;
using namespace kit::testing;

using CameraManagerAlertTest = ServicesTest;

// Runs every pairing of the three permission alerts with the three host behaviours, nine runs in
// all; a failure's trace names both parts.
TEST_F(CameraManagerAlertTest, SettingsOpensTheAppsSettingsPageAndSaysWhetherItOpened)
{
    struct Show {
        const char* name;
        void (CameraManager::*show)();
    };
    struct Host {
        const char* name;
        bool canOpen;
        bool opens;
        std::vector<std::string> opened;
        std::vector<std::string> lines;
    };
    const Show alerts[] = {
        { "camera", &CameraManager::showCameraAlert },
        { "microphone", &CameraManager::showMicrophoneAlert },
        { "photo library", &CameraManager::showPhotoLibraryAlert },
    };
    // A host that cannot open the URL is never asked to open it and reports nothing; one that
    // tries but fails still has the URL recorded, and it logs false.
    const Host hosts[] = {
        { "opens it", true, true, { "app-settings:BundleID" }, { "Settings opened: true" } },
        { "fails to open it", true, false, { "app-settings:BundleID" }, { "Settings opened: false" } },
        { "cannot open it", false, false, {}, {} },
    };
    for (auto& alert : alerts) {
        for (auto& host : hosts) {
            SCOPED_TRACE(std::string(alert.name) + ", the host " + host.name);
            // These fixture flags are what the URL handler's two callbacks return.
            canOpenURLs = host.canOpen;
            opensURLs = host.opens;
            // The records are cleared on each pass so an earlier pairing's URL or console line
            // cannot satisfy this one.
            openedURLs.clear();
            console().clear();
            (CameraManager().*alert.show)();
            // The alert has to finish appearing before it is on top of the presentation chain.
            advanceSeconds(1);
            ASSERT_NE(shownAlert(), nullptr);
            EXPECT_TRUE(shownAlert()->tapAction("Settings"));
            advanceSeconds(1);
            runUntilIdle(); // the host's report
            EXPECT_EQ(shownAlert(), nullptr) << "the tap closes the alert";
            EXPECT_EQ(openedURLs, host.opened);
            EXPECT_EQ(consoleLines(), host.lines);
        }
    }
}

// Only the photo library alert has a cancel button, so only it is checked here: no URL is opened
// and nothing is logged.
TEST_F(CameraManagerAlertTest, NotNowOnlyClosesThePhotoLibraryAlert)
{
    CameraManager().showPhotoLibraryAlert();
    advanceSeconds(1);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_TRUE(shownAlert()->tapAction("Not now"));
    advanceSeconds(1);
    runUntilIdle();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(openedURLs, std::vector<std::string> {});
    EXPECT_EQ(consoleLines(), std::vector<std::string> {});
}

// The check runs twice to show that each call alerts again, not only the first.
TEST_F(CameraManagerAlertTest, WithoutTwoCamerasEveryCheckAlertsAndMoreAppsOpensTheDeveloperPage)
{
    auto developerPage = Bundle::main().objectForInfoDictionaryKey(CameraManager::developerPageURLKey);
    ASSERT_TRUE(developerPage) << "the bundle's information names the developer page";
    EXPECT_TRUE(developerPage->starts_with("https://")) << *developerPage;

    auto profile = DeviceProfile::defaultProfile();
    profile.multiCamSupported = false;
    // The phone is replaced with one whose profile lacks multi-camera support.
    Phone::shared().reset(profile);
    auto session = DispatchQueue::create("session queue");
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        openedURLs.clear();
        // The check runs off the main queue, so the alert only appears after the main queue has
        // drained and the clock has advanced.
        session->async([] { CameraManager().checkMultiCamSupport(); });
        ASSERT_TRUE(session->waitUntilIdle());
        EXPECT_EQ(shownAlert(), nullptr) << "the alert waits for the main queue";
        runUntilIdle();
        advanceSeconds(1);
        EXPECT_EQ(shownAlertContent(), multiCamAlert);
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_TRUE(shownAlert()->tapAction("More Apps"));
        advanceSeconds(1);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(openedURLs, std::vector<std::string> { *developerPage });
    }

    // This restores the default profile, which the assertions below expect to allow two cameras.
    Phone::shared().reset();
    CameraManager().checkMultiCamSupport();
    advanceSeconds(1);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "two cameras at once: no alert";
    EXPECT_EQ(consoleLines(), std::vector<std::string> {});
}

// The top presenter follows presented controllers down the chain; inside a navigation stack it is
// the pushed top controller, but the alert is presented by the navigation controller.
TEST_F(CameraManagerAlertTest, TheTopPresenterFollowsPresentationsIntoNavigationStacks)
{
    EXPECT_EQ(topPresenter().get(), root.get());

    auto presented = std::make_shared<ViewController>();
    root->present(presented, false);
    EXPECT_EQ(topPresenter().get(), presented.get());

    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(first);
    navigation->pushViewController(second, false);
    presented->present(navigation, false);
    EXPECT_EQ(topPresenter().get(), second.get());

    CameraManager().showCameraAlert();
    advanceSeconds(1);
    EXPECT_EQ(shownAlertContent(), cameraAlert);
    EXPECT_NE(std::dynamic_pointer_cast<AlertController>(navigation->presentedViewController()), nullptr)
        << "the stack's top presents through its navigation controller";
}

// The navigation controller in the key window resolves to its only controller, although the
// fixture's window came first.
TEST_F(CameraManagerAlertTest, TheTopPresenterOfANavigationRootIsItsTopController)
{
    auto first = std::make_shared<ViewController>();
    auto navigation = std::make_shared<NavigationController>(first);
    auto other = std::make_shared<Window>();
    other->setRootViewController(navigation);
    other->makeKeyAndVisible();
    EXPECT_EQ(topPresenter().get(), first.get()) << "the key window counts, not the first window";
}

// In each arrangement there is no top presenter, so both alert calls show nothing and log nothing.
TEST_F(CameraManagerAlertTest, NoTopPresenterMeansNoAlert)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    std::shared_ptr<Window> bare; // the application holds its windows weakly
    const Case cases[] = {
        { "no key window", [] { Application::shared().reset(); } },
        { "a key window without a root controller", [&bare] {
             bare = std::make_shared<Window>();
             bare->makeKeyAndVisible();
         } },
        { "an empty navigation controller on top", [this] { root->present(std::make_shared<NavigationController>(), false); } },
    };
    for (auto& check : cases) {
        SCOPED_TRACE(check.name);
        check.arrange();
        EXPECT_EQ(topPresenter(), nullptr);
        CameraManager().showCameraAlert();
        CameraManager().showMultiCamUnsupportedAlert();
        advanceSeconds(1);
        EXPECT_EQ(shownAlert(), nullptr);
        // Restores the fixture's state so the next case starts from the original key window and an
        // uncovered root.
        root->dismiss(false);
        window->makeKeyAndVisible();
    }
    EXPECT_EQ(consoleLines(), std::vector<std::string> {});
}
