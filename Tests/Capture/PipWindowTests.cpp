/*
 * Checks the picture-in-picture window of the capture screen through the controller, from its
 * first layout to the movies recorded while it is moved. The fixture reads the window's children,
 * frame and normalized frame, drags it with a three-point pan and records into the photo library
 * with an optional action halfway. The normalized frame is the window's frame divided by the 390 ×
 * 844 screen, and the recording tests compare it with camera probes taken in the 1080 × 1920
 * frame. Tests that inspect the normalized frame or record call start() first, and some call
 * updateNormalizedPipFrame() before reading it.
 */
#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Capture/ToneAudioSource.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/UI/Controls/HapticsLog.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/SyntheticCameras.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <cmath>

using namespace kit;
using namespace kit::testing;

namespace {

// Reads the rotation from the matrix entries b and a; a transform with a = 0 and b = −1 gives
// atan2(−1, 0) = −π/2, the angle the left time label is expected to carry.
double angleOf(const AffineTransform& transform) { return std::atan2(transform.b, transform.a); }

// Each test drives the controller and labels of the base fixture; the helpers below turn its views
// and recordings into values the expectations can compare.
class PipWindowTest : public CaptureScreenTest {
protected:
    // The recordings tell which camera is where.
    SyntheticCameras syntheticCameras;

    // Locks a weak outlet; the tests dereference the result at once, so they rely on the
    // controller still holding the button.
    std::shared_ptr<Button> button(const std::weak_ptr<Button>& outlet) { return outlet.lock(); }

    // The dump of a container: which preview it holds, and nothing else.
    static std::vector<std::string> contents(const View& container)
    {
        // Only direct children are listed, each as class and identifier joined by a space, e.g.
        // "PreviewView frontCameraVideoPreviewView"; a child without an identifier gives the class
        // and a trailing space.
        std::vector<std::string> names;
        auto dump = ViewTreeDump::dump(container);
        for (auto& child : dump["children"])
            names.push_back(child["class"].get<std::string>() + " " + child.value("identifier", ""));
        return names;
    }

    // Normalized frames come from divisions by 390 and 844, so each of the four components is
    // compared within a tolerance instead of exactly.
    static void expectRect(Rect actual, Rect expected, double tolerance = 1e-3)
    {
        EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
        EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
        EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
        EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
    }

    // Drags the window by `by` points in two moves, as a finger would.
    UserInput::Outcome drag(Point by)
    {
        // The pan path is start, midpoint, end, relative to the first touch: by = (−200, 400)
        // gives (0, 0), (−100, 200), (−200, 400).
        return UserInput::pan(controller->pipScreenView, { { 0, 0 }, { by.x / 2, by.y / 2 }, by });
    }

    // The window's rectangle in the recorded 1080 × 1920 frame.
    static PictureRect inFrame(Rect normalized, double shrink = 0.2)
    {
        // Scales to pixels, then trims `shrink` of the size from each side so the probed area lies
        // well inside the window; a width of 103/390 gives 285.2 px, trimmed 57 px a side to
        // int(171.1) = 171.
        double x = normalized.origin.x * 1080, y = normalized.origin.y * 1920;
        double width = normalized.size.width * 1080, height = normalized.size.height * 1920;
        return { int(x + width * shrink), int(y + height * shrink), int(width * (1 - 2 * shrink)), int(height * (1 - 2 * shrink)) };
    }

    // Records with the record button, running `midway` halfway, and gives back the movie the
    // library got, with its frames decoded.
    ProbedMovie recordIntoLibrary(double seconds, const std::function<void()>& midway = {})
    {
        // Each expectation only records a failure, so a refused tap still lets the helper run on
        // and fail later on the frame counts.
        EXPECT_EQ(tapRecord(), UserInput::Outcome::delivered);
        runSeconds(seconds / 2);
        // The midway action runs between the two halves, so frames before and after it show the
        // two states the caller sets up.
        if (midway)
            midway();
        runSeconds(seconds / 2);
        EXPECT_EQ(tapRecord(), UserInput::Outcome::delivered);
        // The asset is fetched only once every background task has ended, after the save has
        // finished.
        EXPECT_TRUE(backgroundTasksEnded());
        auto assets = PhotoLibrary::shared()->fetchAssets();
        EXPECT_FALSE(assets.empty());
        // No asset: an empty movie comes back, so the callers' ASSERT on the frame count fails
        // instead of indexing an empty vector.
        if (assets.empty())
            return {};
        auto movie = probeMovie(assets.front().filePath(), nullptr, true);
        EXPECT_TRUE(movie && movie->video() && movie->audio());
        // A failed probe also yields an empty movie, for the same reason.
        return movie.value_or(ProbedMovie {});
    }
};

}

