/*
 * Tests for the host's command line and its step scripts, all run through the ShellTest fixture,
 * which runs the host, captures its console and keeps the launched application's delegate. Each
 * test checks the exit status against the outcome: 0 for success or help, 2 for a bad argument or
 * a script that does not parse, 1 for a step that fails while running, and 128 plus the signal for
 * a signal. A null delegate afterwards shows that the application never started. The JSON view
 * tree a script dumps is searched with findNode.
 */
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Shell/ShellTestSupport.hpp"

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>

using namespace kit;
using namespace kit::testing;

namespace {

// Adds nothing to ShellTest, so every test gets its console, delegate, sandbox and run helpers.
class HeadlessHostTest : public ShellTest {
};

// Searches depth first: a node is checked before its children, and children are checked in order,
// so the first match in document order wins. Returns nullptr when no node matches.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& identifier)
{
    // value() falls back to "" when a node has no identifier, so such nodes never match a
    // non-empty identifier.
    if (node.value("identifier", "") == identifier)
        return &node;
    for (auto& child : node["children"]) {
        if (auto* found = findNode(child, identifier))
            return found;
    }
    return nullptr;
}

}

// Every bad command line names the argument at fault and exits 2 before the application starts.
TEST_F(HeadlessHostTest, BadArgumentsNameThemselvesAndExitTwo)
{
    // The expected message fragment doubles as the label printed when a case fails.
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    // The cases cover an unknown option, a bare word, and a missing value, both absent and empty
    // after "=". They also cover an option followed by another option, a flag given a value, and a
    // file that does not exist.
    const std::vector<Case> cases {
        { { "--bogus" }, "unknown argument: --bogus" },
        { { "stray" }, "unknown argument: stray" },
        { { "--home" }, "option --home needs a value" },
        { { "--home=" }, "option --home needs a value" },
        { { "--script", "--headless" }, "option --script needs a value" },
        { { "--headless=yes" }, "option --headless takes no value: --headless=yes" },
        { { "--camera", "/nonexistent/movie.mov" }, "--camera: no movie file /nonexistent/movie.mov" },
        { { "--headless", "--script", "/nonexistent/steps.txt" }, "cannot read the script /nonexistent/steps.txt" },
    };
    for (auto& c : cases) {
        // Clearing the console first means each check sees only this run's output.
        console().clear();
        EXPECT_EQ(runHost(c.arguments), 2) << c.named;
        EXPECT_TRUE(printedContaining(c.named)) << c.named;
        EXPECT_FALSE(delegate) << c.named << ": the application must not start";
    }
}

TEST_F(HeadlessHostTest, HelpPrintsTheUsageAndExitsZero)
{
    EXPECT_EQ(runHost({ "--help" }), 0);
    // Help exits 0 without launching, so no delegate is set.
    EXPECT_TRUE(printedContaining("usage: duvik [--home DIR]"));
    // Where the sandbox goes otherwise is the application's to say, in its Info.json.
    EXPECT_TRUE(printedContaining("the sandbox (else DUVIK_HOME, else $XDG_DATA_HOME/duvik)"));
    EXPECT_FALSE(delegate);
}

