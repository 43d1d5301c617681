#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Harness/HeadlessCaptureScreen.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/ToneAudioSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/SyntheticCameras.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <utility>

namespace {

using kit::CaptureDevicePosition;
using kit::testing::PictureRect;
using kit::testing::SyntheticCamera;
using kit::testing::SyntheticPicture;

// The PiP window: half the frame each way, the frame's own shape, so the PiP camera's picture is
// scaled by a half and nothing of it is cropped.
constexpr kit::Rect pipRect { { 0.45, 0.45 }, { 0.5, 0.5 } };

// How a recording runs: which step (of 1/30 s each) swaps the cameras, and which steps the data
// output queue is held up for (routing starved), so that the cameras' outputs drop frames.
struct RecordingPlan {
    CaptureDevicePosition pip = CaptureDevicePosition::front;
    int steps = 60;
    std::optional<int> swapAtStep;
    std::optional<std::pair<int, int>> starvedSteps; // from, to (exclusive)
    bool waitForWriter = true;
};

struct Recording {
    kit::testing::ProbedMovie movie;
    int64_t frames = 0;  // of the movie's timeline after its first, as the recorder counted
    int64_t dropped = 0; // of those, what the recorder reported dropped
};

class CaptureEndToEndTest : public kit::testing::KitTest {
protected:
    // The pictures tell which camera is where.
    kit::testing::SyntheticCameras syntheticCameras;

    void SetUp() override
    {
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
    }

