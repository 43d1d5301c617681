#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/FFmpegLog.hpp"
#include "Kit/Writer/FragmentedMovieFile.hpp"
#include "Kit/Writer/MovieRemuxer.hpp"
#include "Kit/Writer/VideoEncoder.hpp"
#include "Kit/Writer/VideoEncoderPace.hpp"
#include "Kit/Writer/VideoEncoderPresetChooser.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Writer/WriterTestSupport.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

using Preset = VideoEncoderPreset;
using Speeds = VideoEncoderPresetChooser::Speeds;

constexpr int movieWidth = 1080;
constexpr int movieHeight = 1920;

// Speeds given as frames a second at 1080 x 1920, in ladder order; 0 is not measured.
Speeds speedsAt1080p(std::initializer_list<double> framesPerSecond)
{
    Speeds speeds {};
    size_t i = 0;
    for (double fps : framesPerSecond) {
        if (fps > 0)
            speeds[i] = fps * movieWidth * movieHeight;
        ++i;
    }
    return speeds;
}

TEST(VideoEncoderPresetChooserTest, TakesTheSlowestPresetWithHeadroomOverTheFrameRate)
{
    struct Case {
        const char* name;
        Speeds speeds;
        Preset ceiling;
        int width, height;
        Preset expected;
    };
    // 30 fps needs 39 with the headroom.
    const Case cases[] = {
        { "nothing measured yet", {}, Preset::medium, movieWidth, movieHeight, Preset::ultrafast },
        { "veryfast just short of the headroom", speedsAt1080p({ 92, 45, 38.9, 16 }), Preset::medium, movieWidth, movieHeight, Preset::superfast },
        { "veryfast exactly at the headroom", speedsAt1080p({ 92, 45, 39, 16 }), Preset::medium, movieWidth, movieHeight, Preset::veryfast },
        { "even ultrafast too slow: the floor", speedsAt1080p({ 20 }), Preset::medium, movieWidth, movieHeight, Preset::ultrafast },
        { "a gap stops the climb", speedsAt1080p({ 92, 0, 60, 50 }), Preset::medium, movieWidth, movieHeight, Preset::ultrafast },
        { "a slower preset that measured faster is not reached", speedsAt1080p({ 92, 30, 60 }), Preset::medium, movieWidth, movieHeight, Preset::ultrafast },
        { "everything fast enough", speedsAt1080p({ 300, 200, 150, 100, 80, 60 }), Preset::medium, movieWidth, movieHeight, Preset::medium },
        { "the ceiling after falling behind", speedsAt1080p({ 300, 200, 150, 100, 80, 60 }), Preset::superfast, movieWidth, movieHeight, Preset::superfast },
        // A quarter of the pixels goes four times as fast.
        { "a smaller movie", speedsAt1080p({ 92, 45, 37, 16, 9 }), Preset::medium, 540, 960, Preset::faster },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoEncoderPresetChooser::choose(c.speeds, c.ceiling, c.width, c.height, 30), c.expected) << c.name;
}

TEST(VideoEncoderPresetChooserTest, OneLineWhenTheChoiceIsMadeOrChanges)
{
    ConsoleCapture console;
    VideoEncoderPresetChooser chooser;
    EXPECT_EQ(chooser.presetFor(movieWidth, movieHeight, 30), Preset::ultrafast);
    // A recording at the fastest preset before any measurement changes nothing and says nothing.
    chooser.noteRecorded(Preset::ultrafast, 80, movieWidth, movieHeight, 30);
    chooser.noteProbed(speedsAt1080p({ 92, 58, 45, 16 }), movieWidth, movieHeight, 30);
    EXPECT_EQ(chooser.presetFor(movieWidth, movieHeight, 30), Preset::veryfast);
    // Kept up with room to spare: the same choice, no line.
    chooser.noteRecorded(Preset::veryfast, 44, movieWidth, movieHeight, 30);
    // The application's own work beside it left veryfast too little headroom.
    chooser.noteRecorded(Preset::veryfast, 35, movieWidth, movieHeight, 30);
    EXPECT_EQ(chooser.presetFor(movieWidth, movieHeight, 30), Preset::superfast);
    // Superfast falls behind in a movie: no recording starts there again, even if measured fast.
    chooser.noteFellBehind(Preset::superfast, Preset::ultrafast, 28, movieWidth, movieHeight, 30);
    chooser.noteProbed(speedsAt1080p({ 92, 58, 45, 40 }), movieWidth, movieHeight, 30);
    EXPECT_EQ(chooser.presetFor(movieWidth, movieHeight, 30), Preset::ultrafast);
    EXPECT_EQ(console.lines(), (std::vector<std::string> {
                                   "Video encoder: veryfast (measured 45 fps at 1080 x 1920)",
                                   "Video encoder: superfast (veryfast kept 35 fps at 1080 x 1920 while recording)",
                                   "Video encoder: superfast fell behind (28 fps at 1080 x 1920): ultrafast from a key frame, ultrafast from the next recording",
                                   "Video encoder: ultrafast (measured 92 fps at 1080 x 1920)",
                               }));
}

