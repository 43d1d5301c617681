/*
 * Puts one handler on SIGINT and SIGTERM that stores the signal's number in a process-wide atomic,
 * so the latest signal wins; the destructor restores the handlers the constructor saved.
 */
#include "Kit/Shell/StopSignals.hpp"

#include <atomic>

namespace kit {

namespace {

// Written by the signal handler, read by the main thread's loop.
std::atomic<int> g_received { 0 };
static_assert(std::atomic<int>::is_always_lock_free);

void remember(int signal)
{
    g_received.store(signal);
}

}

StopSignals::StopSignals()
{
    // Cleared so that a signal from an earlier instance does not stop this one.
    g_received.store(0);
    struct sigaction action {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_previousInterrupt);
    sigaction(SIGTERM, &action, &m_previousTerminate);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &m_previousInterrupt, nullptr);
    sigaction(SIGTERM, &m_previousTerminate, nullptr);
}

int StopSignals::received()
{
    return g_received.load();
}

}
