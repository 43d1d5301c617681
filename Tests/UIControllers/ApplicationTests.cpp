/*
 * Tests the shared Application and the Screen, Device and StoreReviewController objects the tests
 * reach, as the fixture starts them: one connected scene, a 390 by 844 main screen at scale 3 and
 * no URL handler. Each test goes through the public calls and checks the recorded state and
 * console lines. Completions that come later arrive only when the main run loop runs.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/UI/Application/WindowScene.hpp"
#include "Kit/UI/Controllers/StoreReviewController.hpp"

#include <chrono>

using namespace kit;
using namespace kit::testing;

class ApplicationTest : public ControllerTest { };

TEST_F(ApplicationTest, OpenURLGoesToTheInstalledHandler)
{
    auto& application = Application::shared();
    auto settings = URL::fromString(Application::openSettingsURLString);
    ASSERT_TRUE(settings);
    std::optional<bool> result;
    application.openURL(*settings, {}, [&](bool opened) { result = opened; });
    runUntilIdle();
    // Without a handler the open fails, reported through the completion once the run loop runs and
    // by one console line.
    EXPECT_EQ(result, false);
    EXPECT_FALSE(application.canOpenURL(*settings));
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "No handler opens app-settings:" }));

    std::vector<std::string> opened;
    // The handler pairs a can-open test, which accepts any scheme but "unknown", with an opener
    // that records the URL and reports success.
    application.setURLHandler({
        [](const URL& url) { return url.scheme() != "unknown"; },
        [&](const URL& url, const Application::OpenURLOptions&) {
            opened.push_back(url.absoluteString());
            return true;
        },
    });
    result.reset();
    application.openURL(*URL::fromString("photos-redirect://"), {}, [&](bool success) { result = success; });
    EXPECT_FALSE(result) << "the completion comes later on the main run loop";
    runUntilIdle();
    EXPECT_EQ(result, true);
    EXPECT_EQ(opened, (std::vector<std::string> { "photos-redirect://" }));
    // canOpenURL now asks the handler's test, so the settings URL passes.
    EXPECT_TRUE(application.canOpenURL(*settings));
    EXPECT_FALSE(application.canOpenURL(*URL::fromString("unknown:x")));
}

TEST_F(ApplicationTest, BackgroundTasksAreListedUntilEnded)
{
    auto& application = Application::shared();
    int expired = 0;
    auto first = application.beginBackgroundTask("recording", [&] { ++expired; });
    auto second = application.beginBackgroundTask("save");
    EXPECT_NE(first, Application::invalidBackgroundTaskIdentifier);
    EXPECT_NE(first, second);
    ASSERT_EQ(application.backgroundTasks().size(), 2u);
    EXPECT_EQ(application.backgroundTasks()[0].name, "recording");
    // Only the first task has an expiration handler, so it runs once; expiring does not end the
    // task, since the first end below still succeeds.
    application.expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
    application.endBackgroundTask(first);
    // The repeated end only logs; the message names identifier 1, which the test thereby expects
    // the first task to have.
    application.endBackgroundTask(first);
    ASSERT_EQ(application.backgroundTasks().size(), 1u);
    EXPECT_EQ(application.backgroundTasks()[0].identifier, second);
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "Can't end BackgroundTask: no background task exists with identifier 1, or it may have already been ended." }));
}

TEST_F(ApplicationTest, ScenesWindowsAndTheIdleTimerAreRecorded)
{
    auto& application = Application::shared();
    ASSERT_EQ(application.connectedScenes().size(), 1u);
    EXPECT_EQ(application.connectedScenes()[0]->activationState(), Scene::ActivationState::foregroundActive);
    application.setIdleTimerDisabled(true);
    EXPECT_TRUE(application.isIdleTimerDisabled());

    auto first = show(std::make_shared<ViewController>());
    auto second = show(std::make_shared<ViewController>());
    EXPECT_EQ(application.windows().size(), 2u);
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    // Dropping the key window removes it from the list, and key status does not pass back to
    // first.
    second.reset();
    EXPECT_EQ(application.windows().size(), 1u);
    EXPECT_EQ(application.keyWindow(), nullptr);
}

TEST_F(ApplicationTest, ScreenBrightnessIsClampedAndWindowsTakeTheScreensInsets)
{
    auto& screen = Screen::main();
    EXPECT_EQ(screen.bounds(), Rect::make(0, 0, 390, 844));
    EXPECT_EQ(screen.scale(), 3);
    // Values outside 0 to 1 are clamped: 1.5 reads 1 and -0.5 reads 0, while 0.25 is kept.
    for (auto [set, read] : { std::pair { 1.5, 1.0 }, { -0.5, 0.0 }, { 0.25, 0.25 } }) {
        screen.setBrightness(set);
        EXPECT_EQ(screen.brightness(), read);
    }
    // Insets set on the screen before show are what the new window reports.
    screen.setSafeAreaInsets({ 20, 0, 0, 0 });
    auto window = show(std::make_shared<ViewController>());
    EXPECT_EQ(window->safeAreaInsets(), (EdgeInsets { 20, 0, 0, 0 }));
}

TEST_F(ApplicationTest, DeviceOrientationIsReportedOnlyWhileGenerating)
{
    auto& device = Device::current();
    int notes = 0;
    NotificationCenter::defaultCenter().addObserver(Device::orientationDidChangeNotification, &device, [&](const Notification&) { ++notes; });
    // Set before generating: the orientation still reads unknown and nothing is posted, but the
    // value is kept, as the check after begin shows.
    device.setOrientation(DeviceOrientation::landscapeLeft);
    EXPECT_EQ(device.orientation(), DeviceOrientation::unknown);
    EXPECT_EQ(notes, 0);

    device.beginGeneratingDeviceOrientationNotifications();
    device.beginGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeLeft);
    device.setOrientation(DeviceOrientation::faceUp);
    device.setOrientation(DeviceOrientation::faceUp);
    EXPECT_EQ(notes, 1) << "an unchanged orientation is not news";
    device.endGeneratingDeviceOrientationNotifications();
    device.setOrientation(DeviceOrientation::portrait);
    // Two begins and one end leave generating on, so the change to portrait still posts.
    EXPECT_EQ(notes, 2) << "begin and end nest";
    device.endGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    // The count went 2, 1, 0 and the third end was ignored, so one begin turns generating on; had
    // the count gone to -1 it would still be off.
    device.beginGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications()) << "an unbalanced end is ignored";
}

TEST_F(ApplicationTest, TheReviewPromptShowsAtMostThreeTimesAYearAndOnlyInAWindowScene)
{
    int prompts = 0;
    StoreReviewController::setPromptHandler([&] { ++prompts; });
    // A scene that is not a window scene gets no prompt.
    StoreReviewController::requestReviewInScene(std::make_shared<Scene>("audio", Scene::ActivationState::foregroundActive));
    EXPECT_EQ(prompts, 0);

    auto scene = Application::shared().connectedScenes().at(0);
    for (int request = 0; request < 5; ++request)
        StoreReviewController::requestReviewInScene(scene);
    // Only three of five requests prompt, the yearly limit.
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(StoreReviewController::recentPromptDates().size(), 3u);

    // Prompts older than a year no longer count, also after a new launch reads the file again.
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    double day = 24 * 3600;
    auto promptLog = Sandbox::directory("Library") / "StoreReview.json";
    // The log is rewritten with prompts 400, 366 and 10 days old; only the last is within a year,
    // which leaves room for two more.
    ASSERT_TRUE(FileManager::writeAtomically(promptLog, "{\"prompts\": [" + std::to_string(now - 400 * day) + ", " + std::to_string(now - 366 * day) + ", " + std::to_string(now - 10 * day) + "]}"));
    StoreReviewController::requestReviewInScene(scene);
    StoreReviewController::requestReviewInScene(scene);
    StoreReviewController::requestReviewInScene(scene);
    // Three requests give two prompts, 3 + 2 = 5, and the recent dates are the 10-day-old one plus
    // the two new ones.
    EXPECT_EQ(prompts, 5);
    EXPECT_EQ(StoreReviewController::recentPromptDates().size(), 3u);
    // Clears the handler, whose lambda refers to this test's local counter, so that later requests
    // cannot call it.
    StoreReviewController::setPromptHandler({});
}
