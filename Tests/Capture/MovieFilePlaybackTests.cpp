#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Capture/MovieFileCameras.hpp"
#include "Kit/Capture/MovieFilePlayback.hpp"
#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Capture/SyntheticCameraSource.hpp"
#include "Kit/Capture/VideoDataOutput.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/Capture/CaptureTestSupport.hpp"
#include "Tests/Capture/SourceMovieWriting.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include <unistd.h>

namespace {

using kit::CaptureDevicePosition;
using kit::SyntheticCameraSource;
using kit::testing::SyntheticPicture;

// The sensors' size in the small phone, and a clip of that shape: 45 frames (1.5 s at 30 fps) of
// the back camera's pattern, each showing its own number.
constexpr int sensorWidth = 320, sensorHeight = 180, clipFrames = 45;

// The frame number a picture shows; nothing when it cannot be read.
std::optional<int> shownFrame(kit::PixelBuffer& frame)
{
    auto reading = SyntheticPicture(frame).read();
    if (!reading || reading->identity != SyntheticCameraSource::backIdentity)
        return std::nullopt;
    return reading->counter;
}

// Lets the decoder thread through one picture at a time, as a decoder too slow for the clock.
class DecoderGate {
public:
    // The hook to install: blocks the decoder until a picture is allowed.
    std::function<void()> hook()
    {
        return [this] {
            std::unique_lock lock(m_mutex);
            m_waiting = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_allowed > 0; });
            --m_allowed;
            m_waiting = false;
        };
    }
    void allow(int pictures)
    {
        std::lock_guard lock(m_mutex);
        m_allowed += pictures;
        m_changed.notify_all();
    }
    // Until the decoder waits at the gate again: every picture let through is kept by then.
    bool waitUntilBlocked()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_waiting && m_allowed == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed { 0 };    // guarded by m_mutex: set by the test, used by the decoder thread
    bool m_waiting { false }; // guarded by m_mutex: the decoder is at the gate
};

class MovieFilePlaybackTest : public kit::testing::KitTest {
protected:
    static void SetUpTestSuite()
    {
        clipPath = std::filesystem::temp_directory_path() / ("duvik-movie-playback-" + std::to_string(getpid()) + ".mov");
        auto camera = SyntheticCameraSource::makeBack();
        ASSERT_TRUE(camera->configure(sensorWidth, sensorHeight, kit::PixelFormat::bgra));
        ASSERT_TRUE(kit::testing::writeMovie(clipPath, sensorWidth, sensorHeight, clipFrames, [&](int index) { return camera->makeFrame(index); }));
    }

    static void TearDownTestSuite() { std::filesystem::remove(clipPath); }

    void TearDown() override { kit::CaptureDevice::setVideoSourceFactory(nullptr); }

    static inline std::filesystem::path clipPath;
};

// Both cameras of a running session, each to a data output turned to portrait as the app turns them.
struct TwoCameras {
    std::shared_ptr<kit::CaptureMultiCamSession> session = kit::CaptureMultiCamSession::create();
    std::shared_ptr<kit::VideoDataOutput> back = std::make_shared<kit::VideoDataOutput>();
    std::shared_ptr<kit::VideoDataOutput> front = std::make_shared<kit::VideoDataOutput>();
    std::shared_ptr<kit::DispatchQueue> queue = kit::DispatchQueue::create("data output queue");
    std::shared_ptr<capturetest::RecordingDelegate> delegate = std::make_shared<capturetest::RecordingDelegate>();

    void build()
    {
        session->beginConfiguration();
        for (auto [position, output] : { std::pair { CaptureDevicePosition::back, back }, std::pair { CaptureDevicePosition::front, front } }) {
            auto device = kit::CaptureDevice::defaultDevice(kit::CaptureDeviceType::builtInWideAngleCamera, kit::MediaType::video, position);
            auto input = kit::CaptureDeviceInput::create(device).input;
            session->addInputWithNoConnections(input);
            session->addOutputWithNoConnections(output);
            auto connection = kit::CaptureConnection::create(input->portsWithMediaType(kit::MediaType::video, device->deviceType(), position), output);
            connection->setVideoOrientation(kit::CaptureVideoOrientation::portrait);
            session->addConnection(connection);
            output->setSampleBufferDelegate(delegate, queue);
        }
        session->commitConfiguration();
    }
};

}

// Each camera shows the picture of its frame's time, looping at the end of the file, from one
// decoding of it: what one camera shows the other reads from the same playback.
TEST_F(MovieFilePlaybackTest, BothCamerasShowOneDecodingOfTheMovie)
{
    kit::Phone::shared().reset(capturetest::smallPhone(sensorWidth, sensorHeight));
    kit::Phone::shared().controls().setPermission(kit::PrivacyService::camera, kit::AuthorizationStatus::authorized);
    auto cameras = kit::MovieFileCameras::create(clipPath);
    kit::CaptureDevice::setVideoSourceFactory([cameras](const kit::CaptureDevice& camera) { return cameras->makeSource(camera); });
    auto graph = std::make_unique<TwoCameras>();
    graph->build();
    graph->session->startRunning();
    constexpr int frames = 50; // past the clip's end
    for (int step = 0; step < frames; ++step) {
        ASSERT_TRUE(graph->session->waitUntilIdle());
        ASSERT_TRUE(waitForQueue(*graph->queue));
        if (step + 1 < frames)
            advanceSeconds(1.0 / 30);
    }
    std::string error;
    auto playback = cameras->playback(error);
    ASSERT_TRUE(playback);
    EXPECT_EQ(cameras->playbacksOpened(), 1);
    EXPECT_LE(playback->picturesDecoded(), frames + playback->picturesAhead() + 1) << "two decodings would be twice as many";
    EXPECT_EQ(playback->picturesMissed(), 0);

    for (auto& output : { graph->back, graph->front }) {
        auto delivered = graph->delegate->from(*output);
        ASSERT_EQ(delivered.size(), size_t(frames));
        auto start = delivered.front()->presentationTimeStamp();
        for (auto& sample : delivered) {
            int frame = int(std::lround((sample->presentationTimeStamp() - start).seconds() * 30));
            EXPECT_EQ(shownFrame(*sample->imageBuffer()), frame % clipFrames) << "frame " << frame;
        }
    }
    graph->session->stopRunning();
    playback.reset();
    graph.reset(); // the sources go with the session, and the decoder thread with them
    EXPECT_TRUE(consoleLines().empty());
}

