#include "Kit/Capture/AudioDataOutput.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Capture/DefaultSources.hpp"
#include "Kit/Capture/VideoDataOutput.hpp"
#include "Kit/Capture/VideoSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/Clock.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Capture/CaptureTestSupport.hpp"
#include "Tests/Capture/ScriptedLiveCamera.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/SyntheticCameras.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

using kit::CaptureDevicePosition;
using kit::MediaType;
using kit::testing::SyntheticCamera;

// A session wired as the capture screen wires it: both cameras to their data outputs (portrait;
// the front one mirrored) and preview layers, the microphone's two directions to two audio outputs.
struct Graph {
    // One session holds both cameras and the microphone; the tests use it as a multi-camera
    // session.
    std::shared_ptr<kit::CaptureMultiCamSession> session = kit::CaptureMultiCamSession::create();
    std::shared_ptr<kit::VideoDataOutput> backVideo = std::make_shared<kit::VideoDataOutput>();
    std::shared_ptr<kit::VideoDataOutput> frontVideo = std::make_shared<kit::VideoDataOutput>();
    std::shared_ptr<kit::AudioDataOutput> backAudio = std::make_shared<kit::AudioDataOutput>();
    std::shared_ptr<kit::AudioDataOutput> frontAudio = std::make_shared<kit::AudioDataOutput>();
    std::shared_ptr<kit::CaptureVideoPreviewLayer> backLayer = std::make_shared<kit::CaptureVideoPreviewLayer>();
    std::shared_ptr<kit::CaptureVideoPreviewLayer> frontLayer = std::make_shared<kit::CaptureVideoPreviewLayer>();
    // All four outputs share this one queue, so their deliveries are serialised, and waiting on it
    // lets every pending sample through.
    std::shared_ptr<kit::DispatchQueue> queue = kit::DispatchQueue::create("data output queue");

    // Uses the no-connection variants of addInput and addOutput and then connects each port
    // explicitly, so a camera feeds exactly the data output and preview layer given and nothing
    // else.
    void attachCamera(CaptureDevicePosition position, const std::shared_ptr<kit::VideoDataOutput>& output, const std::shared_ptr<kit::CaptureVideoPreviewLayer>& layer)
    {
        auto device = kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, MediaType::video, position);
        auto input = kit::CaptureDeviceInput::create(device).input;
        ASSERT_TRUE(session->canAddInput(input));
        session->addInputWithNoConnections(input);
        // Takes the first video port for this device and position; this assumes the input offers
        // one.
        auto port = input->portsWithMediaType(MediaType::video, device->deviceType(), position).front();
        session->addOutputWithNoConnections(output);
        auto data = kit::CaptureConnection::create({ port }, output);
        ASSERT_TRUE(session->canAddConnection(data));
        session->addConnection(data);
        // Portrait orientation on the data connection is why the small phone's frames arrive 180
        // wide and 320 high.
        data->setVideoOrientation(kit::CaptureVideoOrientation::portrait);
        layer->setSessionWithNoConnection(session);
        auto preview = kit::CaptureConnection::create(port, layer);
        ASSERT_TRUE(session->canAddConnection(preview));
        session->addConnection(preview);
        // Only the front camera is mirrored. Automatic mirroring is turned off first so that the
        // explicit setting is the one used.
        if (position == CaptureDevicePosition::front) {
            data->setAutomaticallyAdjustsVideoMirroring(false);
            data->setVideoMirrored(true);
        }
    }

    // The microphone input exposes one port per direction, and each direction gets its own audio
    // output and explicit connection.
    void attachMicrophone()
    {
        auto device = kit::CaptureDevice::defaultDevice(MediaType::audio);
        auto input = kit::CaptureDeviceInput::create(device).input;
        session->addInput(input);
        // The pairs copy the shared pointers, so backAudio and frontAudio are the outputs that get
        // connected.
        for (auto [position, output] : { std::pair { CaptureDevicePosition::back, backAudio }, std::pair { CaptureDevicePosition::front, frontAudio } }) {
            session->addOutputWithNoConnections(output);
            auto port = input->portsWithMediaType(MediaType::audio, device->deviceType(), position).front();
            session->addConnection(kit::CaptureConnection::create({ port }, output));
        }
    }

    // The cameras and microphone are added between beginConfiguration and commitConfiguration, so
    // they are committed as one change; the delegates are set only afterwards.
    void build(const std::shared_ptr<capturetest::RecordingDelegate>& delegate)
    {
        session->beginConfiguration();
        attachCamera(CaptureDevicePosition::back, backVideo, backLayer);
        attachCamera(CaptureDevicePosition::front, frontVideo, frontLayer);
        attachMicrophone();
        session->commitConfiguration();
        // The outputs have different types, so they are listed through their common base to set
        // one delegate and queue on each.
        for (kit::CaptureDataOutput* output : std::initializer_list<kit::CaptureDataOutput*> { backVideo.get(), frontVideo.get(), backAudio.get(), frontAudio.get() })
            output->setSampleBufferDelegate(delegate, queue);
    }
};

