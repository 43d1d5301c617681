/*
 * Shared fixture and helpers for the controller tests. ControllerTest clears the process-wide
 * application, screen, device and navigation bar tint state both before and after each test, so no
 * state leaks between tests. show() puts a controller at the root of a new key window. logging()
 * makes LoggingControllers that all append to the fixture's one log, which takeLog() reads and
 * empties.
 */
#pragma once

#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

// A controller that writes each lifecycle callback to a shared log as "<name>.<event>".
class LoggingController : public ViewController {
public:
    // The name prefixes each entry, and the log is shared so several controllers write one list in
    // call order.
    LoggingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : m_name(std::move(name))
        , m_log(std::move(log))
    {
    }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    void note(const char* event) { m_log->push_back(m_name + "." + event); }
    std::string m_name;
    std::shared_ptr<std::vector<std::string>> m_log;
};

// Resets the process-wide UI state around each test and offers a key window.
class ControllerTest : public KitTest {
protected:
    ControllerTest() { resetUI(); }
    ~ControllerTest() override { resetUI(); }

    // Every controller made here writes to the fixture's log, so entries from different
    // controllers interleave in the order their callbacks ran.
    std::shared_ptr<LoggingController> logging(std::string name) { return std::make_shared<LoggingController>(std::move(name), log); }
    std::shared_ptr<Window> show(std::shared_ptr<ViewController> root)
    {
        auto window = std::make_shared<Window>();
        window->setRootViewController(std::move(root));
        // Making the window key and visible is what sends the appear events; setting the root
        // alone only loads the view.
        window->makeKeyAndVisible();
        return window;
    }
    std::vector<std::string> takeLog()
    {
        // Copy and then clear, so each call returns only the entries since the previous call.
        auto events = *log;
        log->clear();
        return events;
    }

    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

private:
    static void resetUI()
    {
        Application::shared().reset();
        Screen::main().reset();
        Device::current().reset();
        // Clears the process-wide tint that styleNavigationBar sets, so later bars do not inherit
        // it.
        NavigationBar::setAppearanceTintColor(std::nullopt);
    }
};

}
