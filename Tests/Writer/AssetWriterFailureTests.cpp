/*
 * Checks how the writer refuses settings, output files, sample formats and calls it cannot honour.
 * Each test builds a recording with the fixture's makeRecording, drives the writer through
 * startWriting, startSessionAtSourceTime, append and finishWriting, then checks the status, the
 * error text and what is on disk. Two tests compare the writer's console lines exactly, so the
 * order of calls in those tests fixes the order of the expected lines.
 */
#include "Tests/Writer/WriterTest.hpp"

#include "Kit/Foundation/URL.hpp"

#include <fstream>

namespace kit::testing {
namespace {

TEST_F(WriterTest, SettingsItCannotHonourFailTheWriterWithAReason)
{
    // withVideo replaces one top-level key of the 320x240 video settings. withCompression passes
    // its pair as videoSettings' third argument, which the cases use for compression properties
    // such as the profile level and the expected frame rate.
    auto withVideo = [](const char* key, SettingValue value) {
        auto settings = videoSettings(320, 240);
        settings.insert_or_assign(key, std::move(value));
        return settings;
    };
    auto withCompression = [](const char* key, SettingValue value) { return videoSettings(320, 240, { { key, std::move(value) } }); };
    auto withAudio = [](const char* key, SettingValue value) {
        auto settings = audioSettings();
        settings.insert_or_assign(key, std::move(value));
        return settings;
    };
    // The reason is matched with find, so any error text that contains it passes. For example,
    // "odd sample rate" requires the rejected value 12345 itself to appear in the message.
    struct Case {
        const char* name;
        OutputSettings video;
        OutputSettings audio;
        const char* reason;
    } cases[] = {
        { "HEVC", withVideo(SettingKey::videoCodec, VideoCodecType::hevc), audioSettings(), "codec" },
        { "odd width", withVideo(SettingKey::videoWidth, 321), audioSettings(), "AVVideoWidthKey" },
        { "width as text", withVideo(SettingKey::videoWidth, "320"), audioSettings(), "AVVideoWidthKey" },
        { "huge height", withVideo(SettingKey::videoHeight, 100000), audioSettings(), "AVVideoHeightKey" },
        { "unknown key", withVideo("AVVideoScalingModeKey", "fit"), audioSettings(), "AVVideoScalingModeKey" },
        { "profile", withCompression(SettingKey::profileLevel, "HEVC_Main_AutoLevel"), audioSettings(), "ProfileLevel" },
        { "zero frame rate", withCompression(SettingKey::expectedFrameRate, 0), audioSettings(), "ExpectedFrameRate" },
        { "compression not a dictionary", withVideo(SettingKey::videoCompressionProperties, 5), audioSettings(), "dictionary" },
        { "linear PCM", videoSettings(320, 240), withAudio(SettingKey::formatID, AudioFormatID::linearPCM), "audio format" },
        { "odd sample rate", videoSettings(320, 240), withAudio(SettingKey::sampleRate, 12345), "12345" },
        { "no channels", videoSettings(320, 240), withAudio(SettingKey::numberOfChannels, 0), "AVNumberOfChannelsKey" },
        { "tiny bit rate", videoSettings(320, 240), withAudio(SettingKey::encoderBitRate, 10), "AVEncoderBitRateKey" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recording = makeRecording(c.name, c.video, c.audio);
        // Settings are judged when startWriting is called. A refusal returns false and leaves the
        // writer failed with an error, and its video input is never ready.
        EXPECT_FALSE(recording.writer->startWriting());
        EXPECT_EQ(recording.writer->status(), AssetWriterStatus::failed);
        ASSERT_TRUE(recording.writer->error());
        EXPECT_NE(recording.writer->error()->find(c.reason), std::string::npos) << *recording.writer->error();
        EXPECT_FALSE(recording.video->isReadyForMoreMediaData());
        // A failed writer still reports completion, and stays failed.
        EXPECT_TRUE(finishAndWait(*recording.writer));
        EXPECT_EQ(recording.writer->status(), AssetWriterStatus::failed);
        // A refused start creates nothing at the movie path.
        EXPECT_FALSE(std::filesystem::exists(recording.path));
    }
}

TEST_F(WriterTest, AnExistingFileIsNotOverwritten)
{
    auto path = moviePath("taken");
    // A foreign file sits at the path before the writer exists. startWriting must refuse with
    // "already exists", and the cancel below must leave that file's text exactly as it was.
    std::ofstream(path) << "someone else's";
    auto recording = makeRecording("taken", videoSettings(320, 240), audioSettings());
    EXPECT_FALSE(recording.writer->startWriting());
    EXPECT_NE(recording.writer->error().value_or("").find("already exists"), std::string::npos);
    recording.writer->cancelWriting();
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    EXPECT_EQ(text, "someone else's");
}

TEST_F(WriterTest, AudioOfAnotherFormatThanItsSettingsFailsTheWriter)
{
    // The settings ask for 44100 Hz stereo but the buffer is 48000 Hz mono. The append is refused,
    // the whole writer fails, and the error names the buffer's 48000.
    auto recording = makeRecording("mono", videoSettings(320, 240), audioSettings(44100, 2));
    ASSERT_TRUE(recording.writer->startWriting());
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    EXPECT_FALSE(recording.audio->append(toneBuffer(48000, 1, 1024, MediaTime::zero())));
    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::failed);
    EXPECT_NE(recording.writer->error().value_or("").find("48000"), std::string::npos);
}

TEST_F(WriterTest, RemovingTheFolderMidRecordingFailsTheWriter)
{
    auto recording = makeRecording("removed", videoSettings(320, 240), audioSettings());
    ASSERT_TRUE(record(recording, MediaTime::zero(), 45));
    // The folder goes after 45 frames. The later appends' results are ignored, but finishWriting
    // must still report completion with a failed status and an error.
    std::filesystem::remove_all(recording.path.parent_path());
    appendFrames(recording, MediaTime::zero(), 45, 60);
    ASSERT_TRUE(finishAndWait(*recording.writer));
    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::failed);
    EXPECT_TRUE(recording.writer->error());
}

TEST_F(WriterTest, CancellingStopsAndRemovesTheFile)
{
    auto recording = makeRecording("cancelled", videoSettings(320, 240), audioSettings());
    ASSERT_TRUE(record(recording, MediaTime::zero(), 40));
    // Cancelling after 40 frames leaves the status cancelled, removes the file, and makes the
    // input refuse further buffers.
    recording.writer->cancelWriting();
    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::cancelled);
    EXPECT_FALSE(std::filesystem::exists(recording.path));
    EXPECT_FALSE(recording.video->isReadyForMoreMediaData());
    EXPECT_FALSE(recording.video->append(quadrantFrame(320, 240, defaultColours(), MediaTime::make(2, 1))));
}