    // Configures the screen's session on the default phone, records as planned on the simulated
    // clock, and gives back the decoded movie with the recorder's counts. Each step lets the
    // cameras deliver a frame and (unless the plan says otherwise) waits for routing and the
    // writer to take it.
    Recording record(const RecordingPlan& plan)
    {
        HeadlessCaptureScreen screen;
        auto controller = screen.controller();
        EXPECT_EQ(controller->setupResult(), SessionSetupResult::success);
        controller->setNormalizedPipFrame(pipRect);
        controller->setPipDevicePosition(plan.pip);

        auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
        auto recorder = std::make_shared<MovieRecorder>(*controller->backMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType),
            *controller->backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType), kit::AffineTransform::identity());
        recorder->beginRecording();
        controller->setMovieRecorder(recorder);
        controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });

        std::promise<void> release;
        for (int step = 0; step < plan.steps; ++step) {
            if (plan.starvedSteps && plan.starvedSteps->first == step)
                controller->dataOutputQueue()->async([released = release.get_future().share()] { released.wait(); });
            if (plan.starvedSteps && plan.starvedSteps->second == step)
                release.set_value();
            bool starved = plan.starvedSteps && step >= plan.starvedSteps->first && step < plan.starvedSteps->second;
            EXPECT_TRUE(controller->session()->waitUntilIdle());
            if (!starved) {
                EXPECT_TRUE(waitForQueue(*controller->dataOutputQueue()));
            }
            if (!starved && plan.waitForWriter) {
                EXPECT_TRUE(recorder->waitUntilWritten(std::chrono::seconds(60)));
            }
            // Between two steps' frames: the capture engine delivers as soon as the clock moves.
            if (plan.swapAtStep == step + 1)
                controller->setPipDevicePosition(plan.pip == CaptureDevicePosition::front ? CaptureDevicePosition::back : CaptureDevicePosition::front);
            advanceSeconds(1.0 / 30);
        }
        // The frame and sound due at the last step are delivered before the session stops.
        EXPECT_TRUE(controller->session()->waitUntilIdle());
        controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
        EXPECT_TRUE(waitForQueue(*controller->dataOutputQueue()));

        std::promise<kit::URL> done;
        recorder->finishRecording([&done](const kit::URL& url) { done.set_value(url); });
        auto url = done.get_future().get();
        auto movie = kit::testing::probeMovie(url.path(), nullptr, true);
        EXPECT_TRUE(movie);
        return { movie.value_or(kit::testing::ProbedMovie {}), recorder->videoFrameCount(), recorder->droppedVideoFrameCount() };
    }

    // One decoded frame: which camera fills it and which sits in the window, turned and mirrored
    // as each camera's connection says.
    static void expectFrame(const kit::testing::ProbedFrame& frame, SyntheticCamera fullCamera, SyntheticCamera pipCamera)
    {
        SyntheticPicture picture(frame);
        EXPECT_EQ(picture.camera({ 20, 20, 400, 800 }), fullCamera);
        EXPECT_EQ(picture.camera({ 540, 900, 400, 800 }), pipCamera);

        // Only the front camera is mirrored. The window covers some of the full-screen picture's
        // blocks, so there the white marker block tells: the sensor draws it near its top left,
        // which a portrait turn puts at the top right, and a mirror back at the top left.
        int block = kit::SyntheticCameraSource::Layout::blockSize(1920);
        double markerRight = picture.meanLuma({ 1080 - 3 * block, block, 2 * block, 2 * block });
        double markerLeft = picture.meanLuma({ block, block, 2 * block, 2 * block });
        EXPECT_GT(std::max(markerRight, markerLeft), 200);
        EXPECT_EQ(markerLeft > markerRight, fullCamera == SyntheticCamera::front);
        auto inset = picture.read(window);
        ASSERT_TRUE(inset);
        // Turned a quarter clockwise for portrait, then flipped left to right for the front
        // camera: a mirror image turned three quarters.
        bool mirrored = pipCamera == SyntheticCamera::front;
        EXPECT_EQ(inset->mirrored(), mirrored);
        EXPECT_EQ(inset->quarterTurnsClockwise(), mirrored ? 3 : 1);
        EXPECT_EQ(inset->identity, pipCamera == SyntheticCamera::front ? kit::SyntheticCameraSource::frontIdentity : kit::SyntheticCameraSource::backIdentity);
    }

    static void expectFrame(const kit::testing::ProbedFrame& frame, CaptureDevicePosition pip)
    {
        bool frontInWindow = pip == CaptureDevicePosition::front;
        expectFrame(frame, frontInWindow ? SyntheticCamera::back : SyntheticCamera::front, frontInWindow ? SyntheticCamera::front : SyntheticCamera::back);
    }

    // Every frame of the timeline after the first is in the movie, each at its own time, and
    // nothing was reported dropped.
    static void expectEveryFrame(const Recording& recording, const RecordingPlan& plan)
    {
        auto& movie = recording.movie;
        ASSERT_NE(movie.video(), nullptr);
        EXPECT_EQ(movie.video()->width, 1080);
        EXPECT_EQ(movie.video()->height, 1920);
        EXPECT_EQ(movie.video()->decodeErrors, 0);
        EXPECT_EQ(recording.dropped, 0);
        EXPECT_EQ(recording.frames, plan.steps - firstComposedStep(plan.pip));
        ASSERT_EQ(int64_t(movie.videoFrames.size()), recording.frames);
        for (size_t i = 0; i < movie.videoFrames.size(); ++i)
            EXPECT_NEAR(movie.videoFrames[i].seconds, double(i + 1) / 30, 0.001) << "frame " << i;
    }

    static double tone(CaptureDevicePosition pip)
    {
        return pip == CaptureDevicePosition::front ? kit::ToneAudioSource::frontPortFrequency : kit::ToneAudioSource::backPortFrequency;
    }

    static constexpr PictureRect window { 486, 864, 540, 960 };
    // The cameras deliver in turn at each step, the back camera first. With the front camera in
    // the window, the back camera's first frame finds no PiP frame yet, so the first frame
    // composed, which starts the movie's timeline, is the next step's; with the back camera in
    // the window, the front camera's first frame is composed at once.
    static int firstComposedStep(CaptureDevicePosition pip) { return pip == CaptureDevicePosition::front ? 1 : 0; }
};

}

