#include "Classes/Capture/MovieRecorder.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/OutputSettings.hpp"
#include "Tests/Support/ConsoleCapture.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <algorithm>
#include <utility>
#include <atomic>
#include <regex>
#include <thread>

namespace {

using kit::MediaTime;

kit::OutputSettings videoSettings()
{
    return {
        { kit::SettingKey::videoCodec, kit::VideoCodecType::h264 },
        { kit::SettingKey::videoWidth, 64 },
        { kit::SettingKey::videoHeight, 48 },
    };
}

kit::OutputSettings audioSettings()
{
    return {
        { kit::SettingKey::formatID, kit::AudioFormatID::mpeg4AAC },
        { kit::SettingKey::sampleRate, 48000 },
        { kit::SettingKey::numberOfChannels, 1 },
    };
}

std::shared_ptr<kit::SampleBuffer> frameAt(double seconds)
{
    auto buffer = kit::PixelBuffer::create(kit::PixelFormat::bgra, 64, 48);
    std::memset(buffer->baseAddress(), 0x80, buffer->dataSize());
    kit::SampleTimingInfo timing;
    timing.presentationTimeStamp = MediaTime::make(int64_t(std::llround(seconds * 600)), 600);
    return kit::SampleBuffer::createForImageBuffer(buffer, true, kit::FormatDescription::createForImageBuffer(*buffer), timing).sampleBuffer;
}

// A tenth of a second of quiet tone.
std::shared_ptr<kit::SampleBuffer> audioAt(double seconds)
{
    std::vector<int16_t> samples(4800, 1000);
    return kit::SampleBuffer::createForAudio(kit::FormatDescription::createAudio(48000, 1), std::move(samples), MediaTime::make(int64_t(std::llround(seconds * 48000)), 48000)).sampleBuffer;
}

class MovieRecorderTest : public kit::testing::KitTest {
protected:
    MovieRecorder recorder { audioSettings(), videoSettings(), kit::AffineTransform::identity() };

    // Finishes and waits (in real time, with a deadline) for the completion's URL.
    std::optional<kit::URL> finish(MovieRecorder& r)
    {
        auto done = std::make_shared<std::promise<kit::URL>>();
        auto future = done->get_future();
        r.finishRecording([done](const kit::URL& url) { done->set_value(url); });
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }
};

}

