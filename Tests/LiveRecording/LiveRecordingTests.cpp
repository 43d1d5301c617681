#include "Tests/Support/ScreenPainter.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/ProgramPath.hpp"
#include "Tests/Support/PulseAudioServer.hpp"
#include "Tests/Support/ServerEnvironment.hpp"
#include "Tests/Support/XvfbServer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <thread>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;

// The screen is the back camera, held in landscape: its 1920 × 1080 picture reaches the movie as
// the sensor's, turned a quarter clockwise into the 1080 × 1920 frame, and the movie's rotation
// turns it back. A point of the screen lands in the coded frame here.
struct FramePoint {
    int x, y;
};
FramePoint codedPointOfScreen(int x, int y)
{
    return { 1079 - y, x };
}

// Where duvik-record puts the PiP window in the coded frame: its normalised frame, (0.55, 0.06)
// sized 0.4 × 0.3.
constexpr FramePoint pipCentre { int(1080 * 0.75), int(1920 * 0.21) };



// Ten seconds of a sine at half of full scale, as raw 16-bit mono samples for pacat.
std::filesystem::path writeTone(const std::filesystem::path& folder, double frequency)
{
    auto path = folder / "tone.raw";
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 48000 * 10; ++i) {
        auto sample = int16_t(16000 * std::sin(2 * std::numbers::pi * frequency * i / 48000));
        file.write(reinterpret_cast<const char*>(&sample), sizeof sample);
    }
    return path;
}

// A build that cannot keep real time (a sanitizer's) loses most of a real-time recording's frames;
// what is left says nothing of where things were drawn. The count is duvik-record's last line.
std::optional<std::string> realTimeNotKept(const std::string& output)
{
    auto at = output.find("(dropped ");
    int dropped = 0, total = 0;
    if (at == std::string::npos || std::sscanf(output.c_str() + at, "(dropped %d of %d", &dropped, &total) != 2)
        return std::nullopt;
    if (dropped * 3 < total)
        return std::nullopt;
    return "the recording lost " + std::to_string(dropped) + " of " + std::to_string(total) + " frames: this build cannot film in real time";
}

bool looksLike(YCbCr sample, int red, int green, int blue)
{
    return distance(sample, bt709(red, green, blue)) < 30;
}

class LiveRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning()) << display.failure();
        ASSERT_TRUE(sound.isRunning()) << sound.failure();
        environment = std::make_unique<ServerEnvironment>(display, sound);
        movie = std::filesystem::path(sound.folder()) / "movie.mov";
        home = std::filesystem::path(sound.folder()) / "home";
    }

    std::vector<std::string> recordArguments(const std::string& seconds, const std::string& pip)
    {
        return { DUVIK_RECORD, "--home", home.string(), "--back", "screen", "--front", "simulated", "--microphone",
            "pulse:" + std::string(PulseAudioServer::nullSinkName) + ".monitor", "--pip", pip, "--seconds", seconds, "--output", movie.string() };
    }

    XvfbServer display;
    PulseAudioServer sound;
    std::unique_ptr<ServerEnvironment> environment;
    std::filesystem::path movie;
    std::filesystem::path home;
};

}

