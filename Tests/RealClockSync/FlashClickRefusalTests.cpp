/*
 * Starts private X and PulseAudio servers, then runs duvik-flash-click against them once for each
 * bad argument or missing device. Each case checks that the first output line names the problem. A
 * usage line must follow only when the status is 2, and no further line may appear. The exit
 * status must match the case's.
 */
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/PulseAudioServer.hpp"
#include "Tests/Support/XvfbServer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;

// A bad command line or a device that is not there: one line that names it, and an exit status,
// before anything flashes or clicks.
TEST(FlashClickRefusalTest, NamesWhatIsWrongAndExits)
{
    XvfbServer display;
    ASSERT_TRUE(display.isRunning()) << display.failure();
    PulseAudioServer sound;
    ASSERT_TRUE(sound.isRunning()) << sound.failure();
    // The tool uses the private display unless a case passes --display.
    setenv("DISPLAY", display.displayName().c_str(), 1);

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string line;
        std::string server = {}; // PULSE_SERVER, when not the test's own
    };
    const Case cases[] = {
        { "unknown option", { "--flash" }, 2, "duvik-flash-click: unknown argument --flash" },
        { "option without its value", { "--sink" }, 2, "duvik-flash-click: --sink needs a value" },
        { "no seconds", { "--seconds=0" }, 2, "duvik-flash-click: --seconds 0: not a number of seconds above 0" },
        { "seconds that are no number", { "--seconds", "ten" }, 2, "duvik-flash-click: --seconds ten: not a number of seconds above 0" },
        { "a display that is not there", { "--display", ":987" }, 1, "duvik-flash-click: cannot open the X display \":987\"" },
        { "a sink that is not there", { "--sink", "nowhere" }, 1, "duvik-flash-click: cannot play into nowhere: No such entity" },
        { "a sound server that is not there", {}, 1, "duvik-flash-click: cannot reach the sound server: ", "unix:" + (sound.folder() / "nowhere").string() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable is set on every pass, so a case that points at a missing server does not
        // carry over to the cases after it.
        setenv("PULSE_SERVER", (c.server.empty() ? sound.address() : c.server).c_str(), 1);
        std::vector<std::string> arguments { DUVIK_FLASH_CLICK };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess tool(arguments);
        // The read waits up to 30 s and gives no value if no line arrives.
        auto line = tool.readLine(30s);
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->starts_with(c.line)) << *line;
        // A bad command line is followed by the usage; a device's failure stands alone.
        auto next = tool.readLine(30s);
        // Status 2 marks a command-line error, the only kind followed by usage.
        if (c.status == 2) {
            EXPECT_TRUE(next && next->starts_with("usage: duvik-flash-click")) << next.value_or("no usage");
            next = tool.readLine(30s);
        }
        // Getting no value here means the tool wrote nothing further.
        EXPECT_EQ(next, std::nullopt);
        EXPECT_EQ(tool.waitForExit(), c.status);
    }
    unsetenv("DISPLAY");
    unsetenv("PULSE_SERVER");
}

}
}
