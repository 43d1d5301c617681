/*
 * Checks what a successful recording writes. Each test records through the fixture and finishes,
 * then probes the file and compares its tracks, timing, dimensions, display matrix and decoded
 * colours against the settings and the appended media. End times are allowed a tolerance of one
 * video frame or one AAC packet.
 */
#include "Tests/Writer/WriterTest.hpp"

#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/FragmentedMovieFile.hpp"

#include <cmath>

namespace kit::testing {
namespace {

// One frame at 30 frames per second, the tolerance used for video times.
constexpr double frameSeconds = 1.0 / 30;
// One AAC packet of 1024 samples at 44100 Hz, about 23.2 ms, the tolerance used for audio end
// times.
constexpr double aacFrameSeconds = 1024.0 / 44100;

TEST_F(WriterTest, RecordsOneH264AndOneAACTrackInAPlainQuickTimeMovie)
{
    auto recording = makeRecording("plain", videoSettings(320, 240), audioSettings());
    // The recording starts at source time 100 s (60000 in a timescale of 600), yet the probe below
    // expects both tracks to start at 0.
    ASSERT_TRUE(record(recording, MediaTime::make(100 * 600, 600), 30));
    std::string completionThread;
    ASSERT_TRUE(finishAndWait(*recording.writer, &completionThread));

    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::completed) << recording.writer->error().value_or("");
    EXPECT_FALSE(recording.writer->error());
    // finishAndWait reports the name of the thread that ran the completion, and here it must be
    // the writer's own "movie writer" thread.
    EXPECT_EQ(completionThread, "movie writer");
    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie);
    EXPECT_NE(movie->formatName.find("mov"), std::string::npos);
    // The QuickTime brand is four characters, with "qt" padded by two spaces.
    EXPECT_EQ(movie->majorBrand, "qt  ");
    // Finished means one movie box and no fragments left.
    EXPECT_TRUE(movie->hasBox("moov"));
    // A finished file has a single moov and no fragment boxes left.
    EXPECT_FALSE(movie->hasBox("moof"));
    ASSERT_EQ(movie->streams.size(), 2u);
    auto* video = movie->video();
    auto* audio = movie->audio();
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->decodedFrames, 30);
    EXPECT_EQ(video->decodeErrors, 0);
    EXPECT_NEAR(video->startSeconds, 0, 0.001);
    EXPECT_NEAR(video->endSeconds, 1.0, frameSeconds);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->decodeErrors, 0);
    EXPECT_NEAR(audio->startSeconds, 0, 0.001);
    EXPECT_NEAR(audio->endSeconds, 1.0, aacFrameSeconds);
}

TEST_F(WriterTest, WritesTheDimensionsOfItsSettings)
{
    struct Case {
        int width, height, frames;
    } cases[] = { { 320, 240, 3 }, { 1080, 1920, 5 }, { 176, 144, 3 } };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto recording = makeRecording("size" + std::to_string(c.width), videoSettings(c.width, c.height), std::nullopt);
        ASSERT_TRUE(record(recording, MediaTime::zero(), c.frames));
        ASSERT_TRUE(finishAndWait(*recording.writer));
        auto movie = probeMovie(recording.path);
        ASSERT_TRUE(movie && movie->video());
        EXPECT_EQ(movie->video()->width, c.width);
        EXPECT_EQ(movie->video()->height, c.height);
        EXPECT_EQ(movie->video()->decodedFrames, c.frames);
    }
}

