/*
 * Starts a private pulseaudio daemon for a test and ends it again. The constructor makes a fresh
 * temporary folder and opens a datagram socket in it. It then launches the daemon through env,
 * with its home, runtime, state and notify paths inside that folder. waitUntilReady blocks until
 * the daemon sends READY=1 or exits. The address is set only after that, so isRunning stays false
 * on every failure path. stop clears the address but leaves the folder and its log, which only the
 * destructor removes.
 */
#include "Tests/Support/PulseAudioServer.hpp"

#include "Tests/Support/ProgramPath.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kit::testing {

namespace {

// A datagram socket at `path` for the daemon's "READY=1".
int openNotifySocket(const std::filesystem::path& path)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Rejects a path that, with its terminating NUL, would not fit in sun_path.
    if (fd < 0 || path.string().size() >= sizeof address.sun_path)
        return -1;
    // Copies at most size - 1 bytes; the zero-initialised address supplies the NUL.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}

PulseAudioServer::PulseAudioServer(std::vector<std::string> modules)
{
    auto program = findProgram("pulseaudio");
    auto env = findProgram("env");
    if (!program || !env) {
        m_failure = "pulseaudio is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "duvik-pulse-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        m_failure = "no temporary folder for pulseaudio";
        return;
    }
    m_folder = pattern;
    auto socketPath = m_folder / "native";
    // Opened before the daemon starts, so that no READY=1 is sent before the socket exists; a -1
    // here makes the start count as failed below.
    int notifySocket = openNotifySocket(m_folder / "notify");
    std::vector<std::string> arguments { *env, "HOME=" + m_folder.string(), "XDG_RUNTIME_DIR=" + m_folder.string(),
        "PULSE_RUNTIME_PATH=" + (m_folder / "runtime").string(), "PULSE_STATE_PATH=" + (m_folder / "state").string(),
        "NOTIFY_SOCKET=" + (m_folder / "notify").string(), *program, "-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
        "--disallow-exit", "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=file:" + (m_folder / "log").string(),
        "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath.string() };
    for (auto& module : modules) {
        arguments.push_back("-L");
        arguments.push_back(module);
    }
    m_process = std::make_unique<ChildProcess>(std::move(arguments), 0, true);
    bool ready = notifySocket >= 0 && m_process->started() && waitUntilReady(notifySocket);
    if (notifySocket >= 0)
        close(notifySocket);
    if (!ready) {
        m_failure = "pulseaudio did not start; its log ends:\n" + logTail();
        stop();
        return;
    }
    m_address = "unix:" + socketPath.string();
}

PulseAudioServer::~PulseAudioServer()
{
    stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        // The error_code overload keeps a removal failure from throwing out of the destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }
}

// Watches the daemon's end too (a pidfd), so that one that fails to start is reported at once.
bool PulseAudioServer::waitUntilReady(int notifySocket)
{
    // A loaded machine may take a while; the message comes once every module is loaded.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // If pidfd_open fails it yields -1, which poll ignores, so only the deadline and the notify
    // socket can then end the wait.
    int ending = int(syscall(SYS_pidfd_open, m_process->pid(), 0));
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fds[2] { { notifySocket, POLLIN, 0 }, { ending, POLLIN, 0 } };
        // Fails on an elapsed deadline, on a poll timeout or error, or when the daemon's exit
        // makes the pidfd readable.
        if (left.count() <= 0 || poll(fds, 2, int(left.count())) <= 0 || (fds[1].revents & POLLIN)) {
            close(ending);
            return false;
        }
        char message[512];
        ssize_t got = recv(notifySocket, message, sizeof message, 0);
        // A datagram without READY=1 is skipped, and the loop polls again with whatever time is
        // left.
        if (got > 0 && std::string_view(message, size_t(got)).find("READY=1") != std::string_view::npos) {
            close(ending);
            return true;
        }
    }
}

std::string PulseAudioServer::logTail() const
{
    std::ifstream log(m_folder / "log");
    std::ostringstream text;
    text << log.rdbuf();
    std::string all = text.str();
    // Keeps the last 2000 bytes: a 5000-byte log yields bytes 3000 to 4999.
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

void PulseAudioServer::stop()
{
    if (m_process)
        m_process->terminateAndReap();
    // Clearing the address makes isRunning false. A second call does nothing further, since the
    // process pointer is then empty.
    m_process.reset();
    m_address.clear();
}

}
