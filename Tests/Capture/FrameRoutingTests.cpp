/*
 * Drives the capture screen's controller by handing sample buffers straight to its four data
 * outputs and draining its data output queue. The tests then check which camera buffer becomes the
 * held PiP frame, what is composed or printed, the photo and thumbnail taken from a composed
 * frame, and what a finished recording decodes to. Each camera sends one solid colour, so the PiP
 * window and the area around it show which camera filled them. The microphones send tones of
 * different pitch, so the recorded sound shows which port was kept.
 */
#include "Classes/Capture/DocumentManager.hpp"
#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Compute/ComputeDevice.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/OutputSettings.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

namespace {

using kit::CaptureDevicePosition;
using kit::testing::bt709;
using kit::testing::YCbCr;

constexpr int frameWidth = 160, frameHeight = 288;
// The PiP window: x 80..120, y 72..144 in pixels.
constexpr kit::Rect pipRect { { 0.5, 0.25 }, { 0.25, 0.25 } };
// (100, 108) lies inside the window x 80..120, y 72..144, and (20, 20) lies outside it, so one
// pixel from each region tells which camera filled it.
constexpr int insideX = 100, insideY = 108, outsideX = 20, outsideY = 20;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour backColour { 220, 40, 40 }, frontColour { 40, 200, 60 };

// A solid BGRA frame of one colour, stamped index/30 s, so consecutive indices are consecutive 30
// fps frame times: index 6 presents at 0.2 s.
std::shared_ptr<kit::SampleBuffer> cameraFrame(Colour colour, int index)
{
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, frameWidth, frameHeight);
    buffer->lockBaseAddress();
    for (int y = 0; y < frameHeight; ++y) {
        auto* row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
        for (int x = 0; x < frameWidth; ++x) {
            row[4 * x] = colour.b;
            row[4 * x + 1] = colour.g;
            row[4 * x + 2] = colour.r;
            row[4 * x + 3] = 255;
        }
    }
    buffer->unlockBaseAddress();
    kit::SampleTimingInfo timing;
    timing.presentationTimeStamp = kit::MediaTime::make(index, 30);
    return kit::SampleBuffer::createForImageBuffer(buffer, true, kit::FormatDescription::createForImageBuffer(*buffer), timing).sampleBuffer;
}

// A thirtieth of a second of a microphone port's tone, continuing the phase of the chunk before.
std::shared_ptr<kit::SampleBuffer> toneChunk(double frequency, int index)
{
    constexpr int samplesPerChunk = 1600;
    std::vector<int16_t> samples(samplesPerChunk);
    for (int i = 0; i < samplesPerChunk; ++i) {
        // Time counts from the start of chunk 0, so chunk 2 begins at sample 3200, which is 1/15
        // s, and the sine carries on without a jump.
        double t = double(index * samplesPerChunk + i) / 48000;
        samples[size_t(i)] = int16_t(8000 * std::sin(2 * std::numbers::pi * frequency * t));
    }
    // The timestamp is in samples at 48 kHz, the same counter used for the phase above.
    return kit::SampleBuffer::createForAudio(kit::FormatDescription::createAudio(48000, 1), std::move(samples), kit::MediaTime::make(int64_t(index) * samplesPerChunk, 48000)).sampleBuffer;
}

kit::OutputSettings videoSettings()
{
    // H.264 at the camera frame size, so composed frames are written without scaling.
    return { { kit::SettingKey::videoCodec, kit::VideoCodecType::h264 }, { kit::SettingKey::videoWidth, frameWidth }, { kit::SettingKey::videoHeight, frameHeight } };
}

kit::OutputSettings audioSettings()
{
    return { { kit::SettingKey::formatID, kit::AudioFormatID::mpeg4AAC }, { kit::SettingKey::sampleRate, 48000 }, { kit::SettingKey::numberOfChannels, 1 } };
}

// The screen's controller with the photo library left out: it notes each photo and the thread
// that got it.
class PhotoSpyController : public CaptureCamViewController {
public:
    void savePhoto(const std::shared_ptr<const kit::Image>& image) override
    {
        photos.push_back(image);
        // Once any photo arrives off the main thread, the flag stays false.
        photosOnMainThread = photosOnMainThread && kit::RunLoop::isMainThread();
    }

    std::vector<std::shared_ptr<const kit::Image>> photos;
    bool photosOnMainThread = true;
};

class FrameRoutingTest : public kit::testing::KitTest {
protected:
    void SetUp() override
    {
        makeController();
    }

