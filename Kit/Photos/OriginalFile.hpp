#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// Where a catalog row's original is, trusted only when it stays inside the library folder. A
// catalog is a file another process (or a person) may have written, so a row's file name is
// input: it must be one plain name of the folder (no folders, no "..", not hidden, not the
// catalog's or the lock's own file), and, where the file is read or copied, what it resolves to
// through links must still be in the folder.
// Thread contract: stateless.
class OriginalFile {
public:
    static bool isPlainName(const std::string& fileName);
    // The original's path, resolved; nothing (and why) when the name is not plain, the file is
    // missing or it resolves outside `directory`.
    static std::optional<std::filesystem::path> resolve(const std::filesystem::path& directory, const std::string& fileName, std::string* error = nullptr);
};

}