TEST_F(MovieRecorderTest, TheFirstFrameStartsTheTimelineAndAudioStampedBeforeItIsLeftOut)
{
    recorder.beginRecording();
    ASSERT_TRUE(recorder.isRecording());
    // Audio of the time before the first frame: kept until that frame comes, then left out.
    recorder.appendAudio(audioAt(9.8));
    recorder.appendVideo(frameAt(10.0)); // starts the writer, is not itself in the movie
    recorder.appendVideo(frameAt(10.0 + 1.0 / 30));
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    EXPECT_FALSE(recorder.isRecording());

    EXPECT_EQ(std::filesystem::path(url->path()).parent_path(), kit::Sandbox::temporaryDirectory());
    EXPECT_TRUE(std::regex_match(url->lastPathComponent(), std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.MOV")));
    std::string error;
    auto movie = kit::testing::probeMovie(url->path(), &error);
    ASSERT_TRUE(movie) << error;
    EXPECT_EQ(movie->majorBrand, "qt  ");
    ASSERT_NE(movie->video(), nullptr);
    EXPECT_EQ(movie->video()->codec, "h264");
    EXPECT_EQ(movie->video()->decodedFrames, 1);
    EXPECT_NEAR(movie->video()->startSeconds, 1.0 / 30, 0.002);
    EXPECT_EQ(movie->audio(), nullptr);
}

// Under load the first frame reaches the recorder after sound captured with it or later: that
// sound belongs to the movie, from the frame's time on.
TEST_F(MovieRecorderTest, SoundThatArrivesBeforeTheFirstFrameButFollowsItIsKept)
{
    recorder.beginRecording();
    recorder.appendAudio(audioAt(4.95)); // half before the frame, half after
    for (int i = 0; i < 10; ++i)
        recorder.appendAudio(audioAt(5.05 + i * 0.1));
    recorder.appendVideo(frameAt(5.0));
    recorder.appendVideo(frameAt(5.0 + 1.0 / 30));
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    auto movie = kit::testing::probeMovie(url->path());
    ASSERT_TRUE(movie);
    ASSERT_NE(movie->audio(), nullptr);
    EXPECT_NEAR(movie->audio()->startSeconds, 0, 0.03);
    EXPECT_NEAR(movie->audio()->endSeconds, 1.05, 0.03);
}

// Frames lost before the recorder (noted by routing) count from the first frame on, in all and by
// the stage that lost them; the finished recording says how many of its frames went, and the movie
// has the others.
TEST_F(MovieRecorderTest, DroppedFramesAreCountedFromTheFirstFrameAndReported)
{
    kit::testing::ConsoleCapture console;
    recorder.beginRecording();
    recorder.noteDroppedVideoFrame(MediaTime::make(1, 1), VideoFrameDropStage::capture); // before the timeline: not the movie's
    recorder.appendVideo(frameAt(2.0));
    recorder.noteDroppedVideoFrame(MediaTime::make(2, 1), VideoFrameDropStage::capture); // the first frame's own time: not counted
    for (int i = 1; i <= 6; ++i) {
        if (i == 2 || i == 5)
            recorder.noteDroppedVideoFrame(frameAt(2.0 + i / 30.0)->presentationTimeStamp(), i == 2 ? VideoFrameDropStage::capture : VideoFrameDropStage::mixer);
        else
            recorder.appendVideo(frameAt(2.0 + i / 30.0));
        ASSERT_TRUE(recorder.waitUntilWritten(std::chrono::seconds(60)));
    }
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    recorder.noteDroppedVideoFrame(frameAt(3.0)->presentationTimeStamp(), VideoFrameDropStage::routing); // after the end
    EXPECT_EQ(recorder.videoFrameCount(), 6);
    EXPECT_EQ(recorder.droppedVideoFrameCount(), 2);
    for (auto [stage, count] : { std::pair { VideoFrameDropStage::capture, 1 }, { VideoFrameDropStage::routing, 0 }, { VideoFrameDropStage::mixer, 1 }, { VideoFrameDropStage::writer, 0 } })
        EXPECT_EQ(recorder.droppedVideoFrameCount(stage), count) << int(stage);
    auto lines = console.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Dropped 2 of 6 video frames"), 1);
    auto movie = kit::testing::probeMovie(url->path());
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->decodedFrames, 4);
}

TEST_F(MovieRecorderTest, ARecordingWhoseFramesWereAllDroppedIsAFailureWithoutAFile)
{
    kit::testing::ConsoleCapture console;
    recorder.beginRecording();
    recorder.appendVideo(frameAt(1.0));
    recorder.noteDroppedVideoFrame(frameAt(1.0 + 1.0 / 30)->presentationTimeStamp(), VideoFrameDropStage::routing);
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    EXPECT_FALSE(kit::FileManager::fileExists(url->path()));
    EXPECT_EQ(console.lines(), std::vector<std::string> { "MovieRecorder: no video frame was recorded" });
}

TEST_F(MovieRecorderTest, AudioOfTheRecordingFollowsTheFirstFrame)
{
    recorder.beginRecording();
    recorder.appendVideo(frameAt(5.0));
    recorder.appendAudio(audioAt(5.0));
    recorder.appendVideo(frameAt(5.0 + 1.0 / 30));
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    auto movie = kit::testing::probeMovie(url->path());
    ASSERT_TRUE(movie);
    ASSERT_NE(movie->audio(), nullptr);
    EXPECT_EQ(movie->audio()->codec, "aac");
    EXPECT_NEAR(movie->audio()->endSeconds, 0.1, 0.03);
}

TEST_F(MovieRecorderTest, FinishingWithoutAWriterOrTwiceCallsNothing)
{
    int calls = 0;
    recorder.finishRecording([&](const kit::URL&) { ++calls; }); // never began
    recorder.beginRecording();
    recorder.appendVideo(frameAt(1.0));
    recorder.appendVideo(frameAt(1.0 + 1.0 / 30));
    ASSERT_TRUE(finish(recorder));
    recorder.finishRecording([&](const kit::URL&) { ++calls; }); // already finished
    EXPECT_EQ(calls, 0);
}

TEST_F(MovieRecorderTest, ARecordingWithoutFramesLeavesNoFileButStillReportsItsURL)
{
    recorder.beginRecording();
    recorder.appendAudio(audioAt(0));
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    EXPECT_FALSE(kit::FileManager::fileExists(url->path()));
}

TEST_F(MovieRecorderTest, EveryRecordingHasAFileOfItsOwn)
{
    std::vector<kit::URL> urls;
    for (int i = 0; i < 2; ++i) {
        MovieRecorder r { audioSettings(), videoSettings(), kit::AffineTransform::identity() };
        r.beginRecording();
        r.appendVideo(frameAt(0));
        r.appendVideo(frameAt(1.0 / 30));
        auto url = finish(r);
        ASSERT_TRUE(url);
        urls.push_back(*url);
    }
    EXPECT_NE(urls[0].path(), urls[1].path());
    EXPECT_TRUE(kit::FileManager::fileExists(urls[0].path()));
    EXPECT_TRUE(kit::FileManager::fileExists(urls[1].path()));
}

// The first frame starts the writer (the encoder, the file) without holding the recorder, so a
// finish from another thread meanwhile returns at once and leaves the finishing to the starting
// thread: the completion still comes, once, and the writer is never left running.
TEST_F(MovieRecorderTest, AFinishWhileTheFirstFrameStartsTheWriterCompletesOnce)
{
    for (int round = 0; round < 3; ++round) {
        MovieRecorder r { audioSettings(), videoSettings(), kit::AffineTransform::identity() };
        r.beginRecording();
        std::thread camera([&r] {
            for (int i = 0; i < 10; ++i)
                r.appendVideo(frameAt(i / 30.0));
        });
        std::atomic<int> calls { 0 };
        auto done = std::make_shared<std::promise<kit::URL>>();
        r.finishRecording([&calls, done](const kit::URL& url) {
            if (calls++ == 0)
                done->set_value(url);
        });
        camera.join();
        auto future = done->get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_FALSE(r.isRecording());
        EXPECT_EQ(calls.load(), 1);
    }
}

// As the PiP window swaps cameras, the other camera's frame of an instant the movie already has
// may follow: it is no new frame of the timeline, neither recorded nor counted as dropped.
TEST_F(MovieRecorderTest, AFrameAtAnInstantTheMovieHasIsLeftOutQuietly)
{
    kit::testing::ConsoleCapture console;
    recorder.beginRecording();
    for (int i : { 0, 1, 2, 2, 1, 3 }) {
        recorder.appendVideo(frameAt(i / 30.0));
        ASSERT_TRUE(recorder.waitUntilWritten(std::chrono::seconds(60)));
    }
    auto url = finish(recorder);
    ASSERT_TRUE(url);
    EXPECT_EQ(recorder.videoFrameCount(), 3);
    EXPECT_EQ(recorder.droppedVideoFrameCount(), 0);
    EXPECT_TRUE(console.lines().empty()) << console.lines().front();
    auto movie = kit::testing::probeMovie(url->path());
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->decodedFrames, 3);
}
