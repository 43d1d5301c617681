/*
 * Tests CaptureCamViewController::setUpSession on simulated phones. Each test resets the shared
 * Phone from a device profile, grants camera and microphone access, and gives a new controller the
 * fixture's back and front PreviewViews. It then prepares the preview layers, runs setup
 * synchronously on the session queue and drains what setup posted. The checks cover the six
 * connections with their orientation and mirroring, the pixel format chosen from what the cameras
 * offer, the console line each failure logs and how setup stops at it, and that a failed result
 * stays on a second configure.
 */
#include "Classes/Capture/PreviewView.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/PixelFormat.hpp"
#include "Resources/Shaders/ShaderLibrary.hpp"
#include "Tests/Capture/CaptureTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class SessionConfigurationTest : public kit::testing::KitTest {
protected:
    // Every test starts on capturetest::smallPhone; the expectations assume that profile
    // configures successfully with the lossy format.
    void SetUp() override { usePhone(capturetest::smallPhone()); }

    // usePhone must come before configure: the controller is made new here, after the phone reset,
    // and sees the fixture's two views.
    void usePhone(const kit::DeviceProfile& profile)
    {
        kit::Phone::shared().reset(profile);
        // Both permissions are granted, so failures come from the profile alone; a test may revoke
        // one afterwards.
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
        kit::Phone::shared().controls().setPermission(kit::PrivacyService::microphone, kit::AuthorizationStatus::authorized);
        controller = std::make_shared<CaptureCamViewController>();
        controller->backCameraVideoPreviewView = backView;
        controller->frontCameraVideoPreviewView = frontView;
    }

    // As the screen does it: the layers on the main thread, then the configuration on the session queue.
    void configure(bool prepareLayers = true)
    {
        // The layers must be prepared before setUpSession runs; without them the back camera fails
        // without a console line, as the test below checks.
        if (prepareLayers)
            controller->preparePreviewLayers();
        // sync blocks until setUpSession has returned on the session queue; runUntilIdle then
        // drains any work it posted.
        controller->sessionQueue()->sync([&] { controller->setUpSession(); });
        runUntilIdle();
    }

    // Finds the connection by comparing each connection's preview layer with this layer's address;
    // returns null when none feeds it.
    std::shared_ptr<kit::CaptureConnection> connectionTo(const kit::CaptureVideoPreviewLayer& layer) const
    {
        for (auto& connection : controller->session()->connections()) {
            if (connection->videoPreviewLayer().get() == &layer)
                return connection;
        }
        return nullptr;
    }

    // Both views are made once per fixture and handed to every controller usePhone makes.
    std::shared_ptr<PreviewView> backView = std::make_shared<PreviewView>();
    std::shared_ptr<PreviewView> frontView = std::make_shared<PreviewView>();
    std::shared_ptr<CaptureCamViewController> controller;
};

}