    // Compute availability is a static setting, so it is restored for the tests that follow.
    void TearDown() override { kit::ComputeDevice::setSystemDefaultAvailable(true); }

    // Replaces the controller and points all four outputs at it on its own data output queue.
    // Tests that loop over cases call this again so no held buffer, recorder or flag carries over.
    void makeController()
    {
        controller = std::make_shared<PhotoSpyController>();
        auto queue = controller->dataOutputQueue();
        for (kit::CaptureDataOutput* output : outputs())
            output->setSampleBufferDelegate(controller, queue);
    }

    std::vector<kit::CaptureDataOutput*> outputs() const
    {
        return { controller->backCameraVideoDataOutput().get(), controller->frontCameraVideoDataOutput().get(),
            controller->backMicrophoneAudioDataOutput().get(), controller->frontMicrophoneAudioDataOutput().get() };
    }

    kit::VideoDataOutput& camera(CaptureDevicePosition position) const
    {
        return position == CaptureDevicePosition::back ? *controller->backCameraVideoDataOutput() : *controller->frontCameraVideoDataOutput();
    }

    kit::AudioDataOutput& microphone(CaptureDevicePosition position) const
    {
        return position == CaptureDevicePosition::back ? *controller->backMicrophoneAudioDataOutput() : *controller->frontMicrophoneAudioDataOutput();
    }

    // Calls the output as a capture session would, with no connection.
    static void deliver(kit::CaptureDataOutput& output, std::shared_ptr<kit::SampleBuffer> buffer) { output.deliver(std::move(buffer), nullptr); }

    // One tick of both cameras: the PiP camera's frame first, then the full-screen one's.
    void deliverBothCameras(int index)
    {
        // PiP first, so the full-screen frame that follows finds this tick's PiP frame already
        // held.
        bool backIsPiP = controller->pipDevicePosition() == CaptureDevicePosition::back;
        deliver(camera(backIsPiP ? CaptureDevicePosition::back : CaptureDevicePosition::front), cameraFrame(backIsPiP ? backColour : frontColour, index));
        deliver(camera(backIsPiP ? CaptureDevicePosition::front : CaptureDevicePosition::back), cameraFrame(backIsPiP ? frontColour : backColour, index));
    }

    // Runs what was delivered through routing and, while recording, lets the writer take it all,
    // as it would between two camera frames: these tests deliver far faster than a camera.
    void drain()
    {
        ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
        if (auto recorder = controller->movieRecorder()) {
            // The 30 s limit makes a stalled writer fail the test instead of hanging it.
            ASSERT_TRUE(recorder->waitUntilWritten(std::chrono::seconds(30)));
        }
    }

    void tick(int index)
    {
        deliverBothCameras(index);
        drain();
    }

    std::shared_ptr<kit::SampleBuffer> heldPiPBuffer()
    {
        std::shared_ptr<kit::SampleBuffer> held;
        // Read on the data output queue, where routing updates the held buffer, so the read cannot
        // race it.
        controller->dataOutputQueue()->sync([&] { held = controller->currentPiPSampleBuffer(); });
        return held;
    }

    std::shared_ptr<MovieRecorder> startRecording()
    {
        auto recorder = std::make_shared<MovieRecorder>(audioSettings(), videoSettings(), kit::AffineTransform::identity());
        recorder->beginRecording();
        // Begun before the controller sees it, so the next composed frame can start the movie's
        // timeline.
        controller->setMovieRecorder(recorder);
        return recorder;
    }

    kit::testing::ProbedMovie finishRecording(MovieRecorder& recorder)
    {
        // Every delivered buffer must be appended before finishing, or the movie's tail would be
        // missing.
        drain();
        std::promise<kit::URL> done;
        auto future = done.get_future();
        // The handler may run on another thread; the promise carries the URL back, and the 60 s
        // wait reports a failure if it is never called.
        recorder.finishRecording([&done](const kit::URL& url) { done.set_value(url); });
        EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        auto movie = kit::testing::probeMovie(future.get().path(), nullptr, true);
        EXPECT_TRUE(movie);
        return movie.value_or(kit::testing::ProbedMovie {});
    }

    // Counts whole-line matches only; a line that merely contains the text does not count.
    size_t linesSaying(const std::string& text) const
    {
        auto lines = consoleLines();
        return size_t(std::count(lines.begin(), lines.end(), text));
    }

    std::shared_ptr<PhotoSpyController> controller;
};

// Expected luma and chroma of a camera colour under BT.709, to compare with decoded movie pixels.
YCbCr bt709(Colour colour) { return bt709(colour.r, colour.g, colour.b); }

