#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

// A program started with fork and exec whose standard output is read line by line through a pipe,
// for the tests that kill a recording process. No GoogleTest here: benchmark drivers use it too.
namespace kit::testing {

class ChildProcess {
public:
    // `fileSizeLimit`: bytes the child may write to a file (0: no limit); it then ignores
    // SIGXFSZ, so that a write past the limit fails instead of killing it. `endsWithParent`: the
    // child gets SIGTERM when the thread that started it ends, so that a server a test started
    // does not outlive a test that crashed.
    explicit ChildProcess(std::vector<std::string> arguments, rlim_t fileSizeLimit = 0, bool endsWithParent = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0 && m_output >= 0; }
    pid_t pid() const { return m_pid; }

    // The next line the child printed; nothing at its end or when the deadline passes.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Every line still to come, each ended by a newline, until the output closes or a line takes
    // longer than `timeout`: for a test's own output when something fails.
    std::string readRemaining(std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // The last of the lines the child printed so far, waiting for none.
    std::optional<std::string> lastLineSoFar();

    void killAndReap();
    // Asks the child to end (SIGTERM), so that it can clean up after itself (a server removes its
    // socket); kills it when it has not ended after `grace`.
    void terminateAndReap(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // Waits for the child to end on its own; its exit status, or nothing when a signal ended it.
    std::optional<int> waitForExit();

private:
    bool fill(std::chrono::milliseconds timeout);

    pid_t m_pid { -1 };
    int m_output { -1 };
    bool m_reaped { false };
    std::string m_buffer;
};

}
