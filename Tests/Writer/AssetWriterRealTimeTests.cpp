#include "Tests/Writer/WriterTest.hpp"

#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"

#include <thread>

namespace kit::testing {
namespace {

// Fills a frame's pixels with one colour, as a compute pass would.
void paint(PixelBuffer& buffer, Colour colour)
{
    for (int y = 0; y < buffer.height(); ++y) {
        uint8_t* row = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
        for (int x = 0; x < buffer.width(); ++x) {
            row[x * 4] = colour.blue;
            row[x * 4 + 1] = colour.green;
            row[x * 4 + 2] = colour.red;
            row[x * 4 + 3] = 255;
        }
    }
}

bool waitUntilReady(AssetWriterInput& input)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!input.isReadyForMoreMediaData()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(WriterTest, ARealTimeInputIsNotReadyWhileItsQueueIsFullAndTheWriterWaitsForComputeWork)
{
    auto recording = makeRecording("burst", videoSettings(320, 240), std::nullopt, {}, true);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    size_t capacity = recording.video->queueCapacity();
    ASSERT_GE(capacity, 2u);

    // The first frame is still being drawn by a compute pass: the encoder waits on it, so a
    // burst fills the queue behind it however fast the machine is.
    auto first = quadrantFrame(320, 240, defaultColours(), MediaTime::zero());
    first->imageBuffer()->beginPendingWork();
    size_t accepted = 0;
    for (int i = 0; i < int(capacity) + 5; ++i) {
        if (recording.video->isReadyForMoreMediaData() && recording.video->append(i == 0 ? first : quadrantFrame(320, 240, defaultColours(), MediaTime::make(i, 30))))
            ++accepted;
    }
    EXPECT_EQ(accepted, capacity);
    EXPECT_FALSE(recording.video->isReadyForMoreMediaData());
    EXPECT_FALSE(recording.video->append(quadrantFrame(320, 240, defaultColours(), MediaTime::make(20, 30))));

    // The pass paints the frame blue and lets go; the queue drains.
    paint(*first->imageBuffer(), { 0, 0, 255 });
    first->imageBuffer()->endPendingWork();
    ASSERT_TRUE(waitUntilReady(*recording.video));
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->decodedFrames, int(capacity));
    YCbCr blue = bt709(0, 0, 255);
    EXPECT_NEAR(movie->firstFrameQuadrants[0].cb, blue.cb, 4) << "the encoder read the frame before the compute pass ended";
    EXPECT_NEAR(movie->firstFrameQuadrants[3].y, blue.y, 4);
}

// Frames taken during the warm-up's longer queue are encoded even when the warm-up ends before
// the encoder reaches them: an append that was accepted is in the movie. Frame 19 is held by a
// compute pass while frames 20 ... 30 queue behind it, and frame 30 ends the first second.
TEST_F(WriterTest, EveryFrameARealTimeInputTookIsInTheMovie)
{
    auto recording = makeRecording("taken", videoSettings(320, 240), std::nullopt, {}, true);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    auto frame = [](int i) { return quadrantFrame(320, 240, defaultColours(), MediaTime::make(i, 30)); };
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(appendWhenReady(*recording.video, frame(i)));
    ASSERT_TRUE(recording.video->waitUntilDrained(std::chrono::steady_clock::now() + std::chrono::seconds(20)));

    auto held = frame(19);
    held->imageBuffer()->beginPendingWork();
    ASSERT_TRUE(recording.video->append(held));
    for (int i = 20; i <= 30; ++i)
        ASSERT_TRUE(recording.video->isReadyForMoreMediaData() && recording.video->append(frame(i))) << "frame " << i;
    held->imageBuffer()->endPendingWork();
    for (int i = 31; i < 60; ++i)
        ASSERT_TRUE(appendWhenReady(*recording.video, frame(i)));
    ASSERT_TRUE(finishAndWait(*recording.writer));

    EXPECT_EQ(recording.video->lateDroppedCount(), 0u);
    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->decodedFrames, 60);
}

TEST_F(WriterTest, AppendsFromTwoThreadsAtOnceMakeOneMovie)
{
    auto recording = makeRecording("two threads", videoSettings(320, 240), audioSettings(), {}, true);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    std::thread audio([&] {
        for (int i = 0; i < 43; ++i)
            appendWhenReady(*recording.audio, toneBuffer(44100, 2, 1024, MediaTime::make(i * 1024, 44100)));
    });
    for (int i = 0; i < 30; ++i)
        appendWhenReady(*recording.video, quadrantFrame(320, 240, defaultColours(), MediaTime::make(i, 30)));
    audio.join();
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video() && movie->audio());
    EXPECT_EQ(movie->video()->decodedFrames, 30);
    EXPECT_NEAR(movie->audio()->endSeconds, 43 * 1024 / 44100.0, 1024 / 44100.0);
    EXPECT_EQ(movie->audio()->decodeErrors, 0);
}

}
}
