#include "Kit/Capture/Scene/StreetScene.hpp"
#include "Tests/Support/KitTest.hpp"
#include "Tests/Support/MovieProbe.hpp"
#include "Tests/Support/ProgramRun.hpp"
#include "Tests/Support/SyntheticPicture.hpp"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// An alert's button acts once the alert has gone, after its fade: the steps wait for it.
constexpr const char* onboardingWithoutCamera = "tap continueButton\n"
                                                "answer camera deny\n"
                                                "answer microphone allow\n"
                                                "answer notifications allow\n"
                                                "wait 1\n";

// The `duvik` program, headless, on a home of the test's own that outlives a run, so that a
// second run is the next launch of the same installation.
class SystemSettingsScriptTest : public KitTest {
protected:
    std::filesystem::path home() const { return sandboxRoot() / "home"; }

    ProgramRun runScript(const std::string& name, const std::string& steps)
    {
        auto script = sandboxRoot() / name;
        std::ofstream(script) << steps;
        return ProgramRun::run({ DUVIK_EXECUTABLE, "--headless", "--home", home().string(), "--script", script.string() });
    }

    std::vector<std::filesystem::path> movies() const
    {
        std::vector<std::filesystem::path> found;
        if (std::filesystem::is_directory(home() / "Photos"))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home() / "Photos"))
                if (entry.path().extension() == ".mov")
                    found.push_back(entry.path());
        return found;
    }

    static size_t count(const ProgramRun& run, const std::string& part)
    {
        return size_t(std::count_if(run.lines.begin(), run.lines.end(), [&](auto& line) { return line.find(part) != std::string::npos; }));
    }
};

// The camera refused at the prompt: the "Restricted" alert's Settings button opens the phone's
// page, where the camera is switched on by a tap; back in the application the session gets its
// cameras and films, without a new launch.
TEST_F(SystemSettingsScriptTest, TheCameraSwitchedOnInSettingsReachesTheRunningApplication)
{
    auto run = runScript("grant.script", std::string(onboardingWithoutCamera) + "tap Settings\n"
                                                                              "wait 1\n"
                                                                              "expect cameraSwitch exists\n"
                                                                              "tap Camera\n"
                                                                              "tap \u2039 Duvik\n"
                                                                              "wait 1\n"
                                                                              "tap recordButton\n"
                                                                              "wait 3\n"
                                                                              "tap recordButton\n"
                                                                              "answer photos allow\n"
                                                                              "wait 4\n"
                                                                              "expect library 1\n");
    ASSERT_EQ(run.status, 0) << run.joined();
    EXPECT_TRUE(run.printed("Settings opened: true")) << run.joined();
    EXPECT_EQ(count(run, "launched again"), 0u) << run.joined();

    auto found = movies();
    ASSERT_EQ(found.size(), 1u) << run.joined();
    std::string error;
    auto movie = probeMovie(found[0], &error, true);
    ASSERT_TRUE(movie) << error;
#if defined(__SANITIZE_THREAD__)
    constexpr size_t leastFrames = 4;
#else
    constexpr size_t leastFrames = 30;
#endif
    ASSERT_GE(movie->videoFrames.size(), leastFrames);
    // The back camera's sky, not the black of a session without cameras.
    auto sky = SyntheticCameraSource::Colour { uint8_t(StreetScene::zenith.red), uint8_t(StreetScene::zenith.green), uint8_t(StreetScene::zenith.blue) };
    EXPECT_GT(SyntheticPicture(movie->videoFrames.back()).shareOf(sky, PictureRect { 20, 20, 150, 150 }), 0.9);
}

// The microphone switched off while the page is open ends the application; "‹ Duvik" launches
// it again, once, and the new launch finds the microphone refused: its own "Restricted" alert
// says so. Switching the microphone back on gives it back without another launch.
TEST_F(SystemSettingsScriptTest, AWithdrawnPermissionEndsTheApplicationAndItsNextLaunchSeesIt)
{
    auto tree = sandboxRoot() / "relaunched.json";
    auto run = runScript("withdraw.script", std::string(onboardingWithoutCamera) + "tap Settings\n"
                                                                                 "wait 1\n"
                                                                                 "tap Camera\n"
                                                                                 "tap Microphone\n"
                                                                                 "tap \u2039 Duvik\n"
                                                                                 "wait 1\n"
                                                                                 "dump " + tree.string() + "\n"
                                                                                 "tap Settings\n"
                                                                                 "wait 1\n"
                                                                                 "tap Microphone\n"
                                                                                 "tap \u2039 Duvik\n"
                                                                                 "wait 1\n"
                                                                                 "expect recordButton visible\n");
    ASSERT_EQ(run.status, 0) << run.joined();
    EXPECT_EQ(count(run, "Duvik launched again: the system ended it when microphone access was withdrawn"), 1u) << run.joined();
    EXPECT_EQ(count(run, "launched again"), 1u) << run.joined();
    std::ifstream dumped(tree);
    std::string text((std::istreambuf_iterator<char>(dumped)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("preventing us from accessing your microphone"), std::string::npos) << text;
}

// A movie the library refused stays in tmp/, and the next launch says so, in a line and on the
// thumbnail button; Full Access given on the Settings page (from the photo's "Restricted" alert)
// brings it into the library on the way back, with one line, and the button no longer waits.
TEST_F(SystemSettingsScriptTest, AMovieKeptInTmpIsOfferedAgainOnceThePhotoLibraryMayTakeIt)
{
    auto first = runScript("refuse.script", "tap continueButton\n"
                                            "answer camera allow\n"
                                            "answer microphone allow\n"
                                            "answer notifications allow\n"
                                            "wait 1\n"
                                            "tap recordButton\n"
                                            "wait 3\n"
                                            "tap recordButton\n"
                                            "answer photos deny\n"
                                            "wait 4\n"
                                            "expect waitingRecordingsBadge text 1\n"
                                            "expect library 0\n");
    ASSERT_EQ(first.status, 0) << first.joined();

    auto next = runScript("offer.script", "wait 2\n"
                                          "expect waitingRecordingsBadge text 1\n"
                                          "tap photoButton\n"
                                          "wait 3\n"
                                          "tap Settings\n"
                                          "wait 1\n"
                                          "tap Full Access\n"
                                          "tap \u2039 Duvik\n"
                                          "wait 3\n"
                                          "expect waitingRecordingsBadge hidden\n"
                                          "expect library 1\n");
    ASSERT_EQ(next.status, 0) << next.joined();
    EXPECT_EQ(count(next, "left in tmp/ until the photo library may be used"), 1u) << next.joined();
    EXPECT_EQ(count(next, "Recording recovery: saved "), 1u) << next.joined();
    EXPECT_EQ(count(next, "which waited in tmp/, into the photo library"), 1u) << next.joined();
    EXPECT_EQ(movies().size(), 1u);
}

}
}
