#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/KitTest.hpp"

#include <fstream>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

class SettingsScriptTest : public KitTest { };

// The `duvik` program, headless, taps its way through the settings screen by the words it shows,
// as a person reads them: every address a row or a tile leads to is the line the host prints, in
// the order tapped, and after Done the screen is gone. A tile's name, like the row around it, only
// selects the row ("nothing"); its icon, which shows no words, is named by its identifier.
TEST_F(SettingsScriptTest, EveryRowAndTileOpensItsAddressAndDoneCloses)
{
    auto script = sandboxRoot() / "settings.script";
    std::ofstream(script) << "tap continueButton\n"
                             "answer camera allow\n"
                             "answer microphone allow\n"
                             "answer notifications allow\n"
                             "wait 1\n"
                             "tap settingsButton\n"
                             "wait 0.5\n"
                             "tap Privacy Policy\n"
                             "tap Terms of use\n"
                             "tap Support\n"
                             "tap Version\n"
                             "tap Rate Us\n"
                             "tap Tide Clock\n"
                             "tap tideclockIcon\n"
                             "tap Done\n"
                             "wait 0.5\n"
                             "tap Privacy Policy\n";
    ChildProcess duvik({ DUVIK_EXECUTABLE, "--headless", "--home", (sandboxRoot() / "home").string(), "--script", script.string() });
    ASSERT_TRUE(duvik.started());
    std::vector<std::string> lines;
    while (auto line = duvik.readLine(std::chrono::seconds(120))) {
        if (line->starts_with("Open URL: ") || line->starts_with("line ") || *line == "nothing")
            lines.push_back(*line);
    }
    EXPECT_EQ(duvik.waitForExit(), 1);
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "Open URL: https://duvik.example.com/privacy",
                         "Open URL: https://duvik.example.com/terms",
                         "Open URL: mailto:support@duvik.example.com",
                         "nothing",
                         "Open URL: https://apps.example.com/app/duvik/id000000001?action=write-review",
                         "nothing",
                         "Open URL: https://apps.example.com/app/tide-clock/id000000011",
                         "line 17: tap Privacy Policy: no view Privacy Policy",
                     }));
}

}
}
