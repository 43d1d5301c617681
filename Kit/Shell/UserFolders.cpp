#include "Kit/Shell/UserFolders.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kit {

namespace {

// What `xdg-user-dir NAME` prints, run directly (no shell), its output read to the end.
std::optional<std::string> xdgUserDir(const char* name)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir";
    std::string argument = name;
    char* argv[] = { program, argument.data(), nullptr };
    pid_t child = 0;
    int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[512];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (got > 0)
                output.append(buffer, size_t(got));
            else if (errno != EINTR)
                break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

}

std::filesystem::path UserFolders::videos()
{
    return named("VIDEOS", "Videos");
}

std::filesystem::path UserFolders::pictures()
{
    return named("PICTURES", "Pictures");
}

// xdg-user-dir answers the home folder itself for a folder the user has not set: a copy must not
// land loose in the home folder, so that answer means the usual folder under it.
std::filesystem::path UserFolders::named(const char* xdgName, const char* fallback)
{
    const char* homeVariable = std::getenv("HOME");
    std::filesystem::path home = homeVariable && *homeVariable ? homeVariable : "/";
    auto answer = xdgUserDir(xdgName);
    if (answer && !answer->empty() && std::filesystem::path(*answer).is_absolute()
        && std::filesystem::path(*answer).lexically_normal() != home.lexically_normal())
        return *answer;
    return home / fallback;
}

}