class CaptureSessionTest : public kit::testing::KitTest {
protected:
    // The frames tell which camera and which frame they are.
    kit::testing::SyntheticCameras syntheticCameras;

    // Every test starts from the small phone profile with camera and microphone granted. A test
    // that needs another state calls allow, or resets the phone again, afterwards.
    void SetUp() override
    {
        kit::Phone::shared().reset(capturetest::smallPhone());
        allow(kit::PrivacyService::camera);
        allow(kit::PrivacyService::microphone);
    }

    static void allow(kit::PrivacyService service, kit::AuthorizationStatus status = kit::AuthorizationStatus::authorized)
    {
        kit::Phone::shared().controls().setPermission(service, status);
    }

    // Steps the clock a frame at a time, letting the engine and the data output queue catch up.
    void run(Graph& graph, double seconds)
    {
        // Frames are counted at 30 per second, so one second is 30 steps and, with the frame at
        // time 0, gives 31 frames.
        int steps = int(std::lround(seconds * 30));
        for (int i = 0; i < steps; ++i) {
            // Waiting for the engine and the queue before each advance delivers each frame before
            // the clock moves, so no tick is skipped or merged.
            ASSERT_TRUE(graph.session->waitUntilIdle());
            ASSERT_TRUE(waitForQueue(*graph.queue));
            advanceSeconds(1.0 / 30);
        }
        // A last wait lets the frame made by the final advance reach the delegate.
        ASSERT_TRUE(graph.session->waitUntilIdle());
        ASSERT_TRUE(waitForQueue(*graph.queue));
    }

    // Records every sample buffer by output, so a test can read one output's deliveries with
    // from().
    std::shared_ptr<capturetest::RecordingDelegate> delegate = std::make_shared<capturetest::RecordingDelegate>();
};

}