// The screen's first state, checked before start() except for the last part, which needs the
// session running for the normalized frame.
TEST_F(PipWindowTest, TheScreenStartsWithTheFrontCameraInTheWindowAndTheTimeHidden)
{
    EXPECT_TRUE(controller->prefersStatusBarHidden());
    EXPECT_EQ(controller->pipDevicePosition(), CaptureDevicePosition::front);
    EXPECT_EQ(contents(*controller->pipScreenView), (std::vector<std::string> { "PreviewView frontCameraVideoPreviewView" }));
    EXPECT_EQ(contents(*controller->fullScreenView), (std::vector<std::string> { "PreviewView backCameraVideoPreviewView" }));
    EXPECT_EQ(button(controller->pipShapeButton)->currentTitle(), "S1");
    // 103 × 206 is the S1 size, the first of the four steps the size button walks through.
    EXPECT_EQ(controller->pipScreenView->bounds().size, (Size { 103, 206 }));
    // All three time labels share the padded placeholder text and stay hidden until a recording
    // runs.
    for (auto& label : { timeBottomLabel, timeLeftLabel, timeRightLabel }) {
        EXPECT_TRUE(label->isHidden());
        EXPECT_EQ(label->text(), " 00:00 ");
    }
    // The side labels are turned a quarter each way, the left one by −π/2 and the right one by
    // +π/2.
    EXPECT_NEAR(angleOf(timeLeftLabel->transform()), -M_PI / 2, 1e-9);
    EXPECT_NEAR(angleOf(timeRightLabel->transform()), M_PI / 2, 1e-9);
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());
    EXPECT_TRUE(controller->adjustView.lock()->isHidden());

    // The window starts at the top right, clear of the safe area, and the recording agrees.
    auto placed = controller->pipScreenView->frame();
    // Below the top safe-area inset and with its left edge past the middle of the 390-point
    // screen, so the window starts in the top right.
    EXPECT_GT(placed.minY(), Screen::main().safeAreaInsets().top);
    EXPECT_GT(placed.minX(), 390 / 2.0);
    start();
    controller->updateNormalizedPipFrame();
    // The normalized frame is the frame over the screen: width 103/390 ≈ 0.264 and height 206/844
    // ≈ 0.244.
    expectRect(controller->normalizedPipFrame(), Rect::make(placed.minX() / 390, placed.minY() / 844, 103 / 390.0, 206 / 844.0));
}

// Four taps step S2, S3, S4 and back to S1; each step keeps the centre, resizes the front preview
// to match and updates the normalized frame.
TEST_F(PipWindowTest, TheSizeButtonStepsThroughFourSizesAroundTheWindowsCentre)
{
    struct Step {
        const char* title;
        Size size;
    } steps[] = { { "S2", { 134, 262 } }, { "S3", { 165, 322 } }, { "S4", { 224, 422 } }, { "S1", { 103, 206 } } };
    auto centre = controller->pipScreenView->center();
    HapticsLog::shared().clear();
    for (auto& step : steps) {
        SCOPED_TRACE(step.title);
        ASSERT_EQ(UserInput::tap(button(controller->pipShapeButton)), UserInput::Outcome::delivered);
        EXPECT_EQ(button(controller->pipShapeButton)->currentTitle(), step.title);
        EXPECT_EQ(controller->pipScreenView->bounds().size, step.size);
        // The centre is compared exactly: each resize keeps the window's centre where it was.
        EXPECT_EQ(controller->pipScreenView->center(), centre);
        EXPECT_EQ(frontView->frame().size, step.size);
        auto frame = controller->pipScreenView->frame();
        expectRect(controller->normalizedPipFrame(), Rect::make(frame.minX() / 390, frame.minY() / 844, step.size.width / 390, step.size.height / 844));
    }
    // Stepping the size triggers no haptic feedback at all.
    EXPECT_TRUE(HapticsLog::shared().events().empty());
}

