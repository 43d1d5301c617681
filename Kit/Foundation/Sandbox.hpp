#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kit {

class Bundle;

// The one folder the application may write to, and its well-known subfolders, created on demand.
// The root is set once at start (tests set a fresh one per test); until then it is resolved from the
// environment as rootFromCommandLine(0, nullptr) would. Thread-safe.
class Sandbox {
public:
    using Path = std::filesystem::path;

    static void setRoot(Path root);
    static Path root();
    // Changes with every setRoot(), so that objects bound to a root can tell it was replaced.
    static uint64_t generation();

    // The root for this process: "--home PATH" (or "--home=PATH") on the command line, else the
    // environment variable the bundle names (Bundle::homeEnvironmentVariable()), else
    // $XDG_DATA_HOME/<the bundle's executable name> (an absolute XDG_DATA_HOME only, as the XDG
    // base-directory rules say), else ~/.local/share/<the same name>.
    static Path rootFromCommandLine(int argc, const char* const* argv);
    static Path rootFromCommandLine(int argc, const char* const* argv, const Bundle& bundle);

    static Path temporaryDirectory() { return directory("tmp"); }
    static Path documentsDirectory() { return directory("Documents"); }
    static Path preferencesDirectory() { return directory("Library/Preferences"); }
    // The simulated phone's own files: its privacy store and a chosen hardware profile.
    static Path deviceDirectory() { return directory("Device"); }
    // `relative` under the root ("Photos", "Device"), created if missing. A folder that cannot be
    // created prints one console line; the path is returned all the same, and using it then fails.
    static Path directory(std::string_view relative);
};

}