// Which camera a decoded or snapshot pixel shows.
constexpr int tolerance = 16;

// Decoded pixels are compared in YCbCr within 16, since encoding shifts colours; the bitmap
// overload below compares composed pixels directly and allows only 2 per channel.
bool looksLike(YCbCr sample, Colour colour) { return kit::testing::distance(sample, bt709(colour)) <= tolerance; }

bool looksLike(const kit::Bitmap& bitmap, int x, int y, Colour colour)
{
    auto pixel = bitmap.pixel(x, y);
    return std::abs(pixel.r - colour.r) <= 2 && std::abs(pixel.g - colour.g) <= 2 && std::abs(pixel.b - colour.b) <= 2;
}

}

TEST_F(FrameRoutingTest, EachCameraBufferGetsTheRoleTheTableGivesIt)
{
    // Without a compute device every composition fails, which prints a line per full-screen frame.
    kit::ComputeDevice::setSystemDefaultAvailable(false);
    // PiP frames replace the held buffer, full-screen frames are composed with it, and frames with
    // no PiP position are dropped.
    enum class Role { pip, fullScreen, dropped };
    struct Case {
        CaptureDevicePosition pipPosition;
        CaptureDevicePosition deliveringCamera;
        Role role;
    } cases[] = {
        { CaptureDevicePosition::back, CaptureDevicePosition::back, Role::pip },
        { CaptureDevicePosition::back, CaptureDevicePosition::front, Role::fullScreen },
        { CaptureDevicePosition::front, CaptureDevicePosition::back, Role::fullScreen },
        { CaptureDevicePosition::front, CaptureDevicePosition::front, Role::pip },
        { CaptureDevicePosition::unspecified, CaptureDevicePosition::back, Role::dropped },
        { CaptureDevicePosition::unspecified, CaptureDevicePosition::front, Role::dropped },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "PiP " << int(c.pipPosition) << ", from camera " << int(c.deliveringCamera));
        makeController();
        // Lines printed while building the controller are cleared, so only routing's lines are
        // counted.
        console().clear();
        // A different held buffer, so the check after routing tells whether the delivered frame
        // replaced it.
        auto held = cameraFrame(frontColour, 0);
        controller->dataOutputQueue()->sync([&] { controller->setCurrentPiPSampleBuffer(held); });
        controller->setPipDevicePosition(c.pipPosition);
        auto frame = cameraFrame(backColour, 1);
        deliver(camera(c.deliveringCamera), frame);
        drain();
        EXPECT_EQ(heldPiPBuffer(), c.role == Role::pip ? frame : held);
        // With no compute device, composing fails and prints one line, so the count shows a frame
        // took the full-screen path; PiP and dropped frames print nothing.
        EXPECT_EQ(linesSaying("Unable to combine video"), c.role == Role::fullScreen ? 1u : 0u);
    }
}

TEST_F(FrameRoutingTest, EveryFrameThatCannotBeComposedIsReportedAndRoutingGoesOn)
{
    kit::ComputeDevice::setSystemDefaultAvailable(false);
    makeController();
    // Three ticks queued without draining: each full-screen frame must fail on its own without
    // stopping the ones after it.
    for (int i = 0; i < 3; ++i)
        deliverBothCameras(i);
    drain();
    EXPECT_EQ(linesSaying("Unable to combine video"), 3u);
    // PiP frames are still held despite the failed compositions.
    EXPECT_NE(heldPiPBuffer(), nullptr);
}

TEST_F(FrameRoutingTest, OnlyThePortFacingLikeThePiPCameraIsHeard)
{
    constexpr double backTone = 440, frontTone = 1500;
    for (auto pipPosition : { CaptureDevicePosition::back, CaptureDevicePosition::front }) {
        SCOPED_TRACE(testing::Message() << "PiP " << int(pipPosition));
        makeController();
        controller->setPipDevicePosition(pipPosition);
        auto recorder = startRecording();
        for (int i = 0; i < 30; ++i) {
            // Both ports send every chunk; the pitch of the recorded sound shows which one was
            // kept.
            deliver(microphone(CaptureDevicePosition::back), toneChunk(backTone, i));
            deliver(microphone(CaptureDevicePosition::front), toneChunk(frontTone, i));
            tick(i);
        }
        auto movie = finishRecording(*recorder);
        ASSERT_NE(movie.audio(), nullptr);
        double heard = pipPosition == CaptureDevicePosition::back ? backTone : frontTone;
        // Within 10%: 440 ± 44 Hz for the back port, 1500 ± 150 Hz for the front.
        EXPECT_NEAR(movie.audio()->audioFrequency, heard, heard * 0.1);
    }
}

