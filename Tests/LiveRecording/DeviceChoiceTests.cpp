/*
 * Runs the application and recorder programs as child processes against the test's virtual X
 * server and sound server, passed in through DISPLAY and PULSE_SERVER. It checks device listing
 * and device choice on the command line. A device that is absent, named twice or given with
 * conflicting options must end the run with status 2 and one leading error line, before the
 * per-test home folder exists. A listing that finds nothing exits with status 1. A lone screen
 * camera runs a short script through the application.
 */
#include "Tests/Support/ProgramRun.hpp"
#include "Tests/Support/PulseAudioServer.hpp"
#include "Tests/Support/XvfbServer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kit::testing {
namespace {

class DeviceChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning()) << display.failure();
        ASSERT_TRUE(sound.isRunning()) << sound.failure();
        // The home folder is not made here; the refusal tests check that it never appears.
        home = sound.folder() / "home";
    }
    // Environment entries that point the child programs at the test's display and sound server.
    std::vector<std::string> servers() const { return { "DISPLAY=" + display.displayName(), "PULSE_SERVER=" + sound.address() }; }

    XvfbServer display;
    PulseAudioServer sound;
    std::filesystem::path home;
};

}

TEST_F(DeviceChoiceTest, ListsTheScreenAndTheSoundServersSourcesOneALine)
{
    auto listed = ProgramRun::run({ DUVIK_APP, "--list-devices" }, servers());
    EXPECT_EQ(listed.status, 0) << listed.joined();
    auto line = [&](const std::string& id) {
        // Finds the line that begins with the device id followed by a space.
        return std::find_if(listed.lines.begin(), listed.lines.end(), [&](auto& text) { return text.starts_with(id + " "); });
    };
    ASSERT_NE(line("screen"), listed.lines.end()) << listed.joined();
    EXPECT_NE(line("screen")->find(" screen "), std::string::npos);
    auto monitor = line("pulse:" + std::string(PulseAudioServer::nullSinkName) + ".monitor");
    ASSERT_NE(monitor, listed.lines.end()) << listed.joined();
    EXPECT_NE(monitor->find(" microphone "), std::string::npos);

    // With no DISPLAY entry and PULSE_SERVER at a socket path that was never made, the run must
    // find nothing and exit with 1.
    auto nothing = ProgramRun::run({ DUVIK_APP, "--list-devices" }, { "PULSE_SERVER=unix:" + (sound.folder() / "nowhere").string() });
    EXPECT_EQ(nothing.status, 1);
    EXPECT_TRUE(nothing.printed("no webcam, screen or microphone found; run duvik without --back, --front and --microphone")) << nothing.joined();
}

// A device that is not there or cannot be used is refused at the door: one line that names it,
// exit 2, before any window, with nothing made in the sandbox.
TEST_F(DeviceChoiceTest, ABadDeviceIsOneLineAndExitTwoWithNothingCreated)
{
    const std::string monitor = "pulse:" + std::string(PulseAudioServer::nullSinkName) + ".monitor";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
        bool withServers = true;
    } cases[] = {
        { { DUVIK_APP, "--back", "v4l2:usb-0000:00:14.0-9" }, "duvik: --back v4l2:usb-0000:00:14.0-9: no such camera (see --list-devices)" },
        { { DUVIK_APP, "--front", "nope" }, "duvik: --front nope: no such camera (see --list-devices)" },
        { { DUVIK_APP, "--back", "screen", "--front", "screen" }, "duvik: --back and --front both name screen: one device can be one camera" },
        { { DUVIK_APP, "--microphone", "pulse:nope" }, "duvik: --microphone pulse:nope: no such microphone (see --list-devices)" },
        { { DUVIK_APP, "--back", "screen" }, "duvik: --back screen: no X display (DISPLAY is not set)", false },
        { { DUVIK_APP, "--camera", "movie.mov", "--back", "screen" }, "duvik: --camera plays a movie as both cameras; it cannot go with --back or --front" },
        { { DUVIK_RECORD, "--back", "screen" }, "duvik-record: a recording films two cameras: give --back and --front together (one may be simulated)" },
        { { DUVIK_RECORD, "--back", "screen", "--front", "simulated", "--microphone", "pulse:nope" }, "duvik-record: --microphone pulse:nope: no such microphone (see --list-devices)" },
    };
    for (auto& c : cases) {
        auto arguments = c.arguments;
        // --home goes right after the program path, so every run uses the test's own home folder.
        arguments.insert(arguments.begin() + 1, { "--home", home.string() });
        SCOPED_TRACE(joinedLines(arguments));
        // A case with withServers false passes an empty list, and its expected line is the one for
        // DISPLAY not being set.
        auto result = ProgramRun::run(arguments, c.withServers ? servers() : std::vector<std::string> {});
        EXPECT_EQ(result.status, 2);
        ASSERT_FALSE(result.lines.empty());
        EXPECT_EQ(result.lines.front(), c.line) << result.joined();
        // Checked after every case: no refused run may create the home folder.
        EXPECT_FALSE(std::filesystem::exists(home));
    }

    // A display that went away: the screen cannot be filmed, and says why.
    auto gone = display.displayName();
    // The display name is kept before the server stops, so the run is pointed at a display that is
    // gone.
    display.stop();
    auto result = ProgramRun::run({ DUVIK_APP, "--home", home.string(), "--back", "screen", "--front", "simulated" }, { "DISPLAY=" + gone });
    EXPECT_EQ(result.status, 2);
    ASSERT_EQ(result.lines.size(), 1u) << result.joined();
    EXPECT_TRUE(result.lines.front().starts_with("duvik: --back screen: ")) << result.lines.front();
    EXPECT_FALSE(std::filesystem::exists(home));
}

// One camera alone makes a single-camera phone: the application says so with its own alert.
TEST_F(DeviceChoiceTest, ALoneCameraMakesASingleCameraPhone)
{
    auto script = sound.folder() / "lone.script";
    std::ofstream(script) << "tap continueButton\nanswer camera allow\nanswer microphone allow\nwait 1\ndump\n";
    // Only --back is given, so the application runs with one camera and must still exit with 0,
    // where the recorder refuses a lone camera in the case above.
    auto result = ProgramRun::run({ DUVIK_APP, "--home", home.string(), "--back", "screen", "--script", script.string() }, servers());
    EXPECT_EQ(result.status, 0) << result.joined();
    EXPECT_TRUE(result.printed("Your device does not support using multiple cameras")) << result.joined();
}

}