// The camera not in the window fills the frame; the front camera is mirrored wherever it is; the
// port that faces the way of the camera in the window is heard. Every frame is in the movie.
TEST_F(CaptureEndToEndTest, OneCameraFillsTheFrameTheOtherSitsInTheWindowAndItsPortIsHeard)
{
    for (auto pip : { CaptureDevicePosition::front, CaptureDevicePosition::back }) {
        SCOPED_TRACE(pip == CaptureDevicePosition::front ? "front in the window" : "back in the window");
        RecordingPlan plan;
        plan.pip = pip;
        auto recording = record(plan);
        expectEveryFrame(recording, plan);
        ASSERT_GE(recording.movie.videoFrames.size(), 31u);
        expectFrame(recording.movie.videoFrames[30], pip);
        ASSERT_NE(recording.movie.audio(), nullptr);
        EXPECT_NEAR(recording.movie.audio()->audioFrequency, tone(pip), tone(pip) * 0.1);
    }
}

// The swap takes effect from the next step's frames: before it one camera fills the frame, after
// it the other, and the cameras trade places in the window. The back camera delivers first at
// each step. Swapped to the back camera in the window, it delivers its first PiP frame before the
// front camera's first full-screen frame, so no frame is in between. Swapped to the front camera
// in the window, the back camera's first full-screen frame comes while the window still holds the
// back camera's last PiP frame: that one frame shows the back camera in both places (the held
// frame the routing keeps until the new PiP camera delivers), and the next has the front camera.
TEST_F(CaptureEndToEndTest, ASwapMidRecordingTradesTheCamerasFromTheNextStep)
{
    constexpr int swapStep = 30;
    // The movie's frame of a step: the first composed step only starts the timeline.
    for (auto before : { CaptureDevicePosition::front, CaptureDevicePosition::back }) {
        SCOPED_TRACE(before == CaptureDevicePosition::front ? "front in the window first" : "back in the window first");
        auto after = before == CaptureDevicePosition::front ? CaptureDevicePosition::back : CaptureDevicePosition::front;
        RecordingPlan plan;
        plan.pip = before;
        plan.swapAtStep = swapStep;
        auto recording = record(plan);
        expectEveryFrame(recording, plan);
        auto frameOf = [&](int step) { return size_t(step - firstComposedStep(before) - 1); };
        auto& frames = recording.movie.videoFrames;
        ASSERT_EQ(frames.size(), frameOf(plan.steps) + 1);
        for (int step = firstComposedStep(before) + 1; step < swapStep; ++step)
            expectFrame(frames[frameOf(step)], before);
        int firstAfter = swapStep;
        if (after == CaptureDevicePosition::front) {
            expectFrame(frames[frameOf(swapStep)], SyntheticCamera::back, SyntheticCamera::back);
            firstAfter = swapStep + 1;
        }
        for (int step = firstAfter; step <= plan.steps; ++step)
            expectFrame(frames[frameOf(step)], after);
    }
}

// Routing held up for a second (a starved machine) and a writer nobody waits for: the cameras'
// outputs drop frames and the writer may refuse some. Every lost frame is counted, so the movie
// has exactly the frames not reported dropped; the sound loses nothing and covers the recording.
TEST_F(CaptureEndToEndTest, AStarvedRecordingCountsEveryLostFrameAndKeepsAllItsSound)
{
    constexpr int steps = 90;
    RecordingPlan plan;
    plan.steps = steps;
    plan.starvedSteps = std::pair { 30, 60 };
    plan.waitForWriter = false;
    auto recording = record(plan);
    auto& movie = recording.movie;
    ASSERT_NE(movie.video(), nullptr);
    ASSERT_NE(movie.audio(), nullptr);
    EXPECT_EQ(recording.frames, steps - firstComposedStep(plan.pip));
    EXPECT_GE(recording.dropped, 28); // the outputs deliver one frame of the starved second, at most two
    EXPECT_EQ(int64_t(movie.videoFrames.size()), recording.frames - recording.dropped);
    EXPECT_EQ(movie.video()->decodedFrames, recording.frames - recording.dropped);
    // From the timeline's start to the end of its last frame.
    double recordingSeconds = double(recording.frames + 1) / 30;
    EXPECT_NEAR(movie.audio()->startSeconds, 0, 0.05);
    EXPECT_NEAR(movie.audio()->endSeconds - movie.audio()->startSeconds, recordingSeconds, 0.05);
    auto lines = consoleLines();
    auto expected = "Dropped " + std::to_string(recording.dropped) + " of " + std::to_string(recording.frames) + " video frames";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1);
}