// Options given as "--name=value" land where "--name value" does: the sandbox is the one named.
TEST_F(HeadlessHostTest, ScriptRunsTapsDragsPinchesAndWritesTheScreenAndTheTree)
{
    // All output files live in the sandbox, so the run writes nowhere else.
    auto shot = sandboxRoot() / "screen.png";
    auto tree = sandboxRoot() / "tree.json";
    auto steps = sandboxRoot() / "steps.txt";
    // The script includes a comment line and a blank line, which must be skipped. The expect step
    // follows two taps, so the label must read "Tapped 2".
    std::ofstream(steps) << "# the record button counts its taps\n"
                            "tap recordButton\n"
                            "tap recordButton\n"
                            "expect statusLabel text Tapped 2\n"
                            "\n"
                            "drag pipView 30 -40\n"
                            "pinch 2\n"
                            "wait 0.5\n"
                            "screenshot " + shot.string() + "\n"
                            "dump " + tree.string() + "\n";
    // Both options use the "=" form. The console lines are printed if the status is wrong.
    EXPECT_EQ(runHost({ "--headless", "--home=" + sandboxRoot().string(), "--script=" + steps.string() }), 0) << ::testing::PrintToString(consoleLines());
    ASSERT_TRUE(delegate && delegate->launched());

    auto image = ImageCoder::readFile(shot);
    ASSERT_TRUE(image);
    // A 390 by 844 point screen at scale 3 gives 1170 by 2532 pixels.
    EXPECT_EQ(image->bitmap()->width(), 390 * 3);
    EXPECT_EQ(image->bitmap()->height(), 844 * 3);
    // Pixel (15, 1200) is point (5, 400), well inside the root view.
    auto pixel = image->bitmap()->pixel(5 * 3, 400 * 3);
    EXPECT_EQ(pixel.b, 255) << "the root view's blue fills the screen";

    std::ifstream file(tree);
    auto dumped = nlohmann::json::parse(file);
    // The frame is [x, y, width, height]. Centre (290, 140) less half of 240 by 320 gives (170,
    // -20).
    auto* pip = findNode(dumped, "pipView");
    ASSERT_TRUE(pip);
    // Dragged by (30, -40) and doubled about its centre (260, 180 → 290, 140).
    EXPECT_EQ((*pip)["frame"], nlohmann::json({ 290 - 120, 140 - 160, 240, 320 }));
    EXPECT_EQ((*findNode(dumped, "statusLabel"))["text"], "Tapped 2");
    EXPECT_TRUE(printed("Screenshot: " + shot.string()));
}

// A step that cannot do what it says stops the run with status 1 and names itself and its line;
// the steps after it never run.
TEST_F(HeadlessHostTest, FailingStepNamesItselfAndItsLine)
{
    struct Case {
        std::string script;
        std::string line;
    };
    const std::vector<Case> cases {
        { "tap recordButton\n\ntap nowhere\ntap recordButton\n", "line 3: tap nowhere: no view nowhere" },
        { "tap recordButton\nexpect statusLabel text Tapped 2\n", "line 2: expect statusLabel text Tapped 2: it shows \"Tapped 1\"" },
        { "drag statusLabel 10 10\n", "line 1: drag statusLabel 10 10: ignores touches" },
        { "foreground\n", "line 1: foreground: the application is not in the background" },
        { "background\nbackground\n", "line 2: background: the application is not in the foreground" },
        { "expect pipView hidden\n", "line 1: expect pipView hidden: it is visible" },
        { "expect library 1\n", "line 1: expect library 1: the library holds 0" },
    };
    for (auto& c : cases) {
        console().clear();
        // Each case starts from a reset shared Phone, so one case's background state does not
        // carry into the next.
        Phone::shared().reset();
        // Status 1 marks a step that parsed but failed at run time.
        EXPECT_EQ(runScript(c.script), 1) << c.line;
        EXPECT_TRUE(printed(c.line)) << c.line << "\n" << ::testing::PrintToString(consoleLines());
    }
    // The delegate from the last case is still in place, and its root view holds five subviews.
    EXPECT_EQ(delegate->window()->rootViewController()->view()->subviews().size(), 5u);
}

// A script that does not read is refused whole before the application starts: nothing runs.
TEST_F(HeadlessHostTest, MalformedScriptIsRefusedBeforeAnythingRuns)
{
    const std::vector<std::pair<std::string, std::string>> cases {
        { "tap recordButton\nfly away\n", "line 2: fly away: unknown step fly" },
        { "drag pipView ten 10\n", "line 1: drag pipView ten 10: drag takes a view identifier and two offsets from -10000 to 10000 points" },
        { "turn sideways\n", "line 1: turn sideways: turn takes portrait|upsidedown|left|right|faceup|facedown" },
        { "answer camera maybe\n", "line 1: answer camera maybe: answer takes camera|microphone|photos|notifications and allow|deny|limited" },
        { "wait -1\n", "line 1: wait -1: wait takes seconds from 0 to 86400" },
        { "tap recordButton\nwait 1e300\n", "line 2: wait 1e300: wait takes seconds from 0 to 86400" },
    };
    for (auto& [script, line] : cases) {
        console().clear();
        // Clearing the delegate means any launch by this run would show up below.
        delegate = nullptr;
        // Status 2, not 1, even when a valid tap comes first. This shows the whole script is
        // checked before any step runs.
        EXPECT_EQ(runScript(script), 2) << line;
        EXPECT_TRUE(printedContaining(line)) << line << "\n" << ::testing::PrintToString(consoleLines());
        EXPECT_FALSE(delegate) << line;
    }
}