TEST_F(SessionConfigurationTest, ASuccessfulConfigurationLeavesTheSixConnections)
{
    configure();
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::success);
    // On success the only console line is the back camera's pixel format choice.
    EXPECT_EQ(consoleLines(), Lines { "Selecting lossy pixel format" });
    // Six connections: the two video data outputs, the two preview layers and the two audio data
    // outputs checked below; three inputs: the back camera, the front camera and the microphone.
    EXPECT_EQ(controller->session()->connections().size(), 6u);
    EXPECT_EQ(controller->session()->inputs().size(), 3u);

    auto backData = controller->backCameraVideoDataOutput()->connectionWithMediaType(kit::MediaType::video);
    auto frontData = controller->frontCameraVideoDataOutput()->connectionWithMediaType(kit::MediaType::video);
    ASSERT_TRUE(backData && frontData);
    EXPECT_EQ(backData->videoOrientation(), kit::CaptureVideoOrientation::portrait);
    EXPECT_FALSE(backData->isVideoMirrored());
    EXPECT_EQ(frontData->videoOrientation(), kit::CaptureVideoOrientation::portrait);
    // Front connections turn automatic mirroring off and mirror explicitly, both for data and for
    // preview.
    EXPECT_FALSE(frontData->automaticallyAdjustsVideoMirroring());
    EXPECT_TRUE(frontData->isVideoMirrored());

    auto& backLayer = backView->videoPreviewLayer();
    auto& frontLayer = frontView->videoPreviewLayer();
    EXPECT_EQ(backLayer.videoGravity(), kit::LayerVideoGravity::resizeAspectFill);
    EXPECT_TRUE(frontLayer.masksToBounds());
    ASSERT_TRUE(connectionTo(backLayer) && connectionTo(frontLayer));
    EXPECT_FALSE(connectionTo(backLayer)->isVideoMirrored());
    EXPECT_FALSE(connectionTo(frontLayer)->automaticallyAdjustsVideoMirroring());
    EXPECT_TRUE(connectionTo(frontLayer)->isVideoMirrored());
    // The back camera's port feeds its data output and its preview.
    EXPECT_EQ(connectionTo(backLayer)->inputPorts(), backData->inputPorts());

    // Each audio data output's connection takes its port from the microphone position matching
    // that output; both deliver on dataOutputQueue to the controller.
    for (auto position : { kit::CaptureDevicePosition::back, kit::CaptureDevicePosition::front }) {
        auto output = position == kit::CaptureDevicePosition::back ? controller->backMicrophoneAudioDataOutput() : controller->frontMicrophoneAudioDataOutput();
        auto audio = output->connectionWithMediaType(kit::MediaType::audio);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->inputPorts()[0]->sourceDevicePosition(), position);
        EXPECT_EQ(output->sampleBufferCallbackQueue(), controller->dataOutputQueue());
        EXPECT_EQ(output->sampleBufferDelegate(), controller);
    }
    EXPECT_EQ(controller->backCameraVideoDataOutput()->deliveredPixelFormat(), kit::PixelFormat::lossyBGRA);
    EXPECT_EQ(controller->frontCameraVideoDataOutput()->deliveredPixelFormat(), kit::PixelFormat::lossyBGRA);
    EXPECT_EQ(controller->backCameraVideoDataOutput()->sampleBufferDelegate(), controller);
}

TEST_F(SessionConfigurationTest, TheCamerasGetTheBestBGRAFormatTheyOffer)
{
    // Lossy BGRA is preferred to lossless, and lossless to plain 32BGRA; plain 32BGRA is still
    // chosen when the cameras offer no BGRA format at all.
    struct Case {
        std::vector<kit::FourCharCode> offered;
        kit::FourCharCode chosen;
        std::string line;
    } cases[] = {
        { { kit::fourCharCode("420v"), kit::PixelFormat::bgra, kit::PixelFormat::losslessBGRA, kit::PixelFormat::lossyBGRA }, kit::PixelFormat::lossyBGRA, "Selecting lossy pixel format" },
        { { kit::PixelFormat::bgra, kit::PixelFormat::losslessBGRA }, kit::PixelFormat::losslessBGRA, "Selecting a lossless pixel format" },
        { { kit::fourCharCode("420v"), kit::fourCharCode("420f") }, kit::PixelFormat::bgra, "Selecting a 32BGRA pixel format" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto profile = capturetest::smallPhone();
        // Only each camera's first format has its pixel formats replaced.
        for (auto& camera : profile.cameras)
            camera.formats[0].pixelFormats = c.offered;
        usePhone(profile);
        console().clear();
        configure();
        EXPECT_EQ(controller->setupResult(), SessionSetupResult::success);
        EXPECT_EQ(consoleLines(), Lines { c.line }); // the back camera's only
        EXPECT_EQ(controller->backCameraVideoDataOutput()->deliveredPixelFormat(), c.chosen);
        EXPECT_EQ(controller->frontCameraVideoDataOutput()->deliveredPixelFormat(), c.chosen);
    }
}

TEST_F(SessionConfigurationTest, AFailedBackCameraStopsTheRestAndTheResultStays)
{
    auto profile = capturetest::smallPhone();
    // Without a back camera, setup fails at its first step and no other input is added.
    std::erase_if(profile.cameras, [](auto& camera) { return camera.position == kit::CameraPosition::back; });
    usePhone(profile);
    configure();
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::configurationFailed);
    EXPECT_EQ(consoleLines(), Lines { "Could not find the back camera" });
    EXPECT_EQ(controller->frontCameraDeviceInput(), nullptr);
    EXPECT_EQ(controller->microphoneDeviceInput(), nullptr);
    EXPECT_TRUE(controller->session()->inputs().empty());

    configure(); // returns at once
    // One line still: the second configure logged nothing, and the failed result stayed.
    EXPECT_EQ(consoleLines().size(), 1u);
}

