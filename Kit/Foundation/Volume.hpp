#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kit {

// The disk the application writes to, as the application may use it: what the file system has
// free and, on the simulated phone, a limit on what the application may still write (set by a
// test or a script through the phone's controls). Every writer of the application's files reserves
// its bytes here before it writes, so a limited disk fails the way a full one does: with ENOSPC
// ("No space left on device") and nothing written. The limit counts down as the application
// writes; removing files gives nothing back, as on a disk something else keeps filling.
//
// Thread-safe.
class Volume {
public:
    // Free bytes at `path` for the application: the file system's figure for unprivileged writers,
    // or what is left of the simulated limit, whichever is smaller. Nothing when neither is known.
    static std::optional<uint64_t> availableCapacity(const std::filesystem::path& path);

    // Takes `bytes` from the simulated limit. False, taking nothing, when the limit has fewer left;
    // always true without a limit (the file system then answers for itself).
    static bool reserve(uint64_t bytes);

    // Nothing: no limit.
    static void setSimulatedLimit(std::optional<uint64_t> bytes);
    static std::optional<uint64_t> simulatedLimit();
};

}