TEST_F(CaptureSessionTest, BothCamerasAndBothPortsStreamOnTheKitClock)
{
    Graph graph;
    graph.build(delegate);
    // Six connections: two camera data, two preview and two microphone.
    EXPECT_EQ(graph.session->connections().size(), 6u);
    graph.session->startRunning();
    EXPECT_TRUE(graph.session->isRunning());
    run(graph, 1.0);

    auto back = delegate->from(*graph.backVideo);
    auto front = delegate->from(*graph.frontVideo);
    ASSERT_EQ(back.size(), 31u); // at 0, 1/30, ..., 30/30 seconds
    ASSERT_EQ(front.size(), 31u);
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        auto& backFrame = *back[size_t(i)]->imageBuffer();
        EXPECT_EQ(backFrame.width(), 180); // portrait
        EXPECT_EQ(backFrame.height(), 320);
        EXPECT_NEAR((back[size_t(i)]->presentationTimeStamp() - back[0]->presentationTimeStamp()).seconds(), i / 30.0, 1e-6);
        // Both cameras are sampled on the same clock ticks, so matching frames carry equal
        // timestamps.
        EXPECT_EQ(front[size_t(i)]->presentationTimeStamp(), back[size_t(i)]->presentationTimeStamp());
    }
    // Frame 7 is read back from the picture itself: its counter, camera identity and the rotation
    // and mirroring the connection applied.
    auto backReading = kit::testing::SyntheticPicture(*back[7]->imageBuffer()).read();
    auto frontReading = kit::testing::SyntheticPicture(*front[7]->imageBuffer()).read();
    ASSERT_TRUE(backReading && frontReading);
    EXPECT_EQ(backReading->counter, 7);
    EXPECT_EQ(backReading->identity, kit::SyntheticCameraSource::backIdentity);
    EXPECT_EQ(backReading->quarterTurnsClockwise(), 1); // portrait
    EXPECT_FALSE(backReading->mirrored());
    EXPECT_EQ(frontReading->identity, kit::SyntheticCameraSource::frontIdentity);
    // Turned a quarter clockwise, then flipped left to right: a mirror image turned three quarters.
    EXPECT_TRUE(frontReading->mirrored());
    EXPECT_EQ(frontReading->quarterTurnsClockwise(), 3);
    EXPECT_EQ(kit::testing::SyntheticPicture(*back[7]->imageBuffer()).camera(), SyntheticCamera::back);
    EXPECT_EQ(kit::testing::SyntheticPicture(*front[7]->imageBuffer()).camera(), SyntheticCamera::front);

    // A second of sound from each direction, in chunks of 1024 samples, on the frames' timeline.
    auto backSound = delegate->from(*graph.backAudio);
    auto frontSound = delegate->from(*graph.frontAudio);
    // 47 is 48000 / 1024 = 46.875 rounded up, at the 48 kHz the recommended audio settings report
    // below.
    EXPECT_EQ(backSound.size(), 47u);
    EXPECT_EQ(frontSound.size(), 47u);
    EXPECT_NEAR(backSound[0]->presentationTimeStamp().seconds(), back[0]->presentationTimeStamp().seconds(), 1e-4);
    // The two directions give different samples for the same chunk, so each output really gets its
    // own port.
    EXPECT_NE(backSound[3]->audioSamples(), frontSound[3]->audioSamples());

    // The previews show their camera's newest frame.
    ASSERT_NE(graph.backLayer->currentFrame(), nullptr);
    EXPECT_EQ(kit::testing::SyntheticPicture(*graph.frontLayer->currentFrame()).camera(), SyntheticCamera::front);

    graph.session->stopRunning();
    // The recording is cleared after stopping, so any frame in the 0.2 s run after that would have
    // come from a stopped session.
    delegate->clear();
    run(graph, 0.2);
    EXPECT_TRUE(delegate->from(*graph.backVideo).empty());
}

namespace {

// A sensor whose first picture takes long, as a drawn world's does while it paints its still parts.
class SlowToStartSource final : public kit::VideoSource {
public:
    // Wraps another source and only delays its first frame; everything else is passed through
    // unchanged.
    explicit SlowToStartSource(std::unique_ptr<kit::VideoSource> source)
        : m_source(std::move(source))
    {
    }

    bool configure(int width, int height, kit::FourCharCode pixelFormat) override { return m_source->configure(width, height, pixelFormat); }

    std::shared_ptr<kit::PixelBuffer> makeFrame(int64_t index) override
    {
        // std::exchange returns the old flag and clears it, so only the first makeFrame call
        // sleeps the 400 ms.
        if (std::exchange(m_first, false))
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return m_source->makeFrame(index);
    }

private:
    std::unique_ptr<kit::VideoSource> m_source;
    bool m_first { true };
};

// Counts deliveries and drops only. The counters are atomic because the data output queue writes
// them while the test thread reads them.
class DropCounter final : public kit::CaptureDataOutputSampleBufferDelegate {
public:
    void captureOutputDidOutputSampleBuffer(kit::CaptureOutput&, const std::shared_ptr<kit::SampleBuffer>&, kit::CaptureConnection*) override { ++delivered; }
    void captureOutputDidDropSampleBuffer(kit::CaptureOutput&, const std::shared_ptr<kit::SampleBuffer>&, kit::CaptureConnection*) override { ++dropped; }

