#include "Tests/Writer/WriterTest.hpp"

#include "Tests/Support/ChildProcess.hpp"

namespace kit::testing {
namespace {

TEST_F(WriterTest, AKilledRecordingLeavesAMovieReadableUpToItsLastSecond)
{
    // The child records at a camera's pace into real-time inputs, so at the kill at most a
    // queue of frames waits unencoded; with the fragment being filled (at most half a second) that
    // is all that is lost.
    constexpr int framesPerSecond = 30;
    constexpr int queuedFrames = 3;
    for (int killAfter : { 20, 50, 95 }) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " frames");
        auto path = moviePath("killed " + std::to_string(killAfter));
        ChildProcess child({ WRITER_RECORDING_CHILD, "record", path.string() });
        ASSERT_TRUE(child.started());
        auto appended = [](const std::optional<std::string>& line) { return line && line->rfind("appended ", 0) == 0 ? std::stoi(line->substr(9)) : 0; };
        std::optional<std::string> line;
        do
            line = child.readLine();
        while (line && appended(line) < killAfter);
        ASSERT_TRUE(line) << "the child stopped before appending " << killAfter << " frames";
        child.killAndReap();

        std::string error;
        auto movie = probeMovie(path, &error);
        ASSERT_TRUE(movie) << error;
        auto* video = movie->video();
        auto* audio = movie->audio();
        ASSERT_TRUE(video && audio);
        EXPECT_EQ(video->codec, "h264");
        EXPECT_EQ(video->decodeErrors, 0);
        EXPECT_EQ(audio->decodeErrors, 0);
        double appendedSeconds = double(killAfter) / framesPerSecond;
        double lostAtMost = 1.0 + double(queuedFrames) / framesPerSecond;
        EXPECT_GE(video->endSeconds, appendedSeconds - lostAtMost);
        EXPECT_EQ(video->decodedFrames, video->packets);
        if (appendedSeconds > lostAtMost) {
            EXPECT_TRUE(movie->hasBox("moof"));
        }
    }
}

TEST_F(WriterTest, AFileSizeLimitMidRecordingFailsTheWriter)
{
    auto path = moviePath("too large");
    ChildProcess child({ WRITER_RECORDING_CHILD, "fill", path.string() }, 64 * 1024);
    ASSERT_TRUE(child.started());
    // The child prints the writer's console line, then its status.
    std::optional<std::string> line;
    do
        line = child.readLine();
    while (line && line->rfind("status ", 0) != 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->rfind("status failed ", 0), 0u) << *line;
    EXPECT_NE(line->find("File too large"), std::string::npos) << *line;
}

}
}
