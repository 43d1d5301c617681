#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/PulseAudioServer.hpp"
#include "Tests/Support/ServerEnvironment.hpp"
#include "Tests/Support/XvfbServer.hpp"
#include "Tools/AVSyncProbe/AVSyncProbe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* recordingSeconds = "8";
// Half the flashes of the recording: the first second may fall before the session runs.
constexpr size_t leastPairs = 4;
// A recording that dropped more than this share of its frames ran on a machine that could not
// keep up (a sanitizer's build, a busy machine): its offsets measure the dropping.
constexpr double mostDroppedShare = 0.2;
// A frame at 30 fps: a flash is seen by the first grab after it, up to a frame later.
constexpr double offsetGoalSeconds = 0.033;

// The share of its video frames the recording dropped, from duvik-record's last line ("Recorded
// ... (dropped N of M video frames)").
std::optional<double> droppedShare(const std::string& recorded)
{
    auto at = recorded.rfind("(dropped ");
    long dropped = 0, frames = 0;
    if (at == std::string::npos || std::sscanf(recorded.c_str() + at, "(dropped %ld of %ld", &dropped, &frames) != 2 || frames <= 0)
        return std::nullopt;
    return double(dropped) / double(frames);
}



// duvik-flash-click flashes a private X server's screen and clicks into a private sound server's
// null sink on one clock, while duvik-record films that screen as its back camera and hears the
// sink's monitor as its microphone, each on its own device's clock: in the movie each click sits
// with its flash.
TEST(RealClockSyncTest, ClicksStayWithTheirFlashesInARecordingOfTheScreen)
{
    XvfbServer display;
    ASSERT_TRUE(display.isRunning()) << display.failure();
    PulseAudioServer sound;
    ASSERT_TRUE(sound.isRunning()) << sound.failure();
    ServerEnvironment environment(display, sound);

    ChildProcess flashClick({ DUVIK_FLASH_CLICK, "--sink", PulseAudioServer::nullSinkName });
    auto started = flashClick.readLine(30s);
    ASSERT_TRUE(started && started->starts_with("duvik-flash-click: screen")) << started.value_or("no line") << '\n' << flashClick.readRemaining();

    auto movie = sound.folder() / "screen.mov";
    ChildProcess record({ DUVIK_RECORD, "--back", "screen", "--front", "simulated", "--microphone", "pulse:" + std::string(PulseAudioServer::nullSinkName) + ".monitor",
        "--seconds", recordingSeconds, "--home", (sound.folder() / "home").string(), "--output", movie.string() });
    std::string recorded = record.readRemaining();
    ASSERT_EQ(record.waitForExit(), 0) << recorded;
    flashClick.killAndReap();

    std::string error;
    auto report = AVSyncProbe::measure(movie, &error);
    ASSERT_TRUE(report) << error;
    // A flash whose first lit frame was dropped is seen late by whole frames: that is the dropping,
    // which the recorder's last line counts, not the sound's distance from the picture.
    std::printf("%s", recorded.substr(recorded.rfind('\n', recorded.size() - 2) + 1).c_str());
    double sum = 0;
    size_t counted = 0;
    for (auto& pair : report->pairs) {
        std::printf("flash %.3f s, click %.3f s, offset %+.2f ms%s\n", pair.flashSeconds, pair.clickSeconds, pair.offsetSeconds() * 1000,
            pair.flashAfterGap ? " (flash after dropped frames: left out)" : "");
        if (!pair.flashAfterGap)
            sum += pair.offsetSeconds(), ++counted;
    }
    double mean = counted ? sum / double(counted) : 0;
    std::printf("flashes %zu, clicks %zu, paired %zu, counted %zu; mean offset %+.2f ms (goal within +-%.0f ms)\n", report->flashes.size(), report->clicks.size(),
        report->pairs.size(), counted, mean * 1000, offsetGoalSeconds * 1000);
    ASSERT_FALSE(report->pairs.empty()) << recorded;
    auto dropped = droppedShare(recorded);
    ASSERT_TRUE(dropped) << recorded;
    if (*dropped > mostDroppedShare)
        GTEST_SKIP() << "the recording dropped " << std::lround(*dropped * 100) << " % of its frames: too many to measure the sound against the picture";
    ASSERT_GE(counted, leastPairs) << recorded;
    EXPECT_LE(std::abs(mean), offsetGoalSeconds);
}

}
}
