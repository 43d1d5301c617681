/*
 * Keeps the application-wide state in a single instance built on first use: windows held weakly,
 * scenes, the host's URL handler, flags, and a mutex-guarded list of background tasks. An address
 * opens only through the installed handler, and the result reaches the completion through the main
 * run loop. The constructor runs reset(), so launch state and test state are the same.
 */
#include "Kit/UI/Application/Application.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/UI/Application/WindowScene.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <algorithm>

namespace kit {

Application::Application()
{
    reset();
}

Application& Application::shared()
{
    static Application application;
    return application;
}

void Application::reset()
{
    m_windows.clear();
    m_keyWindow.reset();
    m_state = State::active;
    m_scenes = { std::make_shared<WindowScene>("default", Scene::ActivationState::foregroundActive) };
    m_urlHandler = {};
    m_idleTimerDisabled = false;
    // Only the task list and counter are changed under the lock, matching the fields other threads
    // touch; restarting at 1 keeps 0 the invalid identifier.
    std::lock_guard lock(m_backgroundTaskMutex);
    m_backgroundTasks.clear();
    m_nextBackgroundTask = 1;
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> live;
    for (auto& weak : m_windows) {
        if (auto window = weak.lock())
            live.push_back(window);
    }
    return live;
}

void Application::windowBecameKey(const std::shared_ptr<Window>& window)
{
    // Dead windows are dropped first, so the list does not grow with them.
    std::erase_if(m_windows, [](auto& weak) { return weak.expired(); });
    bool known = std::any_of(m_windows.begin(), m_windows.end(), [&](auto& weak) { return weak.lock() == window; });
    // A window made key again keeps its first place in windows().
    if (!known)
        m_windows.push_back(window);
    m_keyWindow = window;
}

void Application::connectScene(std::shared_ptr<Scene> scene)
{
    // A null scene or one already connected is ignored, so each scene appears once.
    if (scene && std::find(m_scenes.begin(), m_scenes.end(), scene) == m_scenes.end())
        m_scenes.push_back(std::move(scene));
}

bool Application::canOpenURL(const URL& url) const
{
    // Without a canOpen function every address is refused.
    return m_urlHandler.canOpen && m_urlHandler.canOpen(url);
}

void Application::openURL(const URL& url, OpenURLOptions options, std::function<void(bool)> completion)
{
    bool opened = false;
    if (m_urlHandler.open)
        opened = m_urlHandler.open(url, options);
    else
        Console::print("No handler opens " + url.absoluteString());
    if (completion)
        RunLoop::main().post([completion = std::move(completion), opened] { completion(opened); });
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::string name, std::function<void()> expirationHandler)
{
    std::lock_guard lock(m_backgroundTaskMutex);
    // Identifiers only grow, so an ended identifier is not handed out again before reset().
    BackgroundTaskIdentifier identifier = m_nextBackgroundTask++;
    m_backgroundTasks.push_back({ identifier, std::move(name), std::move(expirationHandler) });
    return identifier;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    std::unique_lock lock(m_backgroundTaskMutex);
    auto found = std::find_if(m_backgroundTasks.begin(), m_backgroundTasks.end(), [&](auto& task) { return task.identifier == identifier; });
    if (found == m_backgroundTasks.end()) {
        // The lock is released before printing, so the console call does not run under the task
        // mutex.
        lock.unlock();
        Console::print("Can't end BackgroundTask: no background task exists with identifier " + std::to_string(identifier) + ", or it may have already been ended.");
        return;
    }
    m_backgroundTasks.erase(found);
}

std::vector<Application::BackgroundTask> Application::backgroundTasks() const
{
    std::lock_guard lock(m_backgroundTaskMutex);
    return m_backgroundTasks;
}

void Application::expireBackgroundTasks()
{
    // A handler usually ends its task, which changes the list: work on a copy.
    auto tasks = backgroundTasks();
    // The copy was taken under the lock, which is released by now, so a handler may call
    // endBackgroundTask without deadlocking.
    for (auto& task : tasks) {
        if (task.expirationHandler)
            task.expirationHandler();
    }
}

}