TEST_F(FrameRoutingTest, NothingIsComposedOrRecordedUntilThePiPCameraDelivers)
{
    auto recorder = startRecording();
    // Only the back camera delivers; with the front camera as the PiP one, as in the swap test's
    // first frames, there is nothing to compose with.
    for (int i = 0; i < 3; ++i)
        deliver(camera(CaptureDevicePosition::back), cameraFrame(backColour, i));
    drain();
    // Read on the data output queue, where the mixer is used.
    controller->dataOutputQueue()->sync([&] { EXPECT_FALSE(controller->videoMixer().isPrepared()); });
    for (int i = 3; i < 10; ++i)
        tick(i);
    auto movie = finishRecording(*recorder);
    ASSERT_NE(movie.video(), nullptr);
    // Seven composed frames; the first started the movie's timeline and is not in it.
    EXPECT_EQ(movie.video()->decodedFrames, 6);
}

TEST_F(FrameRoutingTest, WithRenderingDisabledFramesStopButSoundGoesOn)
{
    auto recorder = startRecording();
    for (int i = 0; i < 4; ++i)
        tick(i);
    auto held = heldPiPBuffer();
    // Set on the data output queue, where routing reads it.
    controller->dataOutputQueue()->sync([&] { controller->setRenderingEnabled(false); });
    for (int i = 4; i < 30; ++i) {
        deliver(microphone(CaptureDevicePosition::front), toneChunk(1000, i));
        tick(i);
    }
    // PiP frames no longer replace the held buffer.
    EXPECT_EQ(heldPiPBuffer(), held);
    auto movie = finishRecording(*recorder);
    ASSERT_NE(movie.video(), nullptr);
    ASSERT_NE(movie.audio(), nullptr);
    // Four composed ticks, the first of which started the timeline, leave three frames.
    EXPECT_EQ(movie.video()->decodedFrames, 3);
    // Chunks 4 to 29 span 26/30 ≈ 0.87 s, so more than 0.7 s of sound shows audio kept being
    // written after frames stopped.
    EXPECT_GT(movie.audio()->endSeconds - movie.audio()->startSeconds, 0.7);
}

TEST_F(FrameRoutingTest, OneFrameServesTheThumbnailThenThePhotoThenTheMovie)
{
    controller->setNormalizedPipFrame(pipRect);
    // Held landscape left, which the photo and the thumbnail carry as left orientation.
    controller->setDeviceOrientation(kit::DeviceOrientation::landscapeLeft);
    controller->setWantVideoFrame(true);
    controller->setWantPhotoFrame(true);
    auto recorder = startRecording();
    // One tick must serve both requests from the same composed frame.
    tick(0);

    auto lines = consoleLines();
    auto thumbnailLine = std::find(lines.begin(), lines.end(), "\nVIDEO FRAME\n");
    auto photoLine = std::find(lines.begin(), lines.end(), "\nPHOTOOOO\n");
    ASSERT_NE(thumbnailLine, lines.end());
    ASSERT_NE(photoLine, lines.end());
    // The thumbnail is taken before the photo.
    EXPECT_LT(thumbnailLine, photoLine);
    // Both requests are cleared once served, so later frames raise nothing more.
    EXPECT_FALSE(controller->wantVideoFrame());
    EXPECT_FALSE(controller->wantPhotoFrame());

    // The photo reaches the main thread; it is the composed picture, turned as the device was held.
    ASSERT_EQ(controller->photos.size(), 1u);
    EXPECT_TRUE(controller->photosOnMainThread);
    auto& photo = *controller->photos[0];
    EXPECT_EQ(photo.orientation(), kit::ImageOrientation::left);
    // The front camera, as PiP, fills the window, and the back camera fills the rest.
    EXPECT_TRUE(looksLike(*photo.bitmap(), insideX, insideY, frontColour));
    EXPECT_TRUE(looksLike(*photo.bitmap(), outsideX, outsideY, backColour));

    // The thumbnail is a JPEG whose EXIF orientation says the picture was taken held left.
    auto thumbnail = kit::ImageCoder::readFile(DocumentManager::thumbnailPath());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->orientation(), kit::ImageOrientation::left);
    // Stored at the full frame size, 160 × 288; the square crop is made only when the thumbnail is
    // loaded.
    EXPECT_EQ(thumbnail->pixelSize(), (kit::Size { frameWidth, frameHeight }));

    // The next frames raise nothing more.
    for (int i = 1; i < 4; ++i)
        tick(i);
    EXPECT_EQ(controller->photos.size(), 1u);
    EXPECT_EQ(linesSaying("\nPHOTOOOO\n"), 1u);
    // Four ticks, the first starting the timeline, leave three decoded frames.
    EXPECT_EQ(finishRecording(*recorder).video()->decodedFrames, 3);
}