// The probe measures in the background, never while a recording runs, and makes the choice with
// one line; at a small size every preset is quick, but how quick is the machine's to say.
TEST(VideoEncoderPresetChooserTest, TheProbeMeasuresThePresetsInTheBackgroundAndChooses)
{
    ConsoleCapture console;
    VideoEncoderPresetChooser chooser;
    // A recording runs: the probe waits for it to end, leaving it the machine.
    chooser.noteRecordingBegan();
    chooser.probeInBackground(160, 120, 30);
    chooser.probeInBackground(1080, 1920, 30);
    EXPECT_FALSE(chooser.waitForProbe(std::chrono::milliseconds(300)));
    EXPECT_FALSE(chooser.speeds()[size_t(Preset::ultrafast)]);
    chooser.noteRecordingEnded();
    ASSERT_TRUE(chooser.waitForProbe(std::chrono::minutes(2)));
    auto speeds = chooser.speeds();
    ASSERT_TRUE(speeds[size_t(Preset::ultrafast)]);
    auto chosen = chooser.presetFor(160, 120, 30);
    ASSERT_TRUE(speeds[size_t(chosen)]);
    for (auto preset : videoEncoderPresets) {
        // Measured from the fastest up to the first too slow, and no further.
        bool tooSlowBefore = false;
        for (auto faster = Preset::ultrafast; faster < preset; faster = Preset(int(faster) + 1))
            tooSlowBefore |= !speeds[size_t(faster)] || *speeds[size_t(faster)] < VideoEncoderPresetChooser::headroom * 30 * 160 * 120;
        EXPECT_EQ(speeds[size_t(preset)].has_value(), !tooSlowBefore) << videoEncoderPresetName(preset);
    }
    auto fps = std::lround(*speeds[size_t(chosen)] / (160 * 120));
    EXPECT_EQ(console.lines(), (std::vector<std::string> { "Video encoder: " + std::string(videoEncoderPresetName(chosen)) + " (measured " + std::to_string(fps) + " fps at 160 x 120)" }))
        << "one probe for the process, the second call does nothing";
}

// The frame (counting from 0) at which the pace first says the encoder is falling behind at 30 fps.
std::optional<size_t> firstFallingBehind(const std::vector<double>& milliseconds)
{
    VideoEncoderPace pace(30);
    for (size_t frame = 0; frame < milliseconds.size(); ++frame)
        if (pace.frameEncoded(milliseconds[frame] / 1000))
            return frame;
    return std::nullopt;
}

std::vector<double> frames(std::initializer_list<std::pair<size_t, double>> runs)
{
    std::vector<double> times;
    for (auto [count, milliseconds] : runs)
        times.insert(times.end(), count, milliseconds);
    return times;
}

TEST(VideoEncoderPaceTest, SaysFallingBehindBeforeTheWritersQueueDropsAFrame)
{
    constexpr size_t warmUp = VideoEncoderPace::warmUpFrames;
    struct Case {
        const char* name;
        std::vector<double> milliseconds;
        std::optional<size_t> expected;
    };
    // The frame period is 33.3 ms; falling behind is under 1.1 times the rate (30.3 ms a frame)
    // over eight frames, or a backlog of 100 ms.
    const Case cases[] = {
        { "well ahead", frames({ { 200, 20 } }), std::nullopt },
        { "a slow warm-up is not judged", frames({ { warmUp, 300 }, { 100, 20 } }), std::nullopt },
        { "just over 1.1 times the rate", frames({ { 200, 30 } }), std::nullopt },
        { "under 1.1 times the rate, once eight frames say so", frames({ { 200, 31 } }), warmUp + VideoEncoderPace::window - 1 },
        { "one slow frame the queue absorbs", frames({ { 30, 10 }, { 1, 120 }, { 100, 10 } }), std::nullopt },
        { "one frame slow enough to back the queue up", frames({ { 30, 10 }, { 1, 140 }, { 10, 10 } }), 30 },
        { "a slow stretch", frames({ { 30, 10 }, { 3, 70 }, { 10, 10 } }), 32 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstFallingBehind(c.milliseconds), c.expected) << c.name;
}

VideoEncoderSettings smallMovie()
{
    VideoEncoderSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.averageBitRate = 1'000'000;
    return settings;
}

std::vector<uint8_t> extradata(const VideoEncoder& encoder)
{
    auto& context = encoder.context();
    return { context.extradata, context.extradata + context.extradata_size };
}

// The ultrafast encoder that takes over a movie writes its parameter sets byte for byte, whatever
// preset the movie started at, so the movie keeps its one sample description.
TEST(VideoEncoderStepDownTest, TheFallbackWritesTheParameterSetsOfEveryPresetOfTheLadder)
{
    FFmpegLog::install();
    std::string error;
    auto plainUltrafast = VideoEncoder::create(smallMovie(), { Preset::ultrafast, true }, error);
    ASSERT_TRUE(plainUltrafast) << error;
    for (auto preset : videoEncoderPresets) {
        SCOPED_TRACE(videoEncoderPresetName(preset));
        auto movie = VideoEncoder::create(smallMovie(), { preset, true }, error);
        auto fallback = VideoEncoder::create(smallMovie(), { Preset::ultrafast, true, false, preset }, error);
        ASSERT_TRUE(movie && fallback) << error;
        ASSERT_FALSE(extradata(*movie).empty());
        EXPECT_EQ(extradata(*fallback), extradata(*movie));
        // Without the pinned options they differ: the pinning is what makes them equal.
        if (preset != Preset::ultrafast) {
            EXPECT_NE(extradata(*plainUltrafast), extradata(*movie));
        }
    }
}

struct MovieFacts {
    std::vector<int64_t> keyFrames; // by packet number
    int packets = 0;
};

MovieFacts readFacts(const std::filesystem::path& path)
{
    MovieFacts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return facts;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->flags & AV_PKT_FLAG_KEY)
            facts.keyFrames.push_back(facts.packets);
        ++facts.packets;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return facts;
}

