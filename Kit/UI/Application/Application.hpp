#pragma once

#include "Kit/Foundation/URL.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

class Scene;
class Window;

// The running application as the platform shows it: its windows and key window, its state and
// scenes, opening addresses, the idle timer, background tasks and review requests. Addresses are
// never handed to a shell: the host installs a URL handler (a desktop opener, or a recorder in
// tests) and without one nothing opens. State changes are the host's to make; it posts the
// notifications named here on the default center.
// Thread-bound to the main thread.
class Application {
public:
    enum class State { active, inactive, background };
    using BackgroundTaskIdentifier = uint64_t;
    static constexpr BackgroundTaskIdentifier invalidBackgroundTaskIdentifier = 0;
    using OpenURLOptions = std::map<std::string, std::string>;

    // What the host does with an address: whether it can open one, and opening it.
    struct URLHandler {
        std::function<bool(const URL&)> canOpen;
        std::function<bool(const URL&, const OpenURLOptions&)> open;
    };

    struct BackgroundTask {
        BackgroundTaskIdentifier identifier;
        std::string name;
        std::function<void()> expirationHandler;
    };

    static constexpr const char* openSettingsURLString = "app-settings:";
    static constexpr const char* didEnterBackgroundNotification = "ApplicationDidEnterBackground";
    static constexpr const char* willEnterForegroundNotification = "ApplicationWillEnterForeground";
    static constexpr const char* didBecomeActiveNotification = "ApplicationDidBecomeActive";
    static constexpr const char* willResignActiveNotification = "ApplicationWillResignActive";

    static Application& shared();

    // Windows that have been made key, in that order, while they live.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // Called by Window::makeKeyAndVisible().
    void windowBecameKey(const std::shared_ptr<Window>& window);

    State applicationState() const { return m_state; }
    void setApplicationState(State state) { m_state = state; }
    const std::vector<std::shared_ptr<Scene>>& connectedScenes() const { return m_scenes; }
    void connectScene(std::shared_ptr<Scene> scene);

    void setURLHandler(URLHandler handler) { m_urlHandler = std::move(handler); }
    bool canOpenURL(const URL& url) const;
    // The completion gets whether the address opened, on the main run loop after this returns.
    void openURL(const URL& url, OpenURLOptions options = {}, std::function<void(bool success)> completion = {});

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

    BackgroundTaskIdentifier beginBackgroundTask(std::string name, std::function<void()> expirationHandler = {});
    // An unknown or ended identifier is refused with a console line.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    std::vector<BackgroundTask> backgroundTasks() const;
    // The host ran out of background time: runs each task's expiration handler.
    void expireBackgroundTasks();

    // Back to a freshly launched application, for tests.
    void reset();

private:
    Application();

    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
    State m_state { State::active };
    std::vector<std::shared_ptr<Scene>> m_scenes;
    URLHandler m_urlHandler;
    bool m_idleTimerDisabled { false };
    mutable std::mutex m_backgroundTaskMutex;
    // Guarded by m_backgroundTaskMutex: begun and ended from any thread, listed by the host.
    std::vector<BackgroundTask> m_backgroundTasks;
    BackgroundTaskIdentifier m_nextBackgroundTask { 1 };
};

}
