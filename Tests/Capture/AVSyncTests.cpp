#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Harness/HeadlessCaptureScreen.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/ClickAudioSource.hpp"
#include "Kit/Capture/FlashCameraSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tools/AVSyncProbe/AVSyncProbe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <vector>

namespace {

using kit::CaptureDevicePosition;

constexpr double frameSeconds = 1.0 / 30;

// The phone's cameras film a strobe and its microphone ports hear a clicker, both firing on one
// schedule, for as long as the test runs.
class AVSyncTest : public kit::testing::KitTest {
protected:
    void SetUp() override
    {
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
        kit::CaptureDevice::setVideoSourceFactory([](const kit::CaptureDevice& camera) {
            return kit::FlashCameraSource::create(1 / camera.activeVideoMinFrameDuration().seconds());
        });
        kit::CaptureDevice::setAudioSourceFactory([](CaptureDevicePosition) { return kit::ClickAudioSource::create(); });
    }

    void TearDown() override
    {
        kit::CaptureDevice::setVideoSourceFactory(nullptr);
        kit::CaptureDevice::setAudioSourceFactory(nullptr);
    }

    struct Movies {
        AVSyncReport whileRecording; // the fragments on disk, as a killed process leaves them
        AVSyncReport finished;
    };

    // Runs the screen's session on the default phone (1080 × 1920 frames) with `pip` in the
    // window; after `leadSeconds` of streaming, records `seconds` of the simulated clock and
    // gives back what the probe finds in the movie, before and after it is finished.
    Movies record(CaptureDevicePosition pip, double leadSeconds, double seconds)
    {
        HeadlessCaptureScreen screen;
        auto controller = screen.controller();
        EXPECT_EQ(controller->setupResult(), SessionSetupResult::success);
        controller->setNormalizedPipFrame({ { 0.6, 0.05 }, { 0.3, 0.3 } });
        controller->setPipDevicePosition(pip);
        controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });
        step(*controller, nullptr, leadSeconds);

        auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
        auto recorder = std::make_shared<MovieRecorder>(*controller->backMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType),
            *controller->backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType), kit::AffineTransform::identity());
        recorder->beginRecording();
        controller->setMovieRecorder(recorder);
        step(*controller, recorder.get(), seconds);
        Movies movies;
        movies.whileRecording = measure(recordingMovie());
        controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
        EXPECT_TRUE(waitForQueue(*controller->dataOutputQueue()));

        std::promise<kit::URL> done;
        recorder->finishRecording([&done](const kit::URL& url) { done.set_value(url); });
        auto finished = done.get_future().get().path();
        movies.finished = measure(finished);
        std::filesystem::remove(finished);
        return movies;
    }

    // The one movie in the sandbox's tmp/: the recording under way.
    std::filesystem::path recordingMovie() const
    {
        std::vector<std::filesystem::path> movies;
        for (auto& entry : std::filesystem::directory_iterator(kit::Sandbox::temporaryDirectory())) {
            if (entry.path().extension() == ".MOV")
                movies.push_back(entry.path());
        }
        EXPECT_EQ(movies.size(), 1u);
        return movies.empty() ? std::filesystem::path() : movies.front();
    }

    static AVSyncReport measure(const std::filesystem::path& movie)
    {
        std::string error;
        auto report = AVSyncProbe::measure(movie, &error);
        EXPECT_TRUE(report) << error;
        return report.value_or(AVSyncReport {});
    }

    static void expectInSync(const AVSyncReport& report)
    {
        for (auto& pair : report.pairs)
            EXPECT_LE(std::abs(pair.offsetSeconds()), frameSeconds) << "flash at " << pair.flashSeconds << " s, click at " << pair.clickSeconds << " s";
        EXPECT_LE(std::abs(report.meanOffsetSeconds()), 0.021);
    }

    // Moves the clock one frame at a time, letting the session, routing and the writer take
    // everything due before the next step.
    void step(CaptureCamViewController& controller, MovieRecorder* recorder, double seconds)
    {
        for (int frame = 0; frame < int(std::lround(seconds / frameSeconds)); ++frame) {
            EXPECT_TRUE(controller.session()->waitUntilIdle());
            EXPECT_TRUE(waitForQueue(*controller.dataOutputQueue()));
            if (recorder) {
                EXPECT_TRUE(recorder->waitUntilWritten(std::chrono::seconds(60)));
            }
            advanceSeconds(frameSeconds);
        }
        EXPECT_TRUE(controller.session()->waitUntilIdle());
        EXPECT_TRUE(waitForQueue(*controller.dataOutputQueue()));
    }
};

}

// Each flash of the strobe and its click happened at one instant: in the movie they stay within a
// frame of each other, and on average within half the time of an AAC frame. A recording begun as
// the session starts, and one begun later, between two sound chunks, with the other port heard;
// each finished, and as a process killed while recording would leave it.
TEST_F(AVSyncTest, EachClickIsHeardWithItsFlash)
{
    struct Case {
        const char* name;
        CaptureDevicePosition pip;
        double leadSeconds;
    };
    for (auto c : { Case { "from the session's start", CaptureDevicePosition::front, 0 }, Case { "begun later, back port heard", CaptureDevicePosition::back, 0.3 } }) {
        SCOPED_TRACE(c.name);
        auto movies = record(c.pip, c.leadSeconds, 4);
        // Flashes at 0.5, 1.5, 2.5 and 3.5 s of streaming, all inside the recording.
        EXPECT_EQ(movies.finished.flashes.size(), 4u);
        EXPECT_EQ(movies.finished.clicks.size(), 4u);
        EXPECT_EQ(movies.finished.pairs.size(), 4u);
        expectInSync(movies.finished);
        // Fragments are cut at key frames, at least every second: the last is still open.
        EXPECT_GE(movies.whileRecording.pairs.size(), 2u);
        expectInSync(movies.whileRecording);
    }
}