// Walks the writer through unknown, writing before the session, writing in the session, and
// completed. Each refused call that logs adds one line to the list checked at the end.
TEST_F(WriterTest, IllegalCallsAreRefusedInEveryState)
{
    auto recording = makeRecording("states", videoSettings(320, 240), std::nullopt);
    auto frame = [](int index) { return quadrantFrame(320, 240, defaultColours(), MediaTime::make(index, 30)); };
    auto extraVideo = AssetWriterInput::create(MediaType::video, videoSettings(320, 240));

    // unknown
    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::unknown);
    // canAdd refuses a second video input and an input already added, and neither refusal logs a
    // console line.
    EXPECT_FALSE(recording.writer->canAdd(extraVideo)) << "a second video input";
    EXPECT_FALSE(recording.writer->canAdd(recording.video)) << "an input twice";
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    EXPECT_FALSE(recording.video->append(frame(0)));
    EXPECT_FALSE(recording.video->isReadyForMoreMediaData());
    // In the unknown state finishWriting must never call its completion, and ADD_FAILURE turns a
    // call into a failure.
    recording.writer->finishWriting([] { ADD_FAILURE() << "finished before starting"; });

    // writing, before the session
    ASSERT_TRUE(recording.writer->startWriting());
    EXPECT_FALSE(recording.writer->startWriting());
    // No input can be added once writing has started, and this refusal also logs nothing.
    EXPECT_FALSE(recording.writer->canAdd(AssetWriterInput::create(MediaType::audio, audioSettings())));
    EXPECT_FALSE(recording.video->append(frame(0)));
    // After startWriting a new transform is ignored, so the input keeps the identity.
    recording.video->setTransform(AffineTransform::rotation(M_PI));
    EXPECT_TRUE(recording.video->transform().isIdentity());

    // writing, in the session
    recording.writer->startSessionAtSourceTime(MediaTime::zero());
    EXPECT_TRUE(appendWhenReady(*recording.video, frame(1)));
    // Times must strictly increase, so a second buffer at frame 1's time is refused.
    EXPECT_FALSE(recording.video->append(frame(1))) << "the same time again";
    recording.video->markAsFinished();
    EXPECT_FALSE(recording.video->isReadyForMoreMediaData());
    EXPECT_FALSE(recording.video->append(frame(2)));

    // completed
    ASSERT_TRUE(finishAndWait(*recording.writer));
    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::completed);
    // A completed writer neither calls a second completion nor cancels: the status stays completed
    // and the file stays.
    recording.writer->finishWriting([] { ADD_FAILURE() << "finished twice"; });
    recording.writer->cancelWriting();
    EXPECT_EQ(recording.writer->status(), AssetWriterStatus::completed);
    EXPECT_TRUE(std::filesystem::exists(recording.path));

    // There are nine lines, one per logged refusal and in call order. The canAdd refusals, the
    // readiness queries and the append after markAsFinished add none.
    EXPECT_EQ(consoleLines(), (std::vector<std::string> {
        "AssetWriter: startSessionAtSourceTime needs a numeric time, once, after startWriting",
        "AssetWriter: append before startWriting and startSessionAtSourceTime",
        "AssetWriter: finishWriting when the status is unknown",
        "AssetWriter: startWriting when the status is writing",
        "AssetWriter: append before startWriting and startSessionAtSourceTime",
        "AssetWriterInput: the transform cannot change after writing has started",
        "AssetWriterInput: a buffer's time must follow the previous buffer's",
        "AssetWriter: finishWriting when the status is completed",
        "AssetWriter: cancelWriting when the status is completed",
    }));
}

TEST_F(WriterTest, OnlyFileURLsMakeAWriter)
{
    // A non-file URL gives no writer at all, and the console line quotes the URL.
    EXPECT_FALSE(AssetWriter::create(*URL::fromString("https://example.com/movie.MOV"), AssetWriter::FileType::quickTimeMovie));
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "AssetWriter: the output URL must be a file URL: https://example.com/movie.MOV" });
}

}
}