    std::atomic<int> delivered { 0 };
    std::atomic<int> dropped { 0 };
};

}

// On the real clock, two sensors that take 0.4 s each for their first picture start streaming
// once both have it: the start-up is not reported as frames lost. (Made one after the other
// with the clock already running, the first camera would be two dozen frames behind.) A busy
// machine may still drop one or two frames later on, so a handful is allowed.
TEST_F(CaptureSessionTest, ASensorsSlowStartIsNotCountedAsADozenLostFramesOnTheRealClock)
{
    // Clearing the manual clock makes this session run in real time, so the sleep below is what
    // drives the frames.
    kit::Clock::setCurrent(nullptr);
    // Every camera made from here on gets its test pattern behind the slow first picture.
    kit::CaptureDevice::setVideoSourceFactory([](const kit::CaptureDevice& camera) {
        return std::make_unique<SlowToStartSource>(kit::DefaultSources::makeTestPattern(camera));
    });
    auto counter = std::make_shared<DropCounter>();
    {
        Graph graph;
        graph.build(delegate);
        // The two video outputs are moved from the recording delegate to the counter; the audio
        // outputs keep the recording delegate.
        graph.backVideo->setSampleBufferDelegate(counter, graph.queue);
        graph.frontVideo->setSampleBufferDelegate(counter, graph.queue);
        graph.session->startRunning();
        // After the 0.4 s start about 1.1 s of streaming remains at 30 frames a second, so the two
        // cameras together pass 20 deliveries with room to spare.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        graph.session->stopRunning();
        ASSERT_TRUE(graph.session->waitUntilIdle());
        // An empty synchronous block drains the queue, so no delivery is still pending when the
        // counters are read after the graph is destroyed.
        graph.queue->sync([] { });
    }
    EXPECT_GE(counter->delivered.load(), 20);
    EXPECT_LE(counter->dropped.load(), 4);
}

TEST_F(CaptureSessionTest, WithoutCameraAccessNoFrameArrives)
{
    Graph graph;
    graph.build(delegate); // the inputs were made while access was granted
    // Denial comes after the inputs exist, so this checks that the running session refuses the
    // camera, not that input creation fails.
    allow(kit::PrivacyService::camera, kit::AuthorizationStatus::denied);
    graph.session->startRunning();
    run(graph, 0.5);
    EXPECT_TRUE(delegate->from(*graph.backVideo).empty());
    EXPECT_TRUE(delegate->from(*graph.frontVideo).empty());
    EXPECT_EQ(graph.backLayer->currentFrame(), nullptr);
    // The microphone is still granted, so sound keeps flowing while video is blocked.
    EXPECT_FALSE(delegate->from(*graph.frontAudio).empty());
}

