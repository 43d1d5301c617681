/*
 * Drives the capture screen's camera controls through simulated taps and pinches on the controller
 * from `CaptureScreenTest`: the zoom button and pinch, the torch button, the light and the adjust
 * menu. Each test checks the camera device's state, the button's tag and image, haptics and
 * console lines. `useBackCamera` resets the shared phone with a changed profile, and a reset phone
 * has new device objects, so `backCamera()` must be fetched after it. The torch and light buttons
 * can only be tapped once `openMenu` has shown the menu.
 */
#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Device/DeviceProfile.hpp"
#include "Kit/UI/Controls/HapticsLog.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"

#include <cmath>
#include <limits>

using namespace kit;
using namespace kit::testing;

namespace {

class CameraControlTest : public CaptureScreenTest {
protected:
    // The phone with its back camera changed; the screen has not started, so nothing holds the
    // old one.
    void useBackCamera(double maxAvailableZoom, bool hasTorch)
    {
        // A copy of the default profile; only the entries for the back camera are changed, so the
        // front camera keeps its defaults.
        auto profile = DeviceProfile::defaultProfile();
        for (auto& camera : profile.cameras) {
            if (camera.position == CameraPosition::back) {
                camera.maxAvailableZoomFactor = maxAvailableZoom;
                camera.hasTorch = hasTorch;
            }
        }
        Phone::shared().reset(profile);
        // The camera permission is granted again for the phone the reset made.
        Phone::shared().controls().setPermission(PrivacyService::camera, AuthorizationStatus::authorized);
    }

    // The default video device is the back wide-angle camera, the one the zoom and torch act on.
    static std::shared_ptr<CaptureDevice> backCamera() { return CaptureDevice::defaultDevice(MediaType::video); }

    // The scales are delivered to the controller's view as one gesture, in order, each relative to
    // where the pinch began.
    UserInput::Outcome pinch(const std::vector<double>& scales) { return UserInput::pinch(controller->view(), scales); }

    // The controller holds its buttons weakly; `lock()` gives null if a button is gone, and the
    // tap then fails its `ASSERT_EQ`.
    std::shared_ptr<Button> zoomButton() { return controller->zoomButton.lock(); }
    std::shared_ptr<Button> torchButton() { return controller->torchButton.lock(); }

    // The torch and light buttons sit in the adjust menu.
    void openMenu() { ASSERT_EQ(UserInput::tap(controller->adjustMenuButton.lock()), UserInput::Outcome::delivered); }
};

}

