/*
 * Starts Xvfb with the requested screen and learns its display number from the server itself. With
 * -displayfd 1, Xvfb writes the number it chose to its standard output, which the constructor
 * reads with a 60-second limit. Only a non-empty, all-digit line is accepted; anything else stops
 * the process and records a failure. stop, which the destructor also runs, clears the display
 * name, so isRunning turns false.
 */
#include "Tests/Support/XvfbServer.hpp"

#include "Tests/Support/ProgramPath.hpp"

#include <chrono>

namespace kit::testing {

XvfbServer::XvfbServer(int width, int height, int depth)
{
    auto program = findProgram("Xvfb");
    if (!program) {
        m_failure = "Xvfb is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    // Xvfb's WxHxD form, 1920x1080x24 by default.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    m_process = std::make_unique<ChildProcess>(std::vector<std::string> { *program, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, 0, true);
    // A loaded machine may take a while; the number comes only once the server accepts clients.
    auto number = m_process->started() ? m_process->readLine(std::chrono::seconds(60)) : std::nullopt;
    if (!number || number->empty() || number->find_first_not_of("0123456789") != std::string::npos) {
        m_failure = "Xvfb did not start (" + *program + " -screen 0 " + screen + ")";
        stop();
        return;
    }
    m_displayName = ":" + *number;
}

XvfbServer::~XvfbServer()
{
    stop();
}

void XvfbServer::stop()
{
    if (m_process)
        m_process->terminateAndReap();
    m_process.reset();
    m_displayName.clear();
}

pid_t XvfbServer::pid() const
{
    // 0 once the server has been stopped or never started.
    return m_process ? m_process->pid() : 0;
}

}