TEST_F(FrameRoutingTest, AGrabRequestedWhileIdleWaitsForARecording)
{
    controller->setWantPhotoFrame(true);
    for (int i = 0; i < 3; ++i)
        deliverBothCameras(i);
    drain();
    // With no recorder, the request stays pending rather than being served or dropped.
    EXPECT_TRUE(controller->photos.empty());
    EXPECT_TRUE(controller->wantPhotoFrame());

    auto recorder = startRecording();
    tick(3);
    // The first tick after recording starts serves the pending request.
    EXPECT_EQ(controller->photos.size(), 1u);
    EXPECT_EQ(controller->photos[0]->orientation(), kit::ImageOrientation::up);
    tick(4); // the first frame only started the movie: one more, so that it has a frame
    finishRecording(*recorder);
}

TEST_F(FrameRoutingTest, AWrappedFrameNeedsAFormatThatDescribesIt)
{
    auto frame = cameraFrame(backColour, 0);
    // A second frame's format describes an image buffer of the same size and pixel format, so it
    // can wrap this frame.
    auto otherFormat = cameraFrame(backColour, 0);
    // An audio format cannot describe an image buffer, so the wrap is refused.
    auto wrongFormat = kit::FormatDescription::createAudio(48000, 1);
    auto time = kit::MediaTime::make(7, 30);
    std::shared_ptr<kit::SampleBuffer> wrapped, refused;
    controller->dataOutputQueue()->sync([&] {
        wrapped = controller->wrapComposedFrame(frame->imageBuffer(), otherFormat->formatDescription(), time);
        refused = controller->wrapComposedFrame(frame->imageBuffer(), wrongFormat, time);
    });
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->presentationTimeStamp(), time);
    // Only the presentation time is set; duration and decode time stay invalid.
    EXPECT_FALSE(wrapped->duration().isValid());
    EXPECT_FALSE(wrapped->decodeTimeStamp().isValid());
    EXPECT_EQ(refused, nullptr);
    // Only the refused wrap prints, and the line carries the numeric media status for an invalid
    // format.
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Error: Sample buffer creation failed (error code: " + std::to_string(int(kit::MediaStatus::invalidMediaFormat)) + ")" });
}

// Two cameras through routing, the mixer and the recorder, with a swap half-way: the decoded movie
// shows the PiP camera inside the window and the full-screen camera around it; right after the swap,
// until the new PiP camera delivers, the held frame of the camera that went full-screen is in both.
TEST_F(FrameRoutingTest, TheMovieShowsThePiPCameraInsideTheWindowAndSwapsFromTheNextBuffer)
{
    controller->setNormalizedPipFrame(pipRect);
    auto recorder = startRecording();
    // Ticks 0 to 5 with the front camera as PiP.
    for (int i = 0; i < 6; ++i)
        tick(i);
    controller->setPipDevicePosition(CaptureDevicePosition::back);
    deliver(camera(CaptureDevicePosition::front), cameraFrame(frontColour, 6)); // full-screen now; back has not delivered
    drain();
    for (int i = 7; i < 10; ++i)
        tick(i);
    auto movie = finishRecording(*recorder);

    struct Expected {
        Colour outside, inside;
    };
    // Ticks 1 to 5 give five frames with the front camera in the window; tick 0 only started the
    // timeline.
    std::vector<Expected> expected(5, { backColour, frontColour });
    // Tick 6: the front camera is now full-screen and the back has not delivered, so the held
    // front frame fills both regions.
    expected.push_back({ frontColour, frontColour });
    // Ticks 7 to 9 show the back camera in the window and the front around it.
    expected.insert(expected.end(), 3, { frontColour, backColour });
    ASSERT_EQ(movie.videoFrames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "movie frame " << i);
        auto& frame = movie.videoFrames[i];
        EXPECT_TRUE(looksLike(frame.at(outsideX, outsideY), expected[i].outside));
        EXPECT_TRUE(looksLike(frame.at(insideX, insideY), expected[i].inside));
        // Movie frame i is tick i + 1, presented at (i + 1)/30 s: frame 0 is at about 0.033 s.
        EXPECT_NEAR(frame.seconds, double(i + 1) / 30, 1e-3);
    }
}
