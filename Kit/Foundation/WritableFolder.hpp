#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// A folder a program is about to write everything into (the sandbox root), checked before
// anything starts: made if missing, then written to once with a probe file, so that a home that is
// a file, lies under a file or on a read-only place is refused in one line instead of failing at
// every folder the program makes later.
//
// Reentrant: it keeps no state.
class WritableFolder {
public:
    // Nothing when `folder` is there and takes files; else why not ("is a file, not a folder",
    // "cannot be created (...)", "cannot be written (...)"), with every folder it made for the
    // check removed again, so a refused home that was missing stays missing.
    static std::optional<std::string> prepare(const std::filesystem::path& folder);

private:
    // The outermost of `folder` and its parents that is not there yet, if any.
    static std::optional<std::filesystem::path> firstMissing(const std::filesystem::path& folder);
    static std::optional<std::string> tryWriting(const std::filesystem::path& folder);
};

}
