/*
 * Starts a program with fork and execv, its standard output going into a pipe the parent reads.
 * fill() pulls raw bytes into m_buffer, readLine() cuts that buffer at newlines, and
 * lastLineSoFar() and readRemaining() are built on readLine(). The child is reaped once, by
 * killAndReap(), terminateAndReap(), waitForExit() or, failing those, the destructor, which kills
 * it first; m_reaped keeps the destructor from waiting on a pid already collected.
 */
#include "Tests/Support/ChildProcess.hpp"

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit::testing {

ChildProcess::ChildProcess(std::vector<std::string> arguments, rlim_t fileSizeLimit, bool endsWithParent)
{
    int fds[2];
    // With no arguments or no pipe the constructor returns with m_pid still -1, so started() is
    // false and the destructor does nothing.
    if (arguments.empty() || pipe(fds) != 0)
        return;
    // The argv pointers are built before fork so the child allocates nothing; they point into
    // `arguments`, which outlives the execv call.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Taken before fork: if the parent has died before the death signal is armed, getppid() no
    // longer matches and the child exits instead of running on.
    pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (endsWithParent && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent))
            _exit(127);
        if (fileSizeLimit) {
            rlimit limit { fileSizeLimit, fileSizeLimit };
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);
        }
        // Only standard output goes to the pipe; standard error stays the parent's.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // execv does not search PATH, so argv[0] must be a path; when it fails the child exits
        // with 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so that a read sees end of file once the child's copy
    // closes.
    close(fds[1]);
    m_output = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_reaped) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        close(m_output);
}

bool ChildProcess::fill(std::chrono::milliseconds timeout)
{
    pollfd fd { m_output, POLLIN, 0 };
    // A timeout of 0 makes poll return at once; false on timeout, on error, or at end of output,
    // when read returns 0.
    if (poll(&fd, 1, int(timeout.count())) <= 0)
        return false;
    char chunk[4096];
    ssize_t got = read(m_output, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    m_buffer.append(chunk, size_t(got));
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Lines come out without their newline; trailing text with no newline stays in m_buffer
        // and is never returned.
        if (auto end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        // The time left is recomputed each pass, so several partial reads share one deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(left))
            return std::nullopt;
    }
}

std::optional<std::string> ChildProcess::lastLineSoFar()
{
    // Takes in everything already in the pipe without waiting, then pops complete lines, keeping
    // the last.
    while (fill(std::chrono::milliseconds(0))) {
    }
    std::optional<std::string> last;
    while (auto line = readLine(std::chrono::milliseconds(0)))
        last = line;
    return last;
}

void ChildProcess::killAndReap()
{
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_reaped = true;
}

void ChildProcess::terminateAndReap(std::chrono::milliseconds grace)
{
    if (m_pid <= 0 || m_reaped)
        return;
    // A pidfd becomes readable when the child ends: a wait with a deadline and no polling loop.
    // (Through syscall(): glibc 2.36 declares pidfd_open() without C linkage for C++.)
    int ending = int(syscall(SYS_pidfd_open, m_pid, 0));
    kill(m_pid, SIGTERM);
    pollfd fd { ending, POLLIN, 0 };
    // When pidfd_open failed, `ended` stays false and SIGKILL follows SIGTERM at once, with no
    // grace period.
    bool ended = ending >= 0 && poll(&fd, 1, int(grace.count())) > 0;
    if (ending >= 0)
        close(ending);
    if (!ended)
        kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_reaped = true;
}

std::optional<int> ChildProcess::waitForExit()
{
    int status = 0;
    // m_reaped is set whatever waitpid returns, so the destructor does not wait again.
    pid_t ended = waitpid(m_pid, &status, 0);
    m_reaped = true;
    if (ended != m_pid || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

std::string ChildProcess::readRemaining(std::chrono::milliseconds timeout)
{
    std::string lines;
    while (auto line = readLine(timeout))
        lines += *line + '\n';
    return lines;
}

}