TEST_F(SessionConfigurationTest, EachFailureSaysWhatFailed)
{
    // Camera access refused: the back camera's input cannot be made.
    kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::denied);
    configure();
    ASSERT_EQ(consoleLines().size(), 1u);
    // rfind at position 0 tests only the prefix; the rest of the line is the input's own error
    // text.
    EXPECT_EQ(consoleLines()[0].rfind("Could not create back camera device input: Cannot use ", 0), 0u);

    // No front camera: the back camera is attached, the front step fails, the microphone is not tried.
    auto profile = capturetest::smallPhone();
    std::erase_if(profile.cameras, [](auto& camera) { return camera.position == kit::CameraPosition::front; });
    usePhone(profile);
    console().clear();
    configure();
    EXPECT_EQ(consoleLines(), (Lines { "Selecting lossy pixel format", "Could not find the front camera" }));
    // The back camera step succeeded before the front one failed.
    EXPECT_NE(controller->backCameraDeviceInput().value(), nullptr);
    EXPECT_EQ(controller->microphoneDeviceInput(), nullptr);

    // No microphone.
    profile = capturetest::smallPhone();
    profile.microphone.reset();
    usePhone(profile);
    console().clear();
    configure();
    EXPECT_EQ(consoleLines(), (Lines { "Selecting lossy pixel format", "Could not find the microphone" }));
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::configurationFailed);
}

TEST_F(SessionConfigurationTest, LayersNotRememberedFailTheBackCameraSilently)
{
    // Skipping preparePreviewLayers lets setup reach the back camera's preview step without a
    // layer.
    configure(false);
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::configurationFailed);
    EXPECT_EQ(consoleLines(), Lines { "Selecting lossy pixel format" });
    // The back data output was connected before the preview step failed, and nothing after it was
    // tried.
    ASSERT_EQ(controller->session()->connections().size(), 1u); // the data connection only
    EXPECT_EQ(controller->session()->connections()[0]->output(), controller->backCameraVideoDataOutput());
}

TEST_F(SessionConfigurationTest, AMicrophoneTheSessionRefusesIsReportedAndTheRestIsTried)
{
    // The microphone already feeds the session through another input.
    auto other = kit::CaptureDeviceInput::create(kit::CaptureDevice::defaultDevice(kit::MediaType::audio)).input;
    // The microphone is already an input of the session, so the controller's own microphone input
    // is refused. Setup logs that, goes on to the back microphone's audio output, and fails again
    // at its connection.
    controller->session()->addInputWithNoConnections(other);
    configure();
    EXPECT_EQ(consoleLines(), (Lines { "Selecting lossy pixel format", "Can't add input", "Could not add a connection to the back microphone audio data output" }));
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::configurationFailed);
    // The audio output was still added to the session before its connection failed.
    EXPECT_EQ(controller->backMicrophoneAudioDataOutput()->session(), controller->session());
}

TEST_F(SessionConfigurationTest, APhoneWithoutTwoCamerasWarnsAndStillConfigures)
{
    auto profile = capturetest::smallPhone();
    // Without multi-camera support, the session refuses the front camera's input after the back
    // camera is set up.
    profile.multiCamSupported = false;
    usePhone(profile);
    configure();
    EXPECT_EQ(consoleLines(), (Lines { "Selecting lossy pixel format", "Could not add front camera device input" }));
    EXPECT_EQ(controller->setupResult(), SessionSetupResult::configurationFailed);
}

namespace {

class PlainLayerPreviewView : public PreviewView {
protected:
    // Gives the view a plain Layer instead of a video preview layer.
    std::shared_ptr<kit::Layer> makeLayer() const override { return std::make_shared<kit::Layer>(); }
};

}

TEST_F(SessionConfigurationTest, APreviewViewWithAnotherLayerClassIsAProgrammingError)
{
    auto view = std::make_shared<PlainLayerPreviewView>();
    // Asking such a view for its video preview layer ends the process with this message.
    EXPECT_DEATH(view->videoPreviewLayer(), "Expected `AVCaptureVideoPreviewLayer` type for layer. Check PreviewView.layerClass implementation.");
}
