#pragma once

#include "Kit/Shell/HomeScreen.hpp"
#include "Kit/Shell/HostScript.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class SystemSettingsPage;
class Window;
class WindowRenderer;

// The headless host: runs a script's steps against the window, one after the other. Before each
// step the main run loop runs what is due and the window is laid out, as a frame would; a step that
// fails prints "line N: <step>: <why>" and ends the run with status 1. `wait` lets the main run
// loop run for that long on the current clock (real seconds in the host, simulated in tests);
// `answer` waits a little for the prompt to open, then answers it as the user, and lets the answer
// reach the application. A SIGINT or SIGTERM between steps or during a wait ends the run with
// 128 + the signal.
// Thread-bound to the main thread.
class ScriptRunner {
public:
    // `settings`, if given, is the phone's settings page: while it is open the steps act on it.
    ScriptRunner(std::shared_ptr<Window> window, WindowRenderer& renderer, std::shared_ptr<SystemSettingsPage> settings = nullptr);

    int run(const HostScript& script);

    // The sandbox's photo library, newest first, a line an asset: what `library` prints, and what
    // the headless host shows for "photos-redirect://".
    static void printLibrary();

private:
    // Why the step failed, or nothing when it did what it says.
    std::optional<std::string> perform(const HostScript::Step& step);
    std::optional<std::string> tap(const std::string& name);
    std::optional<std::string> drag(const std::string& identifier, double dx, double dy);
    std::optional<std::string> pinch(const std::string* identifier, double scale);
    std::optional<std::string> answer(const std::string& service, const std::string& answer);
    std::optional<std::string> dump(const std::string* file);
    std::optional<std::string> library();
    std::optional<std::string> expect(const HostScript::Step& step);
    // Runs the main run loop for that long, in slices, stopping early on a signal.
    void wait(double seconds);
    void settle();

    const std::shared_ptr<Window>& shownWindow();

    std::shared_ptr<Window> m_window;
    WindowRenderer& m_renderer;
    std::shared_ptr<SystemSettingsPage> m_settings;
    HomeScreen m_home;
};

}