// Frame i's top-left quadrant is a shade that tells its number.
Quadrants numberedColours(int frame)
{
    return { { uint8_t(20 + 4 * frame), 60, 200 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
}

class VideoEncoderStepDownMovieTest : public KitTest { };

TEST_F(VideoEncoderStepDownMovieTest, AMovieThatSteppedDownAtAKeyFramePlaysWholeWithEveryFrame)
{
    constexpr int frameCount = 45;
    constexpr int stepDownAfter = 20;
    FFmpegLog::install();
    auto settings = smallMovie();
    std::string error;
    auto encoder = VideoEncoder::create(settings, { Preset::veryfast, true }, error);
    ASSERT_TRUE(encoder) << error;
    auto path = sandboxRoot() / "stepped.mov";
    FragmentedMovieFile::Tracks tracks;
    tracks.video = &encoder->context();
    auto file = FragmentedMovieFile::create(path, tracks, error);
    ASSERT_TRUE(file) << error;

    auto write = [&](PacketList& packets) {
        for (auto& packet : packets)
            ASSERT_TRUE(file->write(*packet, file->videoStreamIndex(), VideoEncoder::timeBase, error)) << error;
        packets.clear();
    };
    PacketList packets;
    for (int frame = 0; frame < frameCount; ++frame) {
        auto sample = quadrantFrame(settings.width, settings.height, numberedColours(frame), MediaTime::make(frame, 30));
        ASSERT_TRUE(encoder->encode(*sample->imageBuffer(), frame * 3000, packets, error)) << error;
        if (frame == stepDownAfter - 1) {
            ASSERT_TRUE(encoder->stepDown(packets, error)) << error;
            EXPECT_EQ(encoder->preset(), Preset::ultrafast);
        }
        write(packets);
    }
    ASSERT_TRUE(encoder->flush(packets, error)) << error;
    write(packets);
    EXPECT_FALSE(encoder->stepDown(packets, error)) << "ultrafast has nothing below it";
    auto timings = file->trackTimings();
    ASSERT_TRUE(file->finish(error)) << error;
    file.reset();
    ASSERT_TRUE(MovieRemuxer::remuxInPlace(path, timings, error)) << error;

    // The movie's one sample description holds the first encoder's parameter sets; the fallback's
    // frames decode with them.
    auto facts = readFacts(path);
    EXPECT_EQ(facts.packets, frameCount);
    EXPECT_EQ(facts.keyFrames, (std::vector<int64_t> { 0, stepDownAfter })) << "a fresh key frame where the fallback took over, and none of its own before";
    auto movie = probeMovie(path, &error, true);
    ASSERT_TRUE(movie) << error;
    ASSERT_TRUE(movie->video());
    EXPECT_EQ(movie->video()->decodeErrors, 0);
    ASSERT_EQ(movie->videoFrames.size(), size_t(frameCount));
    for (int frame = 0; frame < frameCount; ++frame) {
        auto colour = numberedColours(frame).topLeft;
        EXPECT_LE(distance(movie->videoFrames[size_t(frame)].at(settings.width / 4, settings.height / 4), bt709(colour.red, colour.green, colour.blue)), 6)
            << "frame " << frame;
    }
}

}
}
