#pragma once

#include <csignal>

namespace kit {

// SIGINT and SIGTERM ask the host to stop: while an instance lives they are caught and
// remembered, and the host's loop looks at received() between frames or steps; the previous
// handlers come back when it goes. The flag is written by the signal handler and read by the main
// thread (a lock-free atomic, which a handler may touch).
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to stop, or 0.
    static int received();
    // The exit status a stop by that signal gives (128 + its number, as a shell reports it).
    static int exitStatus(int signal) { return 128 + signal; }

private:
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};

}
