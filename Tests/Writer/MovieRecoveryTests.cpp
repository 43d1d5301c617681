#include "Tests/Writer/WriterTest.hpp"

#include "Kit/Writer/MovieRecovery.hpp"
#include "Tests/Support/ChildProcess.hpp"

#include <fstream>
#include <iterator>

namespace kit::testing {
namespace {

constexpr double frameSeconds = 1.0 / 30;

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int appendedFrames(const std::optional<std::string>& line)
{
    return line && line->rfind("appended ", 0) == 0 ? std::stoi(line->substr(9)) : 0;
}

class MovieRecoveryTest : public WriterTest {
protected:
    // Starts the recording child, whose picture starts at `firstVideoFrame` (its sound at 0).
    std::unique_ptr<ChildProcess> startChild(const std::filesystem::path& path, int firstVideoFrame = 0)
    {
        return std::make_unique<ChildProcess>(std::vector<std::string> { WRITER_RECORDING_CHILD, "record", path.string(), std::to_string(firstVideoFrame) });
    }
    // Lets the child record until it has appended `frames` frames of media, then kills it; the
    // frames of media it had appended, 0 when it never got there.
    static int killAfter(ChildProcess& child, int frames)
    {
        std::optional<std::string> line;
        do
            line = child.readLine();
        while (line && appendedFrames(line) < frames);
        child.killAndReap();
        return appendedFrames(line);
    }
};

TEST_F(MovieRecoveryTest, AKilledRecordingBecomesAPlainMovieInSyncUpToItsLastWholeFragment)
{
    // The picture starts 7 frames after the sound, as a late first camera frame would.
    constexpr int firstVideoFrame = 7;
    // A fragment is cut at least every half second; a few frames may wait unencoded at the kill.
    // What a user may lose is a second.
    constexpr double lostAtMost = 1.0;
    for (int frames : { 40, 75, 160 }) {
        SCOPED_TRACE("killed after " + std::to_string(frames) + " frames");
        auto path = moviePath("killed " + std::to_string(frames));
        auto child = startChild(path, firstVideoFrame);
        ASSERT_TRUE(child->started());
        int appended = killAfter(*child, frames);
        ASSERT_GE(appended, frames) << "the child stopped early";
        auto killed = contents(path);
        EXPECT_EQ(MovieRecovery::inspect(path).outcome, MovieRecovery::Outcome::unfinished);
        EXPECT_EQ(contents(path), killed);

        auto result = MovieRecovery::recoverInPlace(path);
        ASSERT_EQ(result.outcome, MovieRecovery::Outcome::recovered) << result.reason;
        std::string error;
        auto movie = probeMovie(path, &error);
        ASSERT_TRUE(movie) << error;
        EXPECT_FALSE(movie->hasBox("moof"));
        EXPECT_TRUE(movie->hasBox("moov"));
        auto* video = movie->video();
        auto* audio = movie->audio();
        ASSERT_TRUE(video && audio);
        EXPECT_EQ(video->decodeErrors, 0);
        EXPECT_EQ(audio->decodeErrors, 0);
        EXPECT_EQ(video->decodedFrames, video->packets);
        EXPECT_NEAR(video->startSeconds, firstVideoFrame * frameSeconds, 0.002);
        EXPECT_NEAR(audio->startSeconds, 0, 0.002);
        // What a player shows: every decoded frame for a thirtieth of a second from the start.
        double decodedSeconds = video->startSeconds + video->decodedFrames * frameSeconds;
        ASSERT_TRUE(movie->headerDurationSeconds);
        EXPECT_NEAR(*movie->headerDurationSeconds, decodedSeconds, frameSeconds);
        EXPECT_GE(decodedSeconds, appended * frameSeconds - lostAtMost);
        // Every sound packet kept plays whole (the first is the encoder's priming, before 0).
        EXPECT_NEAR(audio->endSeconds, (audio->packets - 1) * 1024.0 / 44100, 0.001);
        EXPECT_NEAR(audio->endSeconds, decodedSeconds, 0.1);
        EXPECT_FALSE(std::filesystem::exists(path.parent_path() / ("." + path.filename().string() + ".finishing")));

        // Once finished it is a movie like any other, and recovery leaves it alone.
        auto finished = contents(path);
        EXPECT_EQ(MovieRecovery::recoverInPlace(path).outcome, MovieRecovery::Outcome::finished);
        EXPECT_EQ(contents(path), finished);
    }
}

TEST_F(MovieRecoveryTest, LeavesAFinishedMovieUntouched)
{
    auto recording = makeRecording("finished", videoSettings(320, 240), audioSettings());
    ASSERT_TRUE(record(recording, MediaTime::zero(), 20));
    ASSERT_TRUE(finishAndWait(*recording.writer));
    auto before = contents(recording.path);
    auto modified = std::filesystem::last_write_time(recording.path);

    auto result = MovieRecovery::recoverInPlace(recording.path);

    EXPECT_EQ(result.outcome, MovieRecovery::Outcome::finished);
    EXPECT_EQ(contents(recording.path), before);
    EXPECT_EQ(std::filesystem::last_write_time(recording.path), modified);
}

TEST_F(MovieRecoveryTest, LeavesARecordingThatIsStillGoingAlone)
{
    auto path = moviePath("live");
    auto child = startChild(path);
    ASSERT_TRUE(child->started());
    std::optional<std::string> line;
    do
        line = child->readLine();
    while (line && appendedFrames(line) < 45);
    ASSERT_TRUE(line);

    EXPECT_EQ(MovieRecovery::recoverInPlace(path).outcome, MovieRecovery::Outcome::inUse);
    auto movie = probeMovie(path);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->hasBox("moof"));