TEST_F(CaptureSessionTest, InterruptionsAndFailuresArePostedAndStopDelivery)
{
    Graph graph;
    graph.build(delegate);
    std::vector<std::string> posted;
    std::vector<int> reasons;
    int errorCode = 0;
    for (auto* name : { kit::CaptureMultiCamSession::wasInterruptedNotification, kit::CaptureMultiCamSession::interruptionEndedNotification, kit::CaptureMultiCamSession::runtimeErrorNotification }) {
        // Observers are registered for this session only. The lambda captures the locals by
        // reference, which the test outlives.
        kit::NotificationCenter::defaultCenter().addObserver(name, graph.session.get(), [&](const kit::Notification& note) {
            posted.push_back(note.name);
            if (auto* reason = note.userInfoValue<int>(kit::CaptureMultiCamSession::interruptionReasonKey))
                reasons.push_back(*reason);
            if (auto* error = note.userInfoValue<kit::CaptureError>(kit::CaptureMultiCamSession::errorKey))
                errorCode = error->code;
        });
    }
    graph.session->startRunning();
    auto& controls = kit::Phone::shared().controls();

    controls.enterBackground();
    EXPECT_TRUE(graph.session->isInterrupted());
    run(graph, 0.2);
    // Samples from before the interruption took hold are discarded, so the next 0.2 s must add
    // none.
    delegate->clear();
    run(graph, 0.2);
    EXPECT_TRUE(delegate->from(*graph.backVideo).empty());
    controls.enterForeground();
    run(graph, 0.2);
    EXPECT_FALSE(delegate->from(*graph.backVideo).empty());

    // Another client taking the front camera and giving it back gives a second interrupted and
    // ended pair, this time with the in-use reason.
    controls.takeCamera(kit::CameraPosition::front);
    controls.returnCamera(kit::CameraPosition::front);
    // A runtime error is posted and also stops the session.
    controls.postRuntimeError(kit::RuntimeError::mediaServicesWereReset);
    EXPECT_FALSE(graph.session->isRunning());

    using S = kit::CaptureMultiCamSession;
    EXPECT_EQ(posted, (std::vector<std::string> { S::wasInterruptedNotification, S::interruptionEndedNotification, S::wasInterruptedNotification, S::interruptionEndedNotification, S::runtimeErrorNotification }));
    // Only the two interruption notices carry a reason, so there are two entries, in posting
    // order.
    EXPECT_EQ(reasons, (std::vector { int(kit::InterruptionReason::videoDeviceNotAvailableInBackground), int(kit::InterruptionReason::videoDeviceInUseByAnotherClient) }));
    EXPECT_EQ(errorCode, kit::RuntimeError::mediaServicesWereReset);
}

TEST_F(CaptureSessionTest, TheGraphTakesOnlyWhatFits)
{
    Graph graph;
    graph.build(delegate);
    auto& session = *graph.session;
    auto backDevice = kit::CaptureDevice::defaultDevice(MediaType::video);
    auto secondBackInput = kit::CaptureDeviceInput::create(backDevice).input;
    // The back camera already feeds an input in this session, so a second input for it is refused.
    EXPECT_FALSE(session.canAddInput(secondBackInput)); // the camera is in use already
    EXPECT_FALSE(session.canAddOutput(graph.backVideo));
    auto backPort = std::dynamic_pointer_cast<kit::CaptureDeviceInput>(session.inputs()[0])->ports()[0];
    // The back video output already has its connection, so a second one to it is refused.
    EXPECT_FALSE(session.canAddConnection(kit::CaptureConnection::create({ backPort }, graph.backVideo))); // one each
    auto strayOutput = std::make_shared<kit::VideoDataOutput>();
    EXPECT_FALSE(session.canAddConnection(kit::CaptureConnection::create({ backPort }, strayOutput))); // not in the session
    auto strayLayer = std::make_shared<kit::CaptureVideoPreviewLayer>();
    EXPECT_FALSE(session.canAddConnection(kit::CaptureConnection::create(backPort, strayLayer)));
    // Adding a connection anyway logs the refusal and leaves the graph at six connections.
    session.addConnection(kit::CaptureConnection::create(backPort, strayLayer));
    EXPECT_EQ(consoleLines().back(), "CaptureMultiCamSession: cannot add this connection");
    EXPECT_EQ(session.connections().size(), 6u);

    // An output added the ordinary way takes an implicit connection from an ordinary port.
    auto implicitAudio = std::make_shared<kit::AudioDataOutput>();
    // Plain addOutput makes its own connection, from a port with no camera position.
    session.addOutput(implicitAudio);
    ASSERT_NE(implicitAudio->connectionWithMediaType(MediaType::audio), nullptr);
    EXPECT_EQ(implicitAudio->connectionWithMediaType(MediaType::audio)->inputPorts()[0]->sourceDevicePosition(), CaptureDevicePosition::unspecified);

    // One camera only on a phone that cannot run two.
    auto single = capturetest::smallPhone();
    single.multiCamSupported = false;
    // The reset clears the granted camera access, so it is granted again as SetUp does.
    kit::Phone::shared().reset(single);
    allow(kit::PrivacyService::camera);
    EXPECT_FALSE(kit::CaptureMultiCamSession::isMultiCamSupported());
    auto lone = kit::CaptureMultiCamSession::create();
    auto back = kit::CaptureDeviceInput::create(kit::CaptureDevice::defaultDevice(MediaType::video)).input;
    auto front = kit::CaptureDeviceInput::create(kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, MediaType::video, CaptureDevicePosition::front)).input;
    ASSERT_TRUE(lone->canAddInput(back));
    lone->addInputWithNoConnections(back);
    // Once the back camera is in, a phone without multi-camera support refuses the front one.
    EXPECT_FALSE(lone->canAddInput(front));
}

