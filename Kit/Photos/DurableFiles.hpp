#pragma once

#include <filesystem>
#include <string>

namespace kit {

// The few file steps the library needs to survive a crash: a file's bytes and a folder's entries
// reach the disk before the catalog says they exist. Each returns false and a reason.
// Thread contract: stateless.
class DurableFiles {
public:
    static bool flushFile(const std::filesystem::path& path, std::string* error);
    static bool flushFolder(const std::filesystem::path& path, std::string* error);
    // Copies `from` to `to` (which must not exist) and flushes the copy. `destinationTaken` tells a
    // refusal because `to` exists from other failures.
    static bool copyFlushed(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error, bool* destinationTaken = nullptr);
    // rename(2); `crossesDevices` tells a refusal across file systems from other failures.
    static bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error, bool* crossesDevices = nullptr);
};

}
