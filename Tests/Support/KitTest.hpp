#pragma once

#include "Kit/Foundation/Clock.hpp"
#include "Tests/Support/ConsoleCapture.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kit {
class DispatchQueue;
}

namespace kit::testing {

// Base fixture for Kit and application tests. For each test it
// - installs a fresh ManualClock as Clock::current() (make queues and timers after this: they
//   bind to the current clock when made), restoring the real clock afterwards;
// - points the sandbox at a fresh temporary folder, removed afterwards (UserDefaults::standard()
//   follows it, so every test starts with empty defaults);
// - resets the main run loop before and after, and removes the default notification center's
//   observers afterwards;
// - resets the simulated phone before and after: the default profile, a privacy store in the
//   fresh sandbox with no prompter, no observers;
// - captures the console: consoleLines() is what the test printed.
// It works in the constructor and destructor, so a derived fixture's SetUp() may rely on it.
// Time only moves when the test says so: advance() steps the clock through the main run loop,
// runUntilIdle() runs what is due, waitForQueue() drains a serial queue (never a sleep).
class KitTest : public ::testing::Test {
protected:
    KitTest();
    ~KitTest() override;

    ManualClock& clock() { return *m_clock; }
    const std::filesystem::path& sandboxRoot() const { return m_sandboxRoot; }
    ConsoleCapture& console() { return m_console; }
    std::vector<std::string> consoleLines() const { return m_console.lines(); }

    // RunLoop::main().advance(duration): steps the manual clock to each due time, firing what falls due.
    void advance(Clock::Duration duration);
    void advanceSeconds(double seconds) { advance(Clock::seconds(seconds)); }
    // Runs the main run loop's tasks that are due now; returns how many ran.
    size_t runUntilIdle();
    // Drains the queue and the main run loop in turn until both are idle (tasks that hop between
    // them included), within a real-time deadline; false when the deadline passed.
    bool waitForQueue(DispatchQueue& queue, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    std::shared_ptr<ManualClock> m_clock;
    std::filesystem::path m_sandboxRoot;
    ConsoleCapture m_console;
};

}