TEST_F(CaptureSessionTest, RecommendedWriterSettingsSuitTheDeliveredFrames)
{
    Graph graph;
    auto fileType = kit::AssetWriter::FileType::quickTimeMovie;
    // Until the output is connected there are no recommended settings, although its pixel formats
    // are already listed.
    EXPECT_FALSE(graph.backVideo->recommendedVideoSettingsForAssetWriter(fileType));
    EXPECT_EQ(graph.backVideo->availableVideoPixelFormatTypes().size(), 3u);
    graph.build(delegate);
    auto back = graph.backVideo->recommendedVideoSettingsForAssetWriter(fileType);
    ASSERT_TRUE(back);
    EXPECT_EQ(back, graph.frontVideo->recommendedVideoSettingsForAssetWriter(fileType));
    // The recommended size follows the delivered portrait frames, 180 by 320 on the small phone.
    EXPECT_EQ(back->at(kit::SettingKey::videoWidth), kit::SettingValue(180));
    EXPECT_EQ(back->at(kit::SettingKey::videoHeight), kit::SettingValue(320));
    EXPECT_EQ(back->at(kit::SettingKey::videoCodec), kit::SettingValue(kit::VideoCodecType::h264));
    auto audio = graph.backAudio->recommendedAudioSettingsForAssetWriter(fileType);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio, graph.frontAudio->recommendedAudioSettingsForAssetWriter(fileType));
    EXPECT_EQ(audio->at(kit::SettingKey::sampleRate), kit::SettingValue(48000));

    // At full size the bit rate is the one the movie writer's benchmarks use.
    kit::Phone::shared().reset();
    allow(kit::PrivacyService::camera);
    allow(kit::PrivacyService::microphone);
    Graph full;
    full.build(delegate);
    auto settings = *full.backVideo->recommendedVideoSettingsForAssetWriter(fileType);
    EXPECT_EQ(settings.at(kit::SettingKey::videoWidth), kit::SettingValue(1080));
    auto& compression = *settings.at(kit::SettingKey::videoCompressionProperties).dictionary();
    EXPECT_EQ(compression.at(kit::SettingKey::averageBitRate), kit::SettingValue(int64_t(10'497'600)));
}

TEST_F(CaptureSessionTest, ACameraWithoutCompressedFormatsListsOnlyWhatItOffers)
{
    auto profile = capturetest::smallPhone();
    for (auto& camera : profile.cameras)
        camera.formats[0].pixelFormats = { kit::fourCharCode("420v"), kit::fourCharCode("420f") };
    kit::Phone::shared().reset(profile);
    allow(kit::PrivacyService::camera);
    allow(kit::PrivacyService::microphone);
    Graph graph;
    graph.build(delegate);
    EXPECT_EQ(graph.backVideo->availableVideoPixelFormatTypes(), (std::vector { kit::fourCharCode("420v"), kit::fourCharCode("420f") }));
    // BGRA is accepted and delivered although the camera lists only the two 420 formats.
    graph.backVideo->setVideoSettings({ { kit::VideoDataOutput::pixelFormatTypeKey, kit::PixelFormat::bgra } });
    EXPECT_EQ(graph.backVideo->deliveredPixelFormat(), kit::PixelFormat::bgra);
    graph.backVideo->setVideoSettings({ { kit::VideoDataOutput::pixelFormatTypeKey, kit::fourCharCode("420v") } });
    EXPECT_EQ(consoleLines().back(), "VideoDataOutput setVideoSettings: unsupported setting PixelFormatType");
}