// While hidden, the normalized frame is the zero rectangle even after a size change; once shown,
// the new size is applied.
TEST_F(PipWindowTest, AHiddenWindowIsTheZeroRectangleAndShowsAgainWithTheSizeItWasGivenMeanwhile)
{
    auto hide = button(controller->hidePipButton);
    ASSERT_EQ(UserInput::tap(hide), UserInput::Outcome::delivered);
    EXPECT_TRUE(controller->pipScreenView->isHidden());
    EXPECT_FALSE(controller->isPipEnabled());
    // The hide button's image names the state a tap would restore: "pipOn" while hidden, "pipOff"
    // while shown.
    EXPECT_EQ(hide->currentImage()->name(), "pipOn");
    EXPECT_EQ(controller->normalizedPipFrame(), Rect {});

    ASSERT_EQ(UserInput::tap(button(controller->pipShapeButton)), UserInput::Outcome::delivered);
    // The size step still applies to the hidden view (S2, 134 × 262), but the mixer still gets the
    // zero rectangle.
    EXPECT_EQ(controller->pipScreenView->bounds().size, (Size { 134, 262 }));
    EXPECT_EQ(controller->normalizedPipFrame(), Rect {});

    ASSERT_EQ(UserInput::tap(hide), UserInput::Outcome::delivered);
    EXPECT_FALSE(controller->pipScreenView->isHidden());
    EXPECT_EQ(hide->currentImage()->name(), "pipOff");
    auto frame = controller->pipScreenView->frame();
    // Shown again, the normalized frame uses the size given while hidden: 134/390 wide and 262/844
    // high.
    expectRect(controller->normalizedPipFrame(), Rect::make(frame.minX() / 390, frame.minY() / 844, 134 / 390.0, 262 / 844.0));
}

TEST_F(PipWindowTest, DraggingMovesTheWindowPartlyOffScreenAndKeepsItThroughLayoutPasses)
{
    auto start = controller->pipScreenView->frame().origin;
    // To the top left corner of the screen: the frame of the 390 × 844 example.
    ASSERT_EQ(drag({ -start.x, -start.y }), UserInput::Outcome::delivered);
    EXPECT_EQ(controller->pipScreenView->frame().origin, (Point { 0, 0 }));
    // At the origin, the normalized frame is 103/390 = 0.264 by 206/844 = 0.244, within the 1e-3
    // tolerance.
    expectRect(controller->normalizedPipFrame(), Rect::make(0, 0, 0.264, 0.244));

    // Half off the right edge: the frame reaches past 1, as the mixer is told.
    ASSERT_EQ(drag({ 390 - 103 / 2.0, 300 }), UserInput::Outcome::delivered);
    auto normalized = controller->normalizedPipFrame();
    // 441.5 / 390 ≈ 1.132: the normalized frame is not clamped to the unit square.
    EXPECT_NEAR(normalized.maxX(), (390 + 103 / 2.0) / 390, 1e-3);
    EXPECT_GT(normalized.maxX(), 1);

    // The light's animated layout and the controls' turn leave the window where it was put.
    auto placed = controller->pipScreenView->frame();
    // The light button sits in a closed menu, so the tap reports hidden and the light is switched
    // on through the controller instead.
    ASSERT_EQ(UserInput::tap(button(controller->lightButton)), UserInput::Outcome::hidden); // inside the closed menu
    controller->setLight(true);
    Device::current().setOrientation(DeviceOrientation::landscapeLeft);
    controller->view()->layoutIfNeeded();
    // Half a second of simulated time lets the animated layout after the light and orientation
    // changes finish before the frame is compared.
    advanceSeconds(0.5);
    EXPECT_EQ(controller->pipScreenView->frame(), placed);
}