TEST_F(WriterTest, WritesTheTransformAsTheTracksDisplayMatrix)
{
    // av_display_rotation_get counts clockwise, the transform counter-clockwise in its own
    // y-down plane: a quarter turn by +pi/2 reads as -90 degrees.
    struct Case {
        const char* name;
        double angle;
        std::optional<double> rotation;
    } cases[] = { { "none", 0, std::nullopt }, { "upside down", M_PI, 180 }, { "minus a quarter", -M_PI / 2, 90 }, { "plus a quarter", M_PI / 2, -90 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto transform = AffineTransform::rotation(c.angle);
        auto recording = makeRecording(std::string("rotation ") + c.name, videoSettings(320, 240), audioSettings(), transform);
        ASSERT_TRUE(record(recording, MediaTime::zero(), 3));
        ASSERT_TRUE(finishAndWait(*recording.writer));
        auto movie = probeMovie(recording.path);
        ASSERT_TRUE(movie && movie->video());
        if (!c.rotation) {
            EXPECT_FALSE(movie->video()->displayMatrix);
            continue;
        }
        ASSERT_TRUE(movie->video()->rotationDegrees);
        // remainder folds readings a whole turn apart together, so 180 and -180 both match 180.
        EXPECT_NEAR(std::fabs(std::remainder(*movie->video()->rotationDegrees - *c.rotation, 360)), 0, 0.01);
        int32_t expected[9];
        // The expected entries come from FragmentedMovieFile::displayMatrix, so the file must
        // carry exactly what that function produces for the transform.
        FragmentedMovieFile::displayMatrix(transform, expected);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ((*movie->video()->displayMatrix)[size_t(i)], expected[i]) << "entry " << i;
    }
}

TEST_F(WriterTest, TheTimelineStartsAtTheSessionsSourceTime)
{
    // Half a second of video and audio before the session start is left out.
    auto recording = makeRecording("timeline", videoSettings(320, 240), audioSettings());
    MediaTime sessionStart = MediaTime::make(10, 1);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(sessionStart);
    // 45 frames starting at 9.5 s. The 15 frames before the session start at 10 s are dropped,
    // leaving 30 frames, one second, starting at 0.
    ASSERT_TRUE(appendFrames(recording, sessionStart - MediaTime::make(1, 2), 0, 45));
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video() && movie->audio());
    EXPECT_EQ(movie->video()->decodedFrames, 30);
    EXPECT_NEAR(movie->video()->startSeconds, 0, 0.001);
    EXPECT_NEAR(movie->video()->endSeconds, 1.0, frameSeconds);
    EXPECT_NEAR(movie->audio()->startSeconds, 0, 0.001);
    EXPECT_NEAR(movie->audio()->endSeconds, 1.0, aacFrameSeconds);
}

TEST_F(WriterTest, AFirstFrameAfterTheSessionStartKeepsItsPlace)
{
    // 16 frames late: 0.5333... s, which no whole number of milliseconds is.
    auto recording = makeRecording("late start", videoSettings(320, 240), std::nullopt);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    // Frames 16 to 44 are 29 frames. They start at 16/30 = 0.5333 s and end at 45/30 = 1.5 s.
    ASSERT_TRUE(appendFrames(recording, MediaTime::zero(), 16, 45));
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->decodedFrames, 29);
    // The 1e-6 tolerance fails any start time that was rounded to whole milliseconds.
    EXPECT_NEAR(movie->video()->startSeconds, 16 * frameSeconds, 1e-6);
    EXPECT_NEAR(movie->video()->endSeconds, 1.5, frameSeconds);
}

TEST_F(WriterTest, SolidColoursSurviveTheConversionAndTheEncoder)
{
    // Four distinct quadrant colours. Each decoded quadrant must match the colour's BT.709 values
    // within 4 levels.
    Quadrants colours { { 200, 30, 40 }, { 20, 180, 60 }, { 40, 60, 220 }, { 128, 128, 128 } };
    auto recording = makeRecording("colours", videoSettings(320, 240), std::nullopt);
    ASSERT_TRUE(record(recording, MediaTime::zero(), 5, colours));
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video());
    // The order top-left, top-right, bottom-left, bottom-right is the index order of
    // firstFrameQuadrants.
    const Colour expected[] = { colours.topLeft, colours.topRight, colours.bottomLeft, colours.bottomRight };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("quadrant " + std::to_string(i));
        YCbCr want = bt709(expected[i].red, expected[i].green, expected[i].blue);
        YCbCr got = movie->firstFrameQuadrants[i];
        EXPECT_NEAR(got.y, want.y, 4);
        EXPECT_NEAR(got.cb, want.cb, 4);
        EXPECT_NEAR(got.cr, want.cr, 4);
    }
}

TEST_F(WriterTest, ABufferOfAnotherSizeIsScaledToTheSettings)
{
    auto recording = makeRecording("scaled", videoSettings(320, 240), std::nullopt);
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    // A 640x480 buffer goes into a 320x240 input. The movie keeps the settings' width, and
    // quadrant 0 must still carry red's Cr.
    ASSERT_TRUE(appendWhenReady(*recording.video, quadrantFrame(640, 480, defaultColours(), MediaTime::zero())));
    ASSERT_TRUE(finishAndWait(*recording.writer));

    auto movie = probeMovie(recording.path);
    ASSERT_TRUE(movie && movie->video());
    EXPECT_EQ(movie->video()->width, 320);
    YCbCr red = bt709(255, 0, 0);
    EXPECT_NEAR(movie->firstFrameQuadrants[0].cr, red.cr, 4);
}

}
}
