/*
 * Answers how much the application may still write. One process-wide Limit, guarded by its mutex,
 * is set by setSimulatedLimit, counted down by reserve and read by availableCapacity, which takes
 * the smaller of it and the file system's free space at the nearest existing folder.
 */
#include "Kit/Foundation/Volume.hpp"

#include <algorithm>
#include <mutex>

#include <sys/statvfs.h>

namespace kit {

namespace {

struct Limit {
    std::mutex mutex;
    std::optional<uint64_t> bytes; // guarded by mutex: set by the phone's controls, taken by writers
};

Limit& limit()
{
    static Limit shared;
    return shared;
}

// The nearest folder that exists: a file about to be made is on its folder's disk.
std::filesystem::path existingAncestor(std::filesystem::path path)
{
    std::error_code error;
    // Climbs until a path exists or no parent is left; an error from exists counts as not there.
    // E.g. /data/new/file.txt with only /data present gives /data.
    while (!path.empty() && !std::filesystem::exists(path, error) && path.has_parent_path() && path.parent_path() != path)
        path = path.parent_path();
    return path;
}

}

std::optional<uint64_t> Volume::availableCapacity(const std::filesystem::path& path)
{
    std::optional<uint64_t> available = simulatedLimit();
    struct statvfs status { };
    if (::statvfs(existingAncestor(path).c_str(), &status) == 0) {
        // Blocks free to unprivileged writers times the fragment size, e.g. 1000 × 4096 = 4096000
        // bytes; when statvfs fails, only the simulated limit, if any, is returned.
        uint64_t free = uint64_t(status.f_bavail) * uint64_t(status.f_frsize);
        available = available ? std::min(*available, free) : free;
    }
    return available;
}

bool Volume::reserve(uint64_t bytes)
{
    auto& shared = limit();
    std::lock_guard lock(shared.mutex);
    if (!shared.bytes)
        return true;
    // A limit of 100 refuses 150 and stays 100; reserving 40 then leaves 60.
    if (*shared.bytes < bytes)
        return false;
    *shared.bytes -= bytes;
    return true;
}

void Volume::setSimulatedLimit(std::optional<uint64_t> bytes)
{
    auto& shared = limit();
    std::lock_guard lock(shared.mutex);
    shared.bytes = bytes;
}

std::optional<uint64_t> Volume::simulatedLimit()
{
    auto& shared = limit();
    std::lock_guard lock(shared.mutex);
    return shared.bytes;
}

}