// However far a finger throws the window, a 44-point square of it stays on screen where a touch
// finds it, the size steps keep that grip, and the mixer is told the rectangle the screen shows.
TEST_F(PipWindowTest, AWindowDraggedFarPastAnEdgeOrCornerKeepsAGripOnScreen)
{
    // Throws of 3000 points reach past any edge or corner; the last throw goes 700 points down and
    // 300 left.
    struct Throw {
        const char* name;
        Point by;
    } throws[] = {
        { "left", { -3000, 0 } }, { "right", { 3000, 0 } }, { "top", { 0, -3000 } }, { "bottom", { 0, 3000 } },
        { "top left", { -3000, -3000 } }, { "top right", { 3000, -3000 } },
        { "bottom left", { -3000, 3000 } }, { "bottom right", { 3000, 3000 } }, { "down past the bottom", { -300, 700 } },
    };
    // Every throw starts from the window's first position, so each case is independent of the one
    // before it.
    auto home = controller->pipScreenView->frame().origin;
    for (auto& t : throws) {
        SCOPED_TRACE(t.name);
        // Each throw starts from the largest size, so the shrinking steps that follow matter.
        while (controller->pipShape() != PipShape::circle2)
            ASSERT_EQ(UserInput::tap(button(controller->pipShapeButton)), UserInput::Outcome::delivered);
        // Dragging back by the difference to home undoes the previous case's throw before this
        // one.
        auto origin = controller->pipScreenView->frame().origin;
        ASSERT_EQ(drag({ home.x - origin.x, home.y - origin.y }), UserInput::Outcome::delivered);
        ASSERT_EQ(drag(t.by), UserInput::Outcome::delivered);

        // Four checks with a size tap after each walk once through the four sizes, starting from
        // circle2, so the grip is checked at every size.
        for (int step = 0; step < 4; ++step) {
            // The frame is read from the view-tree dump as four numbers, x, y, width and height.
            auto dumped = ViewTreeDump::dump(*controller->pipScreenView)["frame"];
            Rect frame = Rect::make(dumped[0].get<double>(), dumped[1].get<double>(), dumped[2].get<double>(), dumped[3].get<double>());
            // The visible part is the frame clipped to the 390 × 844 screen; thrown left, maxX is
            // 44 and minX is clamped to 0, giving a width of 44.
            Rect onScreen = Rect::make(std::max(frame.minX(), 0.0), std::max(frame.minY(), 0.0), 0, 0);
            onScreen.size = { std::min(frame.maxX(), 390.0) - onScreen.minX(), std::min(frame.maxY(), 844.0) - onScreen.minY() };
            EXPECT_GE(onScreen.width(), 44 - 1e-9) << frame.minX();
            EXPECT_GE(onScreen.height(), 44 - 1e-9) << frame.minY();
            // Only right after the throw, at step 0, is the visible part exactly 44 points; the
            // size steps that follow may leave more of the window showing.
            if (step == 0 && std::abs(t.by.x) >= 3000) { // thrown past an edge: it rests against it
                EXPECT_NEAR(onScreen.width(), 44, 1e-9);
            }
            // The 700-point threshold also covers "down past the bottom", which is pushed against
            // the bottom edge like the 3000-point throws.
            if (step == 0 && std::abs(t.by.y) >= 700) {
                EXPECT_NEAR(onScreen.height(), 44, 1e-9);
            }
            // A touch at the middle of the visible part must land on the window or one of its
            // subviews, so the grip can be dragged back.
            auto touched = window->hitTest({ onScreen.midX(), onScreen.midY() });
            EXPECT_TRUE(touched && (touched == controller->pipScreenView || touched->isDescendant(*controller->pipScreenView)));
            // The mixer gets the whole frame over the screen size, including the off-screen part,
            // so components can be negative or exceed 1.
            expectRect(controller->normalizedPipFrame(), Rect::make(frame.minX() / 390, frame.minY() / 844, frame.width() / 390, frame.height() / 844));
            ASSERT_EQ(UserInput::tap(button(controller->pipShapeButton)), UserInput::Outcome::delivered);
        }
        // Hidden and shown again, it comes back where it rests.
        auto rests = controller->pipScreenView->frame();
        // Two taps hide and show the window again; it must come back at the clipped place where it
        // rested.
        ASSERT_EQ(UserInput::tap(button(controller->hidePipButton)), UserInput::Outcome::delivered);
        ASSERT_EQ(UserInput::tap(button(controller->hidePipButton)), UserInput::Outcome::delivered);
        EXPECT_EQ(controller->pipScreenView->frame(), rests);
    }
}

