#pragma once

#include <functional>
#include <memory>

namespace kit {

class ApplicationDelegate;
class DesktopWindow;

// The platform's application main: reads the host's options (see HostOptions), sets the sandbox
// root, switches the simulated phone on with its profile (and a movie file as its cameras with
// --camera), connects the phone to the application, installs the system's permission prompts,
// makes the window from the main screen and hands it to the delegate, reports the end of launch,
// then runs the main run loop on the real clock: in a desktop window until it is closed, or
// headless (--headless, or no display) through the script's steps. SIGINT and SIGTERM end the run.
// The application runs as an ApplicationProcess: the phone's Settings page (SystemSettingsPage,
// opened by the application's settings address) may end it, and its return to the foreground
// launches it again with a fresh delegate from `makeDelegate`.
//
// Returns the exit status: 0 when the window was closed or the script ran through, 1 when a step
// failed or the phone could not start, 2 for a bad command line or script, 128 + the signal that
// stopped it. Call it once, on the thread that is to be the main thread.
//
// `windowOpened`, if given, is called with the desktop window once it is open, before the
// delegate is made (never when the run is headless), for a benchmark that counts the frames it
// draws; the window lives until applicationMain returns.
int applicationMain(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate,
    std::function<void(const DesktopWindow&)> windowOpened = {});

}