TEST_F(CameraControlTest, TheZoomButtonStepsToFourTheMaximumAndBackWhateverTheDeviceAllows)
{
    struct Case {
        const char* name;
        double maxAvailable;
        double steps[3];
    } cases[] = {
        { "a zoom of 16", 16, { 4, 16, 1 } },
        // The device refuses 4: the step gives what it takes, and a pinch goes on from there.
        { "a zoom of 2", 2, { 2, 2, 1 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        useBackCamera(c.maxAvailable, true);
        auto camera = backCamera();
        HapticsLog::shared().clear();
        // The tag runs 1, 2, 0 over the three taps and the factor runs 4, the maximum, 1; with a
        // maximum of 2 the first step asks for 4 and gets 2.
        for (int step = 0; step < 3; ++step) {
            ASSERT_EQ(UserInput::tap(zoomButton()), UserInput::Outcome::delivered);
            EXPECT_EQ(camera->videoZoomFactor(), c.steps[step]);
            EXPECT_EQ(controller->lastZoomFactor(), c.steps[step]);
            EXPECT_EQ(zoomButton()->tag(), (step + 1) % 3);
        }
        // Each of the three taps gives one medium haptic, even when the step ends on the factor it
        // already had.
        EXPECT_EQ(HapticsLog::shared().styles(), std::vector<HapticsLog::Style>(3, HapticsLog::Style::medium));
        EXPECT_EQ(zoomButton()->currentImage()->name(), "zoom");
    }
    // The message after `<<` is only built when the expectation fails, so `front()` is never read
    // from an empty list.
    EXPECT_TRUE(consoleLines().empty()) << consoleLines().front();

    // After the maximum step a pinch in zooms out from the maximum, not from an unreachable 30.
    useBackCamera(16, true);
    auto camera = backCamera();
    // Two taps reach 4 and then the maximum of 16; the pinch to 0.5 then halves 16 to 8.
    ASSERT_EQ(UserInput::tap(zoomButton()), UserInput::Outcome::delivered);
    ASSERT_EQ(UserInput::tap(zoomButton()), UserInput::Outcome::delivered);
    ASSERT_EQ(pinch({ 1.0, 0.5 }), UserInput::Outcome::delivered);
    EXPECT_EQ(camera->videoZoomFactor(), 8);
}

TEST_F(CameraControlTest, APinchZoomsFromWhereItStartedAndOnlyItsEndIsKept)
{
    auto camera = backCamera();
    // The factor is the pinch's scale times the factor at its start: 1 × 2.0 = 2, and the
    // intermediate 1.5 is not kept.
    ASSERT_EQ(pinch({ 1.0, 1.5, 2.0 }), UserInput::Outcome::delivered);
    EXPECT_EQ(camera->videoZoomFactor(), 2.0);
    EXPECT_EQ(controller->lastZoomFactor(), 2.0);
    // Starts from the kept 2: 2 × 3.0 = 6.
    ASSERT_EQ(pinch({ 1.0, 3.0 }), UserInput::Outcome::delivered);
    EXPECT_EQ(camera->videoZoomFactor(), 6.0);
    // 6 × 0.01 = 0.06 is below the device's minimum and is held at 1.
    ASSERT_EQ(pinch({ 0.01 }), UserInput::Outcome::delivered);
    EXPECT_EQ(camera->videoZoomFactor(), 1.0);
    EXPECT_EQ(controller->lastZoomFactor(), 1.0);

    // A cancelled pinch leaves the factor on screen but keeps the one it started from.
    auto recognizer = std::dynamic_pointer_cast<PinchGestureRecognizer>(controller->view()->gestureRecognizers().front());
    ASSERT_TRUE(recognizer);
    ASSERT_TRUE(UserInput::pinch(recognizer, { 1.0, 3.0 }, 1.0 / 60, UserInput::GestureEnd::cancelled));
    EXPECT_EQ(camera->videoZoomFactor(), 3.0);
    EXPECT_EQ(controller->lastZoomFactor(), 1.0);
}

TEST_F(CameraControlTest, HostilePinchScalesLeaveTheZoomWithinWhatTheDeviceTakes)
{
    auto camera = backCamera();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> scales;
        double zoom;
    } cases[] = {
        { "zero", { 0.0 }, 1 },
        { "negative", { 1.0, -5.0 }, 1 },
        { "not a number", { 2.0, nan }, 1 },
        { "huge", { 1e300 }, 16 },
        { "infinite", { infinity }, 16 },
        { "below one after the maximum", { 1e-300 }, 1 },
    };
    // The cases share one camera and run in order, so each pinch starts from the factor the
    // previous case left; the last starts at 16, and 16 × 1e-300 is held at 1.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pinch(c.scales), UserInput::Outcome::delivered);
        EXPECT_EQ(camera->videoZoomFactor(), c.zoom);
        EXPECT_EQ(controller->lastZoomFactor(), c.zoom);
    }
    EXPECT_TRUE(consoleLines().empty()) << consoleLines().front();
}

