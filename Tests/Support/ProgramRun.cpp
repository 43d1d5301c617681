/*
 * Runs a command through env and a shell, with display, sound and home variables removed and
 * standard error merged into standard output, collecting each output line and the exit status.
 */
#include "Tests/Support/ProgramRun.hpp"

#include "Tests/Support/ChildProcess.hpp"

#include <algorithm>

namespace kit::testing {

ProgramRun ProgramRun::run(const std::vector<std::string>& command, const std::vector<std::string>& environment)
{
    // The script runs `env "$@"`, where $@ is the extra assignments followed by the command and
    // "sh" fills $0; both arrive as arguments, so the shell never parses their text.
    std::vector<std::string> arguments { "/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "-u", "PULSE_SERVER", "-u", "DUVIK_HOME",
        "/bin/sh", "-c", "exec env \"$@\" 2>&1", "sh" };
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.insert(arguments.end(), command.begin(), command.end());
    ChildProcess process(arguments);
    ProgramRun result;
    // Reads until the output closes or a line takes over two minutes, then waits; an empty status
    // means a signal ended the program or the wait failed.
    while (auto line = process.readLine(std::chrono::seconds(120)))
        result.lines.push_back(*line);
    result.status = process.waitForExit();
    return result;
}

bool ProgramRun::printed(const std::string& text) const
{
    return std::any_of(lines.begin(), lines.end(), [&](auto& line) { return line.find(text) != std::string::npos; });
}

std::string ProgramRun::joined() const
{
    return joinedLines(lines);
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (auto& line : lines)
        text += line + '\n';
    return text;
}

}
