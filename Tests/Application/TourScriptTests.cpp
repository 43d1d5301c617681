#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/PNGCodec.hpp"
#include "Tests/Support/ChildProcess.hpp"
#include "Tests/Support/KitTest.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

class TourScriptTest : public KitTest {
protected:
    std::filesystem::path folder() const { return sandboxRoot() / "tour"; }

    // The bundled tour with its screenshots put in the test's folder.
    std::filesystem::path writeScript() const
    {
        std::ifstream tour(TOUR_SCRIPT);
        std::ostringstream script;
        for (std::string line; std::getline(tour, line);) {
            if (line.starts_with("screenshot "))
                line = "screenshot " + (folder() / line.substr(11)).string();
            script << line << '\n';
        }
        auto path = folder() / "tour.script";
        std::ofstream(path) << script.str();
        return path;
    }
};

// The bundled tour visits every screen and control by a person's taps, its every `expect` holds
// (a failed step ends the run with status 1, naming it), each row's address reaches the host, and
// each screen is drawn into its screenshot.
TEST_F(TourScriptTest, TheTourReachesEveryScreenAndControl)
{
    std::filesystem::create_directories(folder());
    ChildProcess duvik({ DUVIK_EXECUTABLE, "--headless", "--home", (folder() / "home").string(), "--script", writeScript().string() });
    ASSERT_TRUE(duvik.started());
    std::string output;
    std::vector<std::string> opened;
    while (auto line = duvik.readLine(std::chrono::seconds(120))) {
        output += *line + '\n';
        if (line->starts_with("Open URL: "))
            opened.push_back(line->substr(10));
    }
    ASSERT_EQ(duvik.waitForExit(), 0) << output;
    EXPECT_EQ(opened, (std::vector<std::string> {
                          "https://duvik.example.com/privacy",
                          "https://duvik.example.com/terms",
                          "mailto:support@duvik.example.com",
                          "https://apps.example.com/app/duvik/id000000001?action=write-review",
                          "https://apps.example.com/app/tide-clock/id000000011",
                      }));

    for (const char* shot : { "tour-onboarding.png", "tour-capture.png", "tour-lights.png", "tour-recording.png", "tour-interrupted.png",
             "tour-settings.png", "tour-home.png" }) {
        SCOPED_TRACE(shot);
        std::ifstream file(folder() / shot, std::ios::binary);
        std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        auto png = PNGCodec::decode(bytes);
        ASSERT_TRUE(png.bitmap) << png.error;
        EXPECT_EQ(png.bitmap->width(), 390 * 3);
        EXPECT_EQ(png.bitmap->height(), 844 * 3);
    }
}

}
}