TEST_F(CaptureSessionTest, ACameraRunsAtItsActiveFrameDuration)
{
    Graph graph;
    graph.build(delegate);
    auto back = kit::CaptureDevice::defaultDevice(MediaType::video);
    ASSERT_TRUE(back->lockForConfiguration());
    // 1/60 s is shorter than the format allows, so it is refused; 1/15 s is accepted.
    EXPECT_FALSE(back->setActiveVideoMinFrameDuration(kit::MediaTime::make(1, 60))); // faster than the format
    EXPECT_TRUE(back->setActiveVideoMinFrameDuration(kit::MediaTime::make(1, 15)));
    back->unlockForConfiguration();
    graph.session->startRunning();
    run(graph, 1.0);
    // At 1/15 s one second gives frames at 0, 1/15, ..., 15/15, so 16; the front camera keeps its
    // 31.
    EXPECT_EQ(delegate->from(*graph.backVideo).size(), 16u); // at 0, 1/15, ..., 15/15 seconds
    EXPECT_EQ(delegate->from(*graph.frontVideo).size(), 31u);
}

namespace {

// The back camera played by the test as a live device; the front one stays the synthetic sensor.
class LiveCameraSessionTest : public CaptureSessionTest {
protected:
    void SetUp() override
    {
        CaptureSessionTest::SetUp();
        // The lambda copies the shared Control, so every scripted back camera and the test drive
        // the same state.
        kit::CaptureDevice::setVideoSourceFactory([control = camera](const kit::CaptureDevice& device) -> std::unique_ptr<kit::VideoSource> {
            if (device.position() == CaptureDevicePosition::back)
                return std::make_unique<capturetest::ScriptedLiveCamera>(control);
            return kit::SyntheticCameraSource::makeFront();
        });
    }
    // Clearing the factory gives later tests the default sources again.
    void TearDown() override { kit::CaptureDevice::setVideoSourceFactory(nullptr); }

    // Pushes one frame, lets it through, and steps a frame's time.
    void pushAndRun(Graph& graph, uint8_t level)
    {
        ASSERT_TRUE(camera->push(level));
        run(graph, 1.0 / 30);
    }

    // Reads the first byte of the frame's pixel data, taken here as its blue level, with the
    // buffer locked read-only around the read.
    static int blue(const kit::SampleBuffer& sample)
    {
        auto& buffer = *sample.imageBuffer();
        buffer.lockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
        int value = buffer.baseAddress()[0];
        buffer.unlockBaseAddress(kit::PixelBuffer::LockFlags::readOnly);
        return value;
    }

    // Counts console lines containing the text anywhere, so a message logged twice counts 2.
    int linesContaining(const std::string& text) const
    {
        auto lines = consoleLines();
        return int(std::count_if(lines.begin(), lines.end(), [&](auto& line) { return line.find(text) != std::string::npos; }));
    }

    std::shared_ptr<capturetest::ScriptedLiveCamera::Control> camera = std::make_shared<capturetest::ScriptedLiveCamera::Control>();
};

}

