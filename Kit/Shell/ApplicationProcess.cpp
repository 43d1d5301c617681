#include "Kit/Shell/ApplicationProcess.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/ApplicationDelegate.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <chrono>
#include <thread>

namespace kit {

namespace {

// A save or a camera closing may hold the application's objects for a moment after its end; a
// process would be gone at once, so this is only a bound on the wait, never a timing to rely on.
constexpr auto endDeadline = std::chrono::seconds(5);

}

ApplicationProcess::ApplicationProcess(std::shared_ptr<Window> window, MakeDelegate makeDelegate, std::function<void()> beforeLaunch)
    : m_window(std::move(window))
    , m_makeDelegate(std::move(makeDelegate))
    , m_beforeLaunch(std::move(beforeLaunch))
{
    m_transitions = Phone::shared().events().applicationTransitions.subscribe([this, alive = std::weak_ptr(m_alive)](const ApplicationTransition& transition) {
        if (transition != ApplicationTransition::willEnterForeground)
            return;
        DispatchQueue::main()->async([this, alive] {
            if (alive.lock())
                launchAgain();
        });
    });
}

ApplicationProcess::~ApplicationProcess() = default;

bool ApplicationProcess::launch()
{
    if (m_delegate)
        return false;
    // A launch starts a fresh application, as a process would.
    Application::shared().reset();
    if (m_beforeLaunch)
        m_beforeLaunch();
    m_delegate = m_makeDelegate();
    ++m_launches;
    m_delegate->setWindow(m_window);
    // As on the platform, a plain launch goes on whatever the delegate answers.
    m_delegate->didFinishLaunchingWithOptions(Application::shared(), std::nullopt);
    return true;
}

bool ApplicationProcess::end(std::string why)
{
    m_endReasons.push_back(std::move(why));
    if (!m_delegate)
        return false;
    std::weak_ptr<ApplicationDelegate> delegate = m_delegate;
    std::weak_ptr<ViewController> root = m_window->rootViewController();
    m_window->setRootViewController(nullptr);
    // What was presented over the root (an alert, a sheet) goes with it.
    while (!m_window->subviews().empty())
        m_window->subviews().back()->removeFromSuperview();
    m_window->setHidden(true);
    m_delegate.reset();
    // The process's observers end with it; the host observes nothing on this center.
    NotificationCenter::defaultCenter().removeAllObservers();
    auto deadline = std::chrono::steady_clock::now() + endDeadline;
    while (!delegate.expired() || !root.expired()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Console::print("The ended application still holds its objects after 5 s");
            break;
        }
        if (RunLoop::main().runUntilIdle() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    RunLoop::main().runUntilIdle();
    return true;
}

}

namespace kit {

void ApplicationProcess::launchAgain()
{
    if (m_delegate || m_launches == 0)
        return;
    std::string reasons;
    for (size_t i = 0; i < m_endReasons.size(); ++i)
        reasons += (i ? " and " : "") + m_endReasons[i];
    m_endReasons.clear();
    Console::print(Bundle::main().applicationName() + " launched again: the system ended it when " + reasons);
    launch();
}

}