// A blue desktop with a red square that moves half-way through, and a 1 kHz tone played into the
// sound server: the movie plays upright at the screen's shape, shows the square where it was
// drawn before and after it moved, and sounds at the tone's pitch.
TEST_F(LiveRecordingTest, TheScreenAndAToneComeOutInTheMovieWhereTheyWere)
{
    ScreenPainter painter(display.displayName());
    ASSERT_TRUE(painter.isConnected());
    painter.paintBackground(0x2040c0);
    auto square = painter.addRectangle(200, 760, 240, 240, 0xe02020);
    auto pacat = findProgram("pacat");
    ASSERT_TRUE(pacat) << "pacat is not installed (scripts/install-deps.sh installs pulseaudio-utils)";
    ChildProcess player({ *pacat, "--playback", "--raw", "--device=" + std::string(PulseAudioServer::nullSinkName), "--format=s16le", "--rate=48000",
        "--channels=1", writeTone(sound.folder(), 1000).string() });

    ChildProcess record(recordArguments("4", "front"));
    ASSERT_TRUE(record.started());
    std::this_thread::sleep_for(2500ms);
    painter.move(square, 1400, 760);
    auto output = record.readRemaining();
    ASSERT_EQ(record.waitForExit(), 0) << output;
    if (auto reason = realTimeNotKept(output))
        GTEST_SKIP() << *reason;

    std::string error;
    auto probed = probeMovie(movie, &error, true);
    ASSERT_TRUE(probed) << error;
    auto* video = probed->video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 1080);
    EXPECT_EQ(video->height, 1920);
    ASSERT_TRUE(video->rotationDegrees);
    EXPECT_EQ(std::abs(std::lround(*video->rotationDegrees)), 90) << "plays in landscape, as the screen is";
    EXPECT_NEAR(video->endSeconds - video->startSeconds, 4, 0.5);

    auto& frames = probed->videoFrames;
    ASSERT_GT(frames.size(), 60u);
    auto before = codedPointOfScreen(200 + 120, 760 + 120);
    auto after = codedPointOfScreen(1400 + 120, 760 + 120);
    auto& first = frames[10];
    auto& last = frames[frames.size() - 5];
    EXPECT_TRUE(looksLike(first.at(before.x, before.y), 0xe0, 0x20, 0x20)) << "the square where it was drawn";
    EXPECT_TRUE(looksLike(first.at(after.x, after.y), 0x20, 0x40, 0xc0)) << "the desktop beside it";
    EXPECT_TRUE(looksLike(last.at(after.x, after.y), 0xe0, 0x20, 0x20)) << "the square where it moved";
    EXPECT_TRUE(looksLike(last.at(before.x, before.y), 0x20, 0x40, 0xc0));

    auto* audio = probed->audio();
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(audio->audioFrequency, 1000, 30);
    EXPECT_GT(audio->audioRMS, 0.1);
}

// The X server freezes for three seconds mid-recording: the movie goes on to its end with the
// other camera and the sound, the PiP window holds the screen's last picture dimmed, and the
// screen comes back by itself.
TEST_F(LiveRecordingTest, AFrozenScreenIsStoodInForDimmedAndComesBack)
{
    ScreenPainter painter(display.displayName());
    ASSERT_TRUE(painter.isConnected());
    painter.paintBackground(0x20e040);

    ChildProcess record(recordArguments("9", "back"));
    ASSERT_TRUE(record.started());
    std::this_thread::sleep_for(2500ms);
    ASSERT_EQ(kill(display.pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(kill(display.pid(), SIGCONT), 0);
    auto output = record.readRemaining();
    ASSERT_EQ(record.waitForExit(), 0) << output;
    if (auto reason = realTimeNotKept(output))
        GTEST_SKIP() << *reason;
    EXPECT_NE(output.find("Capture: screen " + display.displayName() + " stopped delivering; showing its last picture dimmed"), std::string::npos) << output;
    EXPECT_NE(output.find("Capture: screen " + display.displayName() + " is back"), std::string::npos) << output;

    std::string error;
    auto probed = probeMovie(movie, &error, true);
    ASSERT_TRUE(probed) << error;
    auto* video = probed->video();
    ASSERT_NE(video, nullptr);
    EXPECT_NEAR(video->endSeconds - video->startSeconds, 9, 0.6) << "the movie goes on to its end";
    EXPECT_GT(probed->audio()->endSeconds, 8.4);

    // The PiP window's middle through the movie: bright, then dimmed for a while as the screen
    // froze, then bright again to the end.
    auto& frames = probed->videoFrames;
    ASSERT_GT(frames.size(), 30u);
    auto bright = bt709(0x20, 0xe0, 0x40).y;
    auto isBright = [&](const ProbedFrame& frame) { return std::abs(frame.at(pipCentre.x, pipCentre.y).y - bright) < 20; };
    auto isDimmed = [&](const ProbedFrame& frame) { return frame.at(pipCentre.x, pipCentre.y).y < bright * 0.6; };
    EXPECT_TRUE(isBright(frames[5]));
    auto firstDimmed = std::find_if(frames.begin(), frames.end(), isDimmed);
    ASSERT_NE(firstDimmed, frames.end()) << "dimmed while the screen is frozen";
    auto dimmedFor = std::find_if_not(firstDimmed, frames.end(), isDimmed)->seconds - firstDimmed->seconds;
    EXPECT_GT(dimmedFor, 1.5) << "from half a second into the freeze to its end";
    EXPECT_TRUE(isBright(frames.back())) << "the screen is back";
    // The other camera filled the frame all along: no hole in the picture while the screen hung.
    double largestGap = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        largestGap = std::max(largestGap, frames[i].seconds - frames[i - 1].seconds);
    EXPECT_LT(largestGap, 0.3);
}

}