// The recording shows the grip where the screen shows it: the corner of the PiP camera in the
// corner of the frame, and nothing of it elsewhere.
TEST_F(PipWindowTest, TheRecordingShowsAWindowThrownPastACornerInThatCorner)
{
    start();
    // The drag to the bottom-left corner happens halfway through the one-second recording.
    auto movie = recordIntoLibrary(1.0, [&] { ASSERT_EQ(drag({ -3000, 3000 }), UserInput::Outcome::delivered); });
    auto normalized = controller->normalizedPipFrame();
    // Resting at the corner, the window's right edge is at 44/390 ≈ 0.113 and its top at 1 −
    // 44/844 ≈ 0.948.
    EXPECT_NEAR(normalized.maxX(), 44 / 390.0, 1e-6);
    EXPECT_NEAR(normalized.minY(), 1 - 44 / 844.0, 1e-6);
    ASSERT_GE(movie.videoFrames.size(), 25u);
    // The third-to-last frame is recorded well after the midway drag.
    SyntheticPicture late(movie.videoFrames[movie.videoFrames.size() - 3]);
    // The 44-point grip in pixels: int(44/390 × 1080) = 121 wide and int(44/844 × 1920) = 100
    // high.
    int gripWidth = int(44 / 390.0 * 1080), gripHeight = int(44 / 844.0 * 1920);
    // Inset 8 pixels inside the grip the front camera shows; the next probes take the areas right
    // of and above it, where only the back camera may show.
    EXPECT_EQ(late.camera({ 8, 1920 - gripHeight + 8, gripWidth - 16, gripHeight - 16 }), SyntheticCamera::front);
    EXPECT_EQ(late.camera({ gripWidth + 16, 1920 - gripHeight + 8, gripWidth, gripHeight - 16 }), SyntheticCamera::back);
    EXPECT_EQ(late.camera({ 8, 1920 - 2 * gripHeight - 8, gripWidth - 16, gripHeight - 16 }), SyntheticCamera::back);
}

TEST_F(PipWindowTest, TheRecordingShowsTheWindowWhereTheUserPutItAndNothingWhileItIsHidden)
{
    start();
    // Updating the normalized frame before reading it gives the window's starting place in the
    // recording.
    controller->updateNormalizedPipFrame();
    auto before = controller->normalizedPipFrame();
    Rect after {};
    auto movie = recordIntoLibrary(1.0, [&] {
        ASSERT_EQ(drag({ -200, 400 }), UserInput::Outcome::delivered);
        after = controller->normalizedPipFrame();
    });
    ASSERT_GE(movie.videoFrames.size(), 25u);
    // Frame 5 of the one-second recording precedes the midway drag, so the window is still at
    // `before`.
    SyntheticPicture early(movie.videoFrames[5]);
    EXPECT_EQ(early.camera(inFrame(before)), SyntheticCamera::front);
    EXPECT_EQ(early.camera(inFrame(after)), SyntheticCamera::back);
    SyntheticPicture late(movie.videoFrames[movie.videoFrames.size() - 3]);
    EXPECT_EQ(late.camera(inFrame(before)), SyntheticCamera::back);
    EXPECT_EQ(late.camera(inFrame(after)), SyntheticCamera::front);

    // A second recording with the window hidden: the back camera fills the whole frame, including
    // where the window was.
    ASSERT_EQ(UserInput::tap(button(controller->hidePipButton)), UserInput::Outcome::delivered);
    auto hidden = recordIntoLibrary(0.4);
    ASSERT_GE(hidden.videoFrames.size(), 5u);
    SyntheticPicture picture(hidden.videoFrames[4]);
    EXPECT_EQ(picture.camera(inFrame(after)), SyntheticCamera::back);
    // Called without a rectangle, the probe looks at the whole picture.
    EXPECT_EQ(picture.camera(), SyntheticCamera::back);
}

