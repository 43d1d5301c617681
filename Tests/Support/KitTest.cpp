/*
 * Gives each test a manual clock, a fresh temporary sandbox and reset singletons, tears them down
 * afterwards, and steps the main run loop or drains a queue on request.
 */
#include "Tests/Support/KitTest.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"

#include <cstdlib>
#include <system_error>

namespace kit::testing {

namespace {

std::filesystem::path makeTemporaryRoot()
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    // mkdtemp replaces the six X's in place, so `pattern` becomes the new folder's path; on
    // failure the test is marked failed and goes on.
    std::string pattern = (base / "duvik-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "Unable to create a temporary sandbox under " << base;
    return pattern;
}

}

KitTest::KitTest()
    : m_clock(std::make_shared<ManualClock>())
    , m_sandboxRoot(makeTemporaryRoot())
{
    Clock::setCurrent(m_clock);
    Sandbox::setRoot(m_sandboxRoot);
    RunLoop::main().reset();
    // The phone reset comes after Sandbox::setRoot so its privacy store is made in this test's
    // folder.
    Phone::shared().reset(); // after the sandbox: its privacy store lives there
}

KitTest::~KitTest()
{
    RunLoop::main().reset();
    Phone::shared().reset();
    NotificationCenter::defaultCenter().removeAllObservers();
    Clock::setCurrent(nullptr);
    std::error_code ignored;
    // Errors are ignored so a folder the test removed or left partly unremovable does not throw
    // from the destructor.
    std::filesystem::remove_all(m_sandboxRoot, ignored);
}

void KitTest::advance(Clock::Duration duration)
{
    RunLoop::main().advance(duration);
}

size_t KitTest::runUntilIdle()
{
    return RunLoop::main().runUntilIdle();
}

bool KitTest::waitForQueue(DispatchQueue& queue, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Each pass waits at most 5 ms of real time on the queue, then runs the main loop, so work
        // the queue posts to the main loop, and back, keeps moving.
        bool queueIdle = queue.waitUntilIdle(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
        size_t ran = RunLoop::main().runUntilIdle();
        // Done only when the queue was idle, the main loop ran nothing and the queue is still idle
        // afterwards; if the main loop ran one task that queued more work, `ran` is 1 and the loop
        // goes round again.
        if (queueIdle && ran == 0 && queue.waitUntilIdle(std::chrono::steady_clock::now()))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

}