TEST_F(LiveCameraSessionTest, FramesArriveWhenTheDevicePushesThemOnTheKitClock)
{
    Graph graph;
    graph.build(delegate);
    graph.session->startRunning();
    // Zero steps still waits for the engine and queue, so startup settles before the clock is
    // read.
    run(graph, 0);
    auto started = clock().now();
    for (int i = 0; i < 10; ++i)
        pushAndRun(graph, 200);

    auto back = delegate->from(*graph.backVideo);
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back[0]->imageBuffer()->width(), 180); // turned to portrait by the connection
    EXPECT_EQ(blue(*back[0]), 200);
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_GT(back[i]->presentationTimeStamp(), back[i - 1]->presentationTimeStamp());
    // Captured just now in real time, so on the manual clock about where it stood.
    EXPECT_NEAR(back[0]->presentationTimeStamp().seconds(), kit::Clock::toSeconds(started.time_since_epoch()), 0.5);
    // The synthetic front camera gives a frame at time 0 and one per step, so ten steps make 11.
    EXPECT_EQ(delegate->from(*graph.frontVideo).size(), 11u); // the synthetic camera keeps its own pace
    // The back preview shows the very buffer of the newest delivered frame.
    EXPECT_EQ(graph.backLayer->currentFrame(), back.back()->imageBuffer());
}

TEST_F(LiveCameraSessionTest, ASilentCameraIsStoodInForDimmedThenReopenedAndComesBack)
{
    Graph graph;
    graph.build(delegate);
    graph.session->startRunning();
    run(graph, 0);
    pushAndRun(graph, 200);
    delegate->clear();

    // Half a second of silence: nothing; then its last picture, dimmed, at the frame rate.
    run(graph, 0.4);
    EXPECT_TRUE(delegate->from(*graph.backVideo).empty());
    run(graph, 0.5);
    auto stoodIn = delegate->from(*graph.backVideo);
    ASSERT_GE(stoodIn.size(), 12u);
    EXPECT_LE(stoodIn.size(), 16u);
    for (size_t i = 1; i < stoodIn.size(); ++i)
        EXPECT_NEAR((stoodIn[i]->presentationTimeStamp() - stoodIn[i - 1]->presentationTimeStamp()).seconds(), 1.0 / 30, 1e-3);
    EXPECT_EQ(blue(*stoodIn.back()), 80);
    EXPECT_EQ(linesContaining("Capture: camera Scripted stopped delivering; showing its last picture dimmed"), 1);

    // Unplugged: after two seconds it is closed, and tried again every second with one line.
    camera->setPlugged(false);
    // 3.2 s covers the two seconds before the camera is closed and at least one retry a second
    // after that.
    run(graph, 3.2);
    EXPECT_EQ(linesContaining("Capture: camera Scripted is silent; reopening it"), 1);
    EXPECT_EQ(linesContaining("cannot be opened: no such device; trying again every second"), 1);
    EXPECT_GE(camera->startCount(), 3);
    // The dimmed-picture message is still logged only once across all this.
    EXPECT_EQ(linesContaining("stopped delivering"), 1);

    // Plugged back in: found on the next try, and its frames are live again.
    camera->setPlugged(true);
    // 1.1 s lets the next once-a-second retry find the camera plugged in.
    run(graph, 1.1);
    delegate->clear();
    // A freshly pushed level of 120, unlike the dimmed 80, shows the live frames have returned.
    pushAndRun(graph, 120);
    EXPECT_EQ(linesContaining("Capture: camera Scripted is back"), 1);
    auto back = delegate->from(*graph.backVideo);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(blue(*back.back()), 120);
    // The front camera never stopped.
    EXPECT_GT(delegate->from(*graph.frontVideo).size(), 0u);
}

TEST_F(LiveCameraSessionTest, ACameraThatCannotOpenIsNamedOnceAndTriedAgain)
{
    camera->setPlugged(false);
    Graph graph;
    graph.build(delegate);
    graph.session->startRunning();
    // In 2.5 s the camera is tried at least twice, yet the failure is named in exactly one line.
    run(graph, 2.5);
    EXPECT_EQ(linesContaining("Capture: camera Scripted cannot be opened: no such device"), 1);
    EXPECT_GE(camera->startCount(), 2);
    EXPECT_TRUE(delegate->from(*graph.backVideo).empty());
    EXPECT_FALSE(delegate->from(*graph.frontVideo).empty());
}