// A tap on the swap button moves the back camera into the window and the front camera to full
// screen, in the views, the recording and the audio.
TEST_F(PipWindowTest, SwappingExchangesTheCamerasOnScreenInTheRecordingAndInTheSound)
{
    start();
    controller->updateNormalizedPipFrame();
    auto inWindow = controller->normalizedPipFrame();
    HapticsLog::shared().clear();
    ASSERT_EQ(UserInput::tap(button(controller->swapButton)), UserInput::Outcome::delivered);
    // The swap plays two haptics, a medium one followed by a light one.
    EXPECT_EQ(HapticsLog::shared().styles(), (std::vector { HapticsLog::Style::medium, HapticsLog::Style::light }));
    EXPECT_EQ(controller->pipDevicePosition(), CaptureDevicePosition::back);
    EXPECT_EQ(contents(*controller->pipScreenView), (std::vector<std::string> { "PreviewView backCameraVideoPreviewView" }));
    EXPECT_EQ(contents(*controller->fullScreenView), (std::vector<std::string> { "PreviewView frontCameraVideoPreviewView" }));
    // After the swap each preview fills its new container's bounds.
    EXPECT_EQ(backView->frame(), controller->pipScreenView->bounds());
    EXPECT_EQ(frontView->frame(), controller->fullScreenView->bounds());
    // The window itself stays put, so its normalized frame is unchanged by the swap.
    expectRect(controller->normalizedPipFrame(), inWindow);

    auto movie = recordIntoLibrary(0.6);
    ASSERT_GE(movie.videoFrames.size(), 10u);
    SyntheticPicture picture(movie.videoFrames[8]);
    EXPECT_EQ(picture.camera(inFrame(inWindow)), SyntheticCamera::back);
    // A region in the lower left of the frame, outside the window, shows the front camera now
    // filling the screen.
    EXPECT_EQ(picture.camera({ 20, 1200, 400, 600 }), SyntheticCamera::front);
    // The recorded tone lies within 10% of the back port's frequency.
    EXPECT_NEAR(movie.audio()->audioFrequency, ToneAudioSource::backPortFrequency, ToneAudioSource::backPortFrequency * 0.1);

    // A drag right after the swap measures the back preview at the window's size.
    ASSERT_EQ(drag({ -10, 0 }), UserInput::Outcome::delivered);
    // The width stays 103/390 ≈ 0.264 after the drag; a full-screen width would give 1.
    EXPECT_NEAR(controller->normalizedPipFrame().size.width, 103 / 390.0, 1e-3);

    // Swapping again restores the first arrangement, with the front preview back in the window.
    ASSERT_EQ(UserInput::tap(button(controller->swapButton)), UserInput::Outcome::delivered);
    EXPECT_EQ(controller->pipDevicePosition(), CaptureDevicePosition::front);
    EXPECT_EQ(contents(*controller->pipScreenView), (std::vector<std::string> { "PreviewView frontCameraVideoPreviewView" }));
    EXPECT_EQ(contents(*controller->fullScreenView), (std::vector<std::string> { "PreviewView backCameraVideoPreviewView" }));
    EXPECT_EQ(frontView->frame(), controller->pipScreenView->bounds());
}

TEST_F(PipWindowTest, AnUnexpectedPipPositionEndsTheProgram)
{
    controller->setPipDevicePosition(CaptureDevicePosition::unspecified);
    // With an unspecified position, updating the normalized frame ends the process; EXPECT_DEATH
    // runs the call in a child process and matches the message's start.
    EXPECT_DEATH(controller->updateNormalizedPipFrame(), "Unexpected pip device position: ");
}