    // Its writer's lock goes with the process.
    child->killAndReap();
    EXPECT_EQ(MovieRecovery::recoverInPlace(path).outcome, MovieRecovery::Outcome::recovered);
}

TEST_F(MovieRecoveryTest, ReportsFilesItCannotRecoverAndLeavesThemAsTheyWere)
{
    // Material: a recording killed after two seconds, and one killed before its first fragment.
    auto killedPath = moviePath("source");
    auto child = startChild(killedPath);
    ASSERT_TRUE(child->started());
    ASSERT_GE(killAfter(*child, 60), 60);
    auto killed = contents(killedPath);
    auto early = moviePath("early");
    child = startChild(early);
    ASSERT_TRUE(child->started());
    ASSERT_GE(killAfter(*child, 3), 3);
    auto headerEnd = killed.find("moof") - 4;
    ASSERT_NE(killed.find("moof"), std::string::npos);

    struct Case {
        const char* name;
        std::string bytes;
        MovieRecovery::Outcome outcome;
        const char* reason;
    } cases[] = {
        { "empty", "", MovieRecovery::Outcome::unreadable, "no movie header" },
        { "text", "these are not the bytes of a movie\n", MovieRecovery::Outcome::unreadable, "not a movie" },
        { "huge box", std::string("\xff\xff\xff\xff" "ftypqt  ", 12), MovieRecovery::Outcome::unreadable, "no movie header" },
        { "cut in its header", killed.substr(0, 60), MovieRecovery::Outcome::unreadable, "no movie header" },
        { "header only", killed.substr(0, headerEnd), MovieRecovery::Outcome::failed, "no whole fragment was written" },
        { "cut in its first fragment", killed.substr(0, headerEnd + 300), MovieRecovery::Outcome::failed, "no whole fragment was written" },
        { "killed early", contents(early), MovieRecovery::Outcome::failed, "no whole fragment was written" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = moviePath(c.name);
        write(path, c.bytes);
        EXPECT_EQ(MovieRecovery::inspect(path).outcome, c.outcome);
        auto result = MovieRecovery::recoverInPlace(path);
        EXPECT_EQ(MovieRecovery::outcomeName(result.outcome), std::string(MovieRecovery::outcomeName(c.outcome)));
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(contents(path), c.bytes);
    }
    EXPECT_EQ(MovieRecovery::recoverInPlace(moviePath("missing")).outcome, MovieRecovery::Outcome::unreadable);
}

TEST_F(MovieRecoveryTest, KeepsTheWholeFragmentsOfAFileCutInTheMiddleOfOne)
{
    // A kill while the kernel had only part of a fragment: everything before it is kept.
    auto source = moviePath("source");
    auto child = startChild(source);
    ASSERT_TRUE(child->started());
    ASSERT_GE(killAfter(*child, 100), 100);
    auto whole = contents(source);
    auto lastFragment = whole.rfind("moof") - 4;
    auto fragmentSize = whole.size() - lastFragment;
    struct Case {
        const char* name;
        size_t cut; // bytes of the last fragment kept
    } cases[] = { { "in its moof", 20 }, { "in its mdat", fragmentSize / 2 }, { "one byte short", fragmentSize - 1 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = moviePath(c.name);
        write(path, whole.substr(0, lastFragment + c.cut));

        auto result = MovieRecovery::recoverInPlace(path);

        ASSERT_EQ(result.outcome, MovieRecovery::Outcome::recovered) << result.reason;
        auto movie = probeMovie(path);
        ASSERT_TRUE(movie && movie->video() && movie->audio());
        EXPECT_EQ(movie->video()->decodeErrors, 0);
        EXPECT_EQ(movie->audio()->decodeErrors, 0);
        EXPECT_GT(movie->video()->endSeconds, 1.0);
        EXPECT_NEAR(*movie->headerDurationSeconds, movie->video()->startSeconds + movie->video()->decodedFrames * frameSeconds, frameSeconds);
    }
}

}
}
