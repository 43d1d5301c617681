#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/PreviewView.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/ToneAudioSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Resources/Shaders/ShaderLibrary.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <gtest/gtest.h>

#include <future>

namespace {

using kit::CaptureDevicePosition;
using kit::testing::PictureRect;
using kit::testing::SyntheticCamera;
using kit::testing::SyntheticPicture;

// The PiP window: half the frame each way, the frame's own shape, so the PiP camera's picture is
// scaled by a half and nothing of it is cropped.
constexpr kit::Rect pipRect { { 0.45, 0.45 }, { 0.5, 0.5 } };

class CaptureEndToEndTest : public kit::testing::KitTest {
protected:
    void SetUp() override
    {
        ShaderLibrary::registerKernels();
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
    }

    // Configures the screen's session on the default phone, records `seconds` of the simulated
    // clock with `pip` in the window, and gives back the decoded movie.
    kit::testing::ProbedMovie record(CaptureDevicePosition pip, double seconds)
    {
        auto backView = std::make_shared<PreviewView>();
        auto frontView = std::make_shared<PreviewView>();
        auto controller = std::make_shared<CaptureCamViewController>();
        controller->backCameraVideoPreviewView = backView;
        controller->frontCameraVideoPreviewView = frontView;
        controller->preparePreviewLayers();
        controller->sessionQueue()->sync([&] { controller->setUpSession(); });
        EXPECT_EQ(controller->setupResult(), SessionSetupResult::success);
        controller->setNormalizedPipFrame(pipRect);
        controller->setPipDevicePosition(pip);

        auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
        auto recorder = std::make_shared<MovieRecorder>(*controller->backMicrophoneAudioDataOutput()->recommendedAudioSettingsForAssetWriter(fileType),
            *controller->backCameraVideoDataOutput()->recommendedVideoSettingsForAssetWriter(fileType), kit::AffineTransform::identity());
        recorder->beginRecording();
        controller->setMovieRecorder(recorder);
        controller->sessionQueue()->sync([&] { controller->session()->startRunning(); });

        for (int step = 0; step <= int(std::lround(seconds * 30)); ++step) {
            EXPECT_TRUE(controller->session()->waitUntilIdle());
            EXPECT_TRUE(waitForQueue(*controller->dataOutputQueue()));
            EXPECT_TRUE(recorder->waitUntilWritten(std::chrono::seconds(60)));
            advanceSeconds(1.0 / 30);
        }
        controller->sessionQueue()->sync([&] { controller->session()->stopRunning(); });
        EXPECT_TRUE(waitForQueue(*controller->dataOutputQueue()));

        std::promise<kit::URL> done;
        recorder->finishRecording([&done](const kit::URL& url) { done.set_value(url); });
        auto url = done.get_future().get();
        auto movie = kit::testing::probeMovie(url.path(), nullptr, true);
        EXPECT_TRUE(movie);
        return movie.value_or(kit::testing::ProbedMovie {});
    }

    static void expectPicture(const kit::testing::ProbedMovie& movie, CaptureDevicePosition pip)
    {
        ASSERT_NE(movie.video(), nullptr);
        ASSERT_NE(movie.audio(), nullptr);
        EXPECT_EQ(movie.video()->width, 1080);
        EXPECT_EQ(movie.video()->height, 1920);
        EXPECT_EQ(movie.video()->decodeErrors, 0);
        ASSERT_GE(movie.videoFrames.size(), 55u);

        auto fullCamera = pip == CaptureDevicePosition::front ? SyntheticCamera::back : SyntheticCamera::front;
        auto pipCamera = pip == CaptureDevicePosition::front ? SyntheticCamera::front : SyntheticCamera::back;
        PictureRect window { 486, 864, 540, 960 };
        auto& frame = movie.videoFrames[30];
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

        double tone = pip == CaptureDevicePosition::front ? kit::ToneAudioSource::frontPortFrequency : kit::ToneAudioSource::backPortFrequency;
        EXPECT_NEAR(movie.audio()->audioFrequency, tone, tone * 0.1);
    }
};

}

TEST_F(CaptureEndToEndTest, TheBackCameraFillsTheFrameAndTheMirroredFrontCameraSitsInTheWindow)
{
    expectPicture(record(CaptureDevicePosition::front, 2), CaptureDevicePosition::front);
}

TEST_F(CaptureEndToEndTest, AfterASwapTheBackCameraSitsInTheWindowAndItsPortIsHeard)
{
    expectPicture(record(CaptureDevicePosition::back, 2), CaptureDevicePosition::back);
}