// On the real clock a camera never waits for the decoder: a picture not decoded in time is a
// frame not made (which the engine reports dropped), counted and said once at the end. A decoder
// that fell behind skips ahead to a key frame past the clock rather than decode late pictures.
TEST_F(MovieFilePlaybackTest, ASlowDecoderCostsCountedFramesNotTheCaptureThread)
{
    kit::Clock::setCurrent(kit::Clock::steady());
    DecoderGate gate;
    auto cameras = kit::MovieFileCameras::create(clipPath);
    auto back = std::make_unique<kit::MovieFileVideoSource>(cameras, 30);
    auto front = std::make_unique<kit::MovieFileVideoSource>(cameras, 30);
    ASSERT_TRUE(back->configure(sensorWidth, sensorHeight, kit::PixelFormat::bgra));
    ASSERT_TRUE(front->configure(sensorWidth, sensorHeight, kit::PixelFormat::bgra));
    std::string error;
    auto playback = cameras->playback(error);
    ASSERT_TRUE(playback);
    playback->setBeforeDecode(gate.hook());
    ASSERT_TRUE(back->makeFrame(0)); // the decoder goes on ahead of it, to the gate
    ASSERT_TRUE(gate.waitUntilBlocked());
    auto decodedBefore = playback->picturesDecoded(); // the first, and what it decoded ahead meanwhile
    ASSERT_GE(decodedBefore, 1);
    ASSERT_LE(decodedBefore, playback->picturesAhead() + 1);

    int missing = 0;
    // The frames asked, for both cameras; the frame numbers they showed.
    auto ask = [&](int first, int end) {
        std::vector<int> shown;
        for (int index = first; index < end; ++index) {
            for (auto* source : { back.get(), front.get() }) {
                if (auto frame = source->makeFrame(index)) {
                    EXPECT_EQ(shownFrame(*frame), index);
                    shown.push_back(index);
                } else {
                    ++missing;
                }
            }
        }
        return shown;
    };
    // The decoder is stuck: the frames it has are shown, the others are not made.
    const int stuckFrames = playback->picturesAhead() + 8;
    auto shown = ask(0, stuckFrames);
    EXPECT_EQ(shown.size(), size_t(2 * decodedBefore));
    EXPECT_EQ(playback->picturesMissed(), missing);

    // Let through, its next picture is too late: it skips to a later key frame and decodes on
    // from there, so the frames until then are lost and the ones from it on are shown.
    gate.allow(4); // the late picture, then three from the key frame, short of picturesAhead
    ASSERT_TRUE(gate.waitUntilBlocked());
    EXPECT_EQ(playback->catchUps(), 1);
    shown = ask(stuckFrames, clipFrames);
    ASSERT_EQ(shown.size(), 6u);
    int keyFrame = shown.front();
    EXPECT_GT(keyFrame, stuckFrames);
    EXPECT_EQ(shown, (std::vector<int> { keyFrame, keyFrame, keyFrame + 1, keyFrame + 1, keyFrame + 2, keyFrame + 2 }));
    EXPECT_EQ(playback->picturesMissed(), missing);

    gate.allow(1000);
    playback.reset();
    back.reset();
    front.reset();
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Movie file " + clipPath.string() + ": " + std::to_string(missing) + " camera frames dropped; it could not be decoded in time" });
}

// Asked out of turn (a jump back, a jump far ahead, a new pass), a playback moves its decoder
// there; a session that starts again after its sources went opens the file again.
TEST_F(MovieFilePlaybackTest, ATimeOutOfTurnMovesTheDecoder)
{
    auto cameras = kit::MovieFileCameras::create(clipPath);
    auto source = std::make_unique<kit::MovieFileVideoSource>(cameras, 30);
    ASSERT_TRUE(source->configure(sensorWidth, sensorHeight, kit::PixelFormat::bgra));
    struct Step {
        int64_t index;
        int shown;
    } steps[] = { { 0, 0 }, { 40, 40 }, { 3, 3 }, { 44, 44 }, { 45, 0 }, { 46, 1 }, { 1000, 10 }, { 999, 9 }, { 20, 20 } };
    for (auto step : steps) {
        auto frame = source->makeFrame(step.index);
        ASSERT_TRUE(frame) << step.index;
        EXPECT_EQ(shownFrame(*frame), step.shown) << "frame " << step.index;
    }
    source.reset();
    EXPECT_EQ(cameras->playbacksOpened(), 1);
    auto again = std::make_unique<kit::MovieFileVideoSource>(cameras, 30);
    ASSERT_TRUE(again->configure(sensorWidth, sensorHeight, kit::PixelFormat::bgra));
    EXPECT_EQ(cameras->playbacksOpened(), 2);
    auto frame = again->makeFrame(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(shownFrame(*frame), 0);
    EXPECT_TRUE(consoleLines().empty());
}

