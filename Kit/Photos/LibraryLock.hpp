#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The lock that every process working on one library folder honours: an flock(2) on the folder's
// Photos.lock. Whoever changes the folder or the catalog (an opening that reconciles or rebuilds,
// an import from the placing of its first file to its commit) holds it exclusively, so a
// reconciliation only ever sees whole imports, never one half done; a read-only opening holds it
// shared, so it never meets a catalog being made or set aside. The kernel lets go of it when its
// holder dies, however it dies, so a killed importer never leaves the library locked.
// Thread contract: one owner at a time, as for any RAII handle. The flock belongs to the open
// file, not the process, so two LibraryLock objects exclude each other within one process as
// between processes (two PhotoLibrary objects on one folder included).
class LibraryLock {
public:
    enum class Mode { shared, exclusive };

    static constexpr std::string_view fileName = "Photos.lock";

    // Waits until the lock is granted. Nothing (and the reason) when the lock file cannot be made.
    static std::optional<LibraryLock> acquire(const std::filesystem::path& directory, Mode mode, std::string* error);
    ~LibraryLock();
    LibraryLock(LibraryLock&& other) noexcept;
    LibraryLock& operator=(LibraryLock&&) = delete;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    explicit LibraryLock(int fd);

    int m_fd; // the open lock file; closing it lets go of the lock
};

}
