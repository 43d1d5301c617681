#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class ApplicationDelegate;
class ObservationToken;
class Window;

// The application as the phone runs it, one process at a time: a launch makes a fresh delegate
// from the application's main, hands it the host's window and reports the end of launch, as a
// person tapping the icon starts it; an end takes all of it down as the system ending the process
// does: the window is emptied and hidden, the delegate released, and the application's observers
// of the default notification center dropped. The end waits (a few real seconds at most) until
// what the application's window and delegate held is gone, so that its queues and its capture
// session have stopped before another launch opens the cameras.
//
// An application the system ended is launched again when the phone next brings it to the
// foreground (the settings page's way back, the home screen's icon, a script's `foreground`), as a
// tap on its icon would, with one console line saying why it had ended. The launch comes between
// the foreground's two notifications, so the new application sees only its becoming active.
//
// The window stays the host's: the screen the next launch is shown on.
// Thread-bound to the main thread (the phone's controls may be pulled on any thread).
class ApplicationProcess {
public:
    using MakeDelegate = std::function<std::shared_ptr<ApplicationDelegate>()>;

    // `beforeLaunch` runs after Application is reset, before the delegate is made: the host's
    // handlers that a fresh Application no longer has (its URL handler).
    ApplicationProcess(std::shared_ptr<Window> window, MakeDelegate makeDelegate, std::function<void()> beforeLaunch = {});
    ~ApplicationProcess();
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    // False when an application runs already.
    bool launch();
    // The system ends the running application, `why` completing "the system ended it when …" in
    // the next launch's line; false when none runs (the reason is still told then).
    bool end(std::string why);
    bool isRunning() const { return m_delegate != nullptr; }
    // How many launches there were.
    int launches() const { return m_launches; }

private:
    void launchAgain();

    std::shared_ptr<Window> m_window;
    MakeDelegate m_makeDelegate;
    std::function<void()> m_beforeLaunch;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    int m_launches { 0 };
    std::vector<std::string> m_endReasons;
    // Tells a relaunch posted from the phone's thread whether the process still exists (checked
    // on the main thread, where it is destroyed).
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
    std::shared_ptr<ObservationToken> m_transitions;
};

}
