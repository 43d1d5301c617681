/*
 * The sandbox root and a generation counter share one process-wide state under a mutex. root()
 * resolves the root from the command-line rules and the main bundle the first time it is asked,
 * unless setRoot() came first. Each setting bumps the generation. directory() joins a relative
 * path to the root and creates the folder.
 */
#include "Kit/Foundation/Sandbox.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace {

struct SandboxState {
    std::mutex mutex;
    std::optional<Sandbox::Path> root; // guarded by mutex
    uint64_t generation { 0 };         // guarded by mutex
};

SandboxState& state()
{
    static SandboxState s;
    return s;
}

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset or empty variable counts as absent, so an empty HOME falls through.
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

Sandbox::Path homeDirectory()
{
    if (auto home = environment("HOME"))
        return *home;
    // Without HOME, the password-database entry of the real user id is used; if that lookup fails
    // or finds no directory, the result is /tmp.
    struct passwd entry { };
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

}

void Sandbox::setRoot(Path root)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.root = std::move(root);
    ++s.generation;
}

Sandbox::Path Sandbox::root()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.root) {
        // The lazy first resolution also bumps the generation, so generation() reads 1 after the
        // first root() whether or not setRoot() came first.
        s.root = rootFromCommandLine(0, nullptr);
        ++s.generation;
    }
    return *s.root;
}

uint64_t Sandbox::generation()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

Sandbox::Path Sandbox::rootFromCommandLine(int argc, const char* const* argv)
{
    return rootFromCommandLine(argc, argv, Bundle::main());
}

Sandbox::Path Sandbox::rootFromCommandLine(int argc, const char* const* argv, const Bundle& bundle)
{
    // argv[0] is skipped. A null argv, as root() passes, means no arguments at all.
    for (int i = 1; argv && i < argc; ++i) {
        std::string_view argument = argv[i] ? argv[i] : "";
        // A "--home" with no following argument or an empty one is passed over, and the search
        // goes on to later arguments.
        if (argument == "--home" && i + 1 < argc && argv[i + 1] && *argv[i + 1])
            return argv[i + 1];
        // substr(7) drops the seven characters of "--home="; a bare "--home=" is passed over.
        if (argument.starts_with("--home=") && argument.size() > 7)
            return Path(argument.substr(7));
    }
    if (auto variable = bundle.homeEnvironmentVariable()) {
        if (auto home = environment(variable->c_str()))
            return *home;
    }
    auto folder = bundle.executableName();
    // A relative XDG_DATA_HOME is ignored.
    if (auto data = environment("XDG_DATA_HOME"); data && Path(*data).is_absolute())
        return Path(*data) / folder;
    return homeDirectory() / ".local" / "share" / folder;
}

Sandbox::Path Sandbox::directory(std::string_view relative)
{
    // root() takes and releases the state's lock on its own, so the folder is created outside the
    // mutex.
    auto path = root() / relative;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        Console::print("Unable to create folder " + path.string() + ": " + error.message());
    return path;
}

}
