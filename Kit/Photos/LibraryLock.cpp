/*
 * Opens or creates the folder's lock file and blocks in flock until the lock is granted. The
 * returned object owns the descriptor, and its destructor closes it, which lets go of the lock. A
 * move leaves the source at -1, so only one object ever closes the descriptor.
 */
#include "Kit/Photos/LibraryLock.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kit {

std::optional<LibraryLock> LibraryLock::acquire(const std::filesystem::path& directory, Mode mode, std::string* error)
{
    auto path = directory / fileName;
    // Close-on-exec: a program this process starts must not go on holding the library.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // When the file cannot be opened for writing, it is opened read-only; this works only if the
    // lock file already exists.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); // flock needs no write access
    if (fd < 0) {
        if (error)
            *error = "Unable to open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    int result;
    do
        result = ::flock(fd, mode == Mode::exclusive ? LOCK_EX : LOCK_SH);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (error)
            *error = "Unable to lock " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    return LibraryLock(fd);
}

LibraryLock::LibraryLock(int fd)
    : m_fd(fd)
{
}

LibraryLock::LibraryLock(LibraryLock&& other) noexcept
    : m_fd(other.m_fd)
{
    // Leaves the moved-from object's destructor nothing to close.
    other.m_fd = -1;
}

LibraryLock::~LibraryLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}