// The system prompt stays open until a step answers it; the answer reaches the application.
TEST_F(HeadlessHostTest, AnswerStepAnswersTheOpenPromptAsTheUser)
{
    EXPECT_EQ(runScript("tap askButton\nanswer camera deny\nexpect statusLabel text camera denied\n"), 0) << ::testing::PrintToString(consoleLines());
    // A fresh run has no prompt open, so the answer step fails at run time with status 1.
    EXPECT_EQ(runScript("answer microphone allow\n"), 1);
    EXPECT_TRUE(printed("line 1: answer microphone allow: no microphone prompt is open"));
}

// Turning the phone and sending the application away reach the application as the platform's
// orientation and state, through the host's phone connection.
TEST_F(HeadlessHostTest, TurnAndBackgroundReachTheApplication)
{
    Device::current().beginGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(runScript("turn left\nbackground\nwait 0.1\n"), 0);
    EXPECT_EQ(Device::current().orientation(), DeviceOrientation::landscapeLeft);
    EXPECT_EQ(Application::shared().applicationState(), Application::State::background);
    // The first run ended in the background, but this new launch starts active, so "foreground"
    // fails.
    EXPECT_EQ(runScript("foreground\n"), 1) << "the next launch starts in the foreground";
    EXPECT_EQ(Application::shared().applicationState(), Application::State::active);
    // Within one run, background followed by foreground returns the application to active.
    EXPECT_EQ(runScript("turn faceup\nbackground\nforeground\n"), 0);
    EXPECT_EQ(Device::current().orientation(), DeviceOrientation::faceUp);
    EXPECT_EQ(Application::shared().applicationState(), Application::State::active);
    Device::current().endGeneratingDeviceOrientationNotifications();
}

TEST_F(HeadlessHostTest, LibraryStepListsTheSandboxLibrary)
{
    // A fresh sandbox library holds no assets, so "expect library 0" passes.
    EXPECT_EQ(runScript("library\nexpect library 0\n"), 0);
    EXPECT_TRUE(printed("Library: 0 assets"));
}

// Headless without a script the application runs until SIGINT or SIGTERM, which end the run with
// 128 + the signal; the handlers are put back afterwards.
TEST_F(HeadlessHostTest, SignalStopsTheRunWithItsStatus)
{
    // With no script the host runs until the callback raises the signal during the run.
    for (int signal : { SIGTERM, SIGINT }) {
        int status = runHostWith({ "--headless", "--home", sandboxRoot().string() }, [signal] { std::raise(signal); });
        EXPECT_EQ(status, 128 + signal);
        struct sigaction current {};
        // Passing null as the new action only reads the current one. SIG_DFL shows the host put
        // the default handler back.
        sigaction(signal, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_DFL);
    }
}

// --camera plays a movie file as the cameras while the host runs, and only then.
TEST_F(HeadlessHostTest, CameraOptionPlaysTheMovieAsTheCamerasWhileTheHostRuns)
{
    auto movie = sandboxRoot() / "camera.mov";
    ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 6));
    // Yields the movie path only while the default video camera's source is a
    // MovieFileVideoSource, and nullopt otherwise.
    auto sourcePath = [] {
        auto camera = CaptureDevice::defaultDevice(MediaType::video);
        auto source = camera ? camera->makeVideoSource() : nullptr;
        auto* played = dynamic_cast<MovieFileVideoSource*>(source.get());
        return played ? std::optional(played->path()) : std::nullopt;
    };
    std::optional<std::filesystem::path> during;
    // The callback runs while the host is running, so it sees the movie camera, then ends the run
    // with SIGTERM.
    EXPECT_EQ(runHostWith({ "--camera=" + movie.string(), "--headless", "--home", sandboxRoot().string() }, [&] {
        during = sourcePath();
        std::raise(SIGTERM);
    }), 128 + SIGTERM);
    EXPECT_EQ(during, movie);
    // Once the host returns, the default camera's source is no longer a movie file.
    EXPECT_EQ(sourcePath(), std::nullopt) << "the synthetic cameras come back when the host returns";
}