TEST_F(CameraControlTest, TheTorchButtonShowsWhatTheTorchReallyDoes)
{
    struct Case {
        const char* name;
        bool hasTorch;
        std::vector<std::string> lines;
        int tag;
        const char* image;
    } cases[] = {
        { "with a torch", true, {}, 1, "torchOn" },
        { "without a torch", false, { "Torch isn't available" }, 0, "torchOff" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        useBackCamera(16, c.hasTorch);
        // Fetched after the reset, so it is the device the new phone's session would use.
        auto camera = backCamera(); // as the session would: a device nobody holds keeps no torch
        console().clear();
        HapticsLog::shared().clear();
        openMenu();
        // The first tap asks for the torch: with one it turns on, with tag 1 and image "torchOn";
        // without one the console reports it and the button stays off.
        ASSERT_EQ(UserInput::tap(torchButton()), UserInput::Outcome::delivered);
        EXPECT_EQ(consoleLines(), c.lines);
        EXPECT_EQ(torchButton()->tag(), c.tag);
        EXPECT_EQ(torchButton()->currentImage()->name(), c.image);
        EXPECT_EQ(camera->torchMode() == CaptureTorchMode::on, c.hasTorch);
        EXPECT_EQ(HapticsLog::shared().styles(), (std::vector { HapticsLog::Style::medium }));

        // A second tap turns the torch off in both cases, and the button shows off again.
        ASSERT_EQ(UserInput::tap(torchButton()), UserInput::Outcome::delivered);
        EXPECT_EQ(torchButton()->tag(), 0);
        EXPECT_EQ(torchButton()->currentImage()->name(), "torchOff");
        EXPECT_EQ(camera->torchMode(), CaptureTorchMode::off);
        // Tapping the adjust button again hides the menu, so the next case opens it from hidden.
        openMenu();
    }
}

TEST_F(CameraControlTest, TheTorchIsRefusedWhileAnotherApplicationHoldsTheCamera)
{
    auto camera = backCamera();
    openMenu();
    // The back camera is now held by another application, so the device can't be locked for
    // configuration and the torch tap is refused.
    ASSERT_TRUE(Phone::shared().controls().takeCamera(CameraPosition::back));
    ASSERT_EQ(UserInput::tap(torchButton()), UserInput::Outcome::delivered);
    EXPECT_EQ(consoleLines(), (std::vector<std::string> { "Torch can't be used" }));
    EXPECT_EQ(torchButton()->tag(), 0);
    EXPECT_EQ(torchButton()->currentImage()->name(), "torchOff");
    EXPECT_EQ(camera->torchMode(), CaptureTorchMode::off);
}

TEST_F(CameraControlTest, TheLightFramesTheCameraAreaInWhiteAtFullBrightnessAndGivesTheBrightnessBack)
{
    Screen::main().setBrightness(0.3); // after the screen was made: not the one given back
    auto light = controller->lightView.lock();
    auto lightButton = controller->lightButton.lock();
    openMenu();

    ASSERT_EQ(UserInput::tap(lightButton), UserInput::Outcome::delivered);
    EXPECT_TRUE(controller->lightStatus());
    EXPECT_EQ(lightButton->currentImage()->name(), "lightOn");
    EXPECT_EQ(light->backgroundColor(), Color::white());
    // On the 390 × 844 screen the camera area is inset 20 points left, right and bottom and 47
    // from the top: 350 wide and 844 − 47 − 20 = 777 high.
    EXPECT_EQ(controller->fullScreenView->frame(), Rect::make(20, 47, 350, 844 - 47 - 20));
    // Brightness is not raised at the tap; it reaches 1.0 only once 0.2 s of the clock have
    // passed.
    EXPECT_EQ(Screen::main().brightness(), 0.3);
    advanceSeconds(0.2);
    EXPECT_EQ(Screen::main().brightness(), 1.0);

    ASSERT_EQ(UserInput::tap(lightButton), UserInput::Outcome::delivered);
    EXPECT_FALSE(controller->lightStatus());
    EXPECT_EQ(lightButton->currentImage()->name(), "lightOff");
    EXPECT_EQ(controller->fullScreenView->frame(), Rect::make(0, 0, 390, 844));
    // Turning the light off restores the full-screen frame at once, but the white stays until the
    // 0.2 s have passed.
    EXPECT_EQ(light->backgroundColor(), Color::white());
    advanceSeconds(0.2);
    // The brightness given back is 0.5, not the 0.3 set after the screen was made.
    EXPECT_EQ(Screen::main().brightness(), 0.5);
    EXPECT_EQ(light->backgroundColor(), Color::clear());
    // Neither light tap gives a haptic.
    EXPECT_TRUE(HapticsLog::shared().events().empty());
}

TEST_F(CameraControlTest, OnAScreenWithoutTopInsetTheLightsFrameIsTwentyPointsAllRound)
{
    window->setSafeAreaInsets({});
    controller->setLight(true);
    // With no top inset the top constraint falls back to 20, so the frame is 20 points from each
    // edge: 390 − 40 = 350 wide, 844 − 40 = 804 high.
    EXPECT_EQ(controller->topConstraint.lock()->constant(), 20);
    EXPECT_EQ(controller->fullScreenView->frame(), Rect::make(20, 20, 350, 804));
}

TEST_F(CameraControlTest, TheAdjustMenuCrossDissolvesInAndOut)
{
    auto menu = controller->adjustView.lock();
    auto button = controller->adjustMenuButton.lock();
    openMenu();
    EXPECT_TRUE(controller->isMenuShown());
    EXPECT_FALSE(menu->isHidden());
    EXPECT_EQ(button->currentImage()->name(), "adjustOn");
    // The "transition" animation is on the menu's layer as it appears and is gone once 0.4 s have
    // passed.
    EXPECT_TRUE(menu->layer().animation("transition"));
    advanceSeconds(0.4);
    EXPECT_FALSE(menu->layer().animation("transition"));

    // A second tap on the adjust button hides the menu at once.
    openMenu();
    EXPECT_FALSE(controller->isMenuShown());
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(button->currentImage()->name(), "adjustOff");
}
