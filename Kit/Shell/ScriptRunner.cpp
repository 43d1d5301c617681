/*
 * Runs a host script one step at a time. Before each step it drains the main run loop and lays out
 * the application's window and the shown one; the step is then handled according to its first
 * word. A step returns no value on success or a reason on failure. The first reason prints the
 * step's line and text and ends the run with status 1. A received stop signal ends the run between
 * steps with the signal's exit status. Most checks look at what a person would see: the settings
 * page, the home screen or the application's window.
 */
#include "Kit/Shell/ScriptRunner.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/Shell/HostControls.hpp"
#include "Kit/Shell/StopSignals.hpp"
#include "Kit/Shell/SystemSettingsPage.hpp"
#include "Kit/Shell/ViewLookup.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace kit {

namespace {

// Drags and pinches are delivered in 8 evenly spaced stages.
constexpr int gestureSteps = 8;
// How long `answer` waits, in real time, for a prompt that another thread is about to open.
constexpr auto promptDeadline = std::chrono::seconds(2);

// %g drops trailing zeros: 12.5 prints as "12.5" and 3.0 as "3".
std::string format(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Only a delivered input counts as success; any other outcome becomes the failure text, by its
// name.
std::optional<std::string> outcome(UserInput::Outcome result)
{
    if (result == UserInput::Outcome::delivered)
        return std::nullopt;
    return std::string(UserInput::name(result));
}

// Any media type other than image or video prints as "other".
const char* mediaTypeName(AssetMediaType type)
{
    switch (type) {
    case AssetMediaType::image:
        return "photo";
    case AssetMediaType::video:
        return "movie";
    default:
        return "other";
    }
}

}

ScriptRunner::ScriptRunner(std::shared_ptr<Window> window, WindowRenderer& renderer, std::shared_ptr<SystemSettingsPage> settings)
    : m_window(std::move(window))
    , m_renderer(renderer)
    , m_settings(std::move(settings))
{
}

void ScriptRunner::settle()
{
    // Work queued on the main loop runs first, so layout sees its effects.
    RunLoop::main().runUntilIdle();
    m_window->layoutIfNeeded();
    // The shown window may be the settings page or the home screen, so it is laid out too.
    shownWindow()->layoutIfNeeded();
}

int ScriptRunner::run(const HostScript& script)
{
    for (auto& step : script.steps()) {
        // Checked before each step, so a signal stops the script before the next action.
        if (auto signal = StopSignals::received())
            return StopSignals::exitStatus(signal);
        settle();
        if (auto failure = perform(step)) {
            Console::print("line " + std::to_string(step.line) + ": " + step.text + ": " + *failure);
            return 1;
        }
        // Drains the work the step queued before the next signal check.
        RunLoop::main().runUntilIdle();
    }
    if (auto signal = StopSignals::received())
        return StopSignals::exitStatus(signal);
    return 0;
}

std::optional<std::string> ScriptRunner::perform(const HostScript::Step& step)
{
    const auto& w = step.words;
    const std::string& name = w[0];
    auto& controls = Phone::shared().controls();
    // Each step is chosen by its first word; any unlisted word gives "unknown step".
    if (name == "tap")
        return tap(HostScript::rest(step, 1));
    if (name == "drag")
        return drag(w[1], *HostScript::number(w[2]), *HostScript::number(w[3]));
    // With three words, the middle one names the view; otherwise the scale is the last word and
    // the first view that takes a pinch is used.
    if (name == "pinch")
        return pinch(w.size() == 3 ? &w[1] : nullptr, *HostScript::number(w.back()));
    if (name == "answer")
        return answer(w[1], w[2]);
    if (name == "turn") {
        controls.rotate(*HostControls::orientationNamed(w[1]));
        return std::nullopt;
    }
    if (name == "background")
        return controls.enterBackground() ? std::nullopt : std::optional<std::string>("the application is not in the foreground");
    if (name == "foreground")
        return controls.enterForeground() ? std::nullopt : std::optional<std::string>("the application is not in the background");
    if (name == "interrupt")
        return HostControls::interrupt() ? std::nullopt : std::optional<std::string>("the session is interrupted already");
    if (name == "resume")
        return HostControls::resume() ? std::nullopt : std::optional<std::string>("the session is not interrupted");
    if (name == "wait") {
        wait(*HostScript::number(w[1]));
        return std::nullopt;
    }
    if (name == "screenshot") {
        // Captures the window a person sees, written to the path in the second word.
        if (!m_renderer.writeScreenshot(*shownWindow(), w[1]))
            return "no screenshot written";
        Console::print("Screenshot: " + w[1]);
        return std::nullopt;
    }
    if (name == "dump")
        return dump(w.size() == 2 ? &w[1] : nullptr);
    if (name == "library")
        return library();
    if (name == "expect")
        return expect(step);
    return "unknown step";
}

// An identifier names the view; failing that, the words a person reads on screen name the place
// to put the finger.
std::optional<std::string> ScriptRunner::tap(const std::string& name)
{
    auto& window = shownWindow();
    if (auto view = ViewLookup::find(window, name))
        return outcome(UserInput::tap(view));
    // The titled match brings its own point in the window for the tap.
    if (auto titled = ViewLookup::findTitled(window, name))
        return outcome(UserInput::tapOn(titled->view, titled->pointInWindow));
    return "no view " + name;
}

// What a person sees: the settings page while it is open, else the application's window, or in
// the background the phone's home screen.
const std::shared_ptr<Window>& ScriptRunner::shownWindow()
{
    // The open settings page comes before the home screen and the application.
    if (m_settings && m_settings->isOpen())
        return m_settings->window();
    return HomeScreen::isShown() ? m_home.window() : m_window;
}

std::optional<std::string> ScriptRunner::drag(const std::string& identifier, double dx, double dy)
{
    // Drags look only in the application's window, not in the shown one.
    auto view = ViewLookup::find(m_window, identifier);
    if (!view)
        return "no view " + identifier;
    std::vector<Point> translations;
    // Translations are cumulative from the start: dx 80 gives 10, 20, …, 80.
    for (int i = 1; i <= gestureSteps; ++i)
        translations.push_back({ dx * i / gestureSteps, dy * i / gestureSteps });
    return outcome(UserInput::pan(view, translations));
}

std::optional<std::string> ScriptRunner::pinch(const std::string* identifier, double scale)
{
    auto view = identifier ? ViewLookup::find(m_window, *identifier) : ViewLookup::pinchable(m_window);
    if (!view)
        return identifier ? "no view " + *identifier : std::string("no view takes a pinch");
    std::vector<double> scales;
    // Scales step evenly from 1: a target of 2 gives 1.125, 1.25, …, 2, and 0.5 gives 0.9375 down
    // to 0.5.
    for (int i = 1; i <= gestureSteps; ++i)
        scales.push_back(1 + (scale - 1) * i / gestureSteps);
    return outcome(UserInput::pinch(view, scales));
}

std::optional<std::string> ScriptRunner::answer(const std::string& serviceName, const std::string& answerName)
{
    auto service = *HostControls::serviceNamed(serviceName);
    auto store = Phone::shared().privacyStore();
    auto isOpen = [&] {
        auto pending = store->pendingPrompts();
        return std::find(pending.begin(), pending.end(), service) != pending.end();
    };
    // The request may come from another thread (a session queue): give it a moment to arrive.
    auto deadline = std::chrono::steady_clock::now() + promptDeadline;
    // Pumps the main loop while waiting, and sleeps 5 ms only when the loop had nothing to run. It
    // gives up at the deadline or on a stop signal.
    while (!isOpen() && std::chrono::steady_clock::now() < deadline && !StopSignals::received()) {
        if (RunLoop::main().runUntilIdle() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Checked again because the loop may have ended at the deadline or on a signal.
    if (!isOpen())
        return "no " + serviceName + " prompt is open";
    if (!Phone::shared().controls().answerPrompt(service, *HostControls::answerNamed(answerName)))
        return "the prompt does not take " + answerName;
    // The answer reaches the application through the store's queue and then its main queue.
    store->completionQueue().sync([] { });
    return std::nullopt;
}

void ScriptRunner::wait(double seconds)
{
    constexpr double slice = 0.01;
    // Runs in 10 ms slices so a stop signal is noticed within a slice; the last slice is
    // shortened, so 0.025 s runs 0.01, 0.01, 0.005.
    for (double waited = 0; waited < seconds && !StopSignals::received(); waited += slice)
        RunLoop::main().runFor(Clock::seconds(std::min(slice, seconds - waited)));
}

std::optional<std::string> ScriptRunner::dump(const std::string* file)
{
    // The dump is pretty-printed with two-space indents.
    auto text = ViewTreeDump::dump(*shownWindow()).dump(2);
    if (!file) {
        Console::print(text);
        return std::nullopt;
    }
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    out.close();
    // Checked after close, so a failed write or flush is reported.
    if (!out)
        return "cannot write " + *file;
    Console::print("View tree: " + *file);
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::library()
{
    printLibrary();
    return std::nullopt;
}

void ScriptRunner::printLibrary()
{
    auto assets = PhotoLibrary::shared()->fetchAssets();
    // Prints "asset" for exactly one and "assets" otherwise, zero included.
    Console::print("Library: " + std::to_string(assets.size()) + (assets.size() == 1 ? " asset" : " assets"));
    for (auto& asset : assets) {
        std::string line = std::string(mediaTypeName(asset.mediaType)) + " " + std::to_string(asset.pixelWidth) + "x" + std::to_string(asset.pixelHeight);
        // Only movies carry a length, printed in seconds.
        if (asset.mediaType == AssetMediaType::video)
            line += " " + format(asset.durationSeconds) + " s";
        Console::print(line + " " + asset.filePath().string());
    }
}

std::optional<std::string> ScriptRunner::expect(const HostScript::Step& step)
{
    const auto& w = step.words;
    // "expect library N" compares the library's asset count with N.
    if (w[1] == "library") {
        auto count = PhotoLibrary::shared()->fetchAssets().size();
        if (double(count) == *HostScript::number(w[2]))
            return std::nullopt;
        return "the library holds " + std::to_string(count);
    }
    auto view = ViewLookup::find(shownWindow(), w[1]);
    if (!view)
        return "no view " + w[1];
    if (w[2] == "exists")
        return std::nullopt;
    if (w[2] == "visible" || w[2] == "hidden") {
        // Visible requires both that the view is shown and that it sits in a window.
        bool shown = ViewLookup::isShown(*view) && view->window();
        if (shown == (w[2] == "visible"))
            return std::nullopt;
        return shown ? std::string("it is visible") : std::string("it is hidden");
    }
    auto dumped = ViewTreeDump::dump(*view);
    auto wanted = HostScript::rest(step, 3);
    // Passes when the text or the title equals the words from the fourth on.
    for (auto* key : { "text", "title" }) {
        if (dumped.contains(key) && dumped[key].is_string() && dumped[key].get<std::string>() == wanted)
            return std::nullopt;
    }
    // A failure reports the first string found, text before title.
    for (auto* key : { "text", "title" }) {
        if (dumped.contains(key) && dumped[key].is_string())
            return "it shows \"" + dumped[key].get<std::string>() + "\"";
    }
    return "it shows no text";
}

}
