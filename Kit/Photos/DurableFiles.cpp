/*
 * Wraps the POSIX calls behind the library's crash-safe steps so each one returns a bool and a
 * readable reason. flushFile and flushFolder share one helper that opens, fsyncs and closes.
 * copyFlushed creates its target exclusively, copies through a stack buffer, fsyncs, and unlinks
 * the target on any failure. errno is captured before any later call could overwrite it.
 */
#include "Kit/Photos/DurableFiles.hpp"

#include "Kit/Foundation/Volume.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Always false, so a caller can return it directly. The message reads as "<what>: <strerror
// text>".
bool failErrno(std::string* error, const std::string& what, int code)
{
    if (error)
        *error = what + ": " + std::strerror(code);
    return false;
}

bool flush(const std::filesystem::path& path, int flags, std::string* error)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return failErrno(error, "Unable to open " + path.string(), errno);
    int result = ::fsync(fd);
    // Saved before close, which may change errno.
    int code = errno;
    ::close(fd);
    return result == 0 || failErrno(error, "Unable to flush " + path.string(), code);
}

}

bool DurableFiles::flushFile(const std::filesystem::path& path, std::string* error)
{
    return flush(path, O_RDONLY, error);
}

bool DurableFiles::flushFolder(const std::filesystem::path& path, std::string* error)
{
    // O_DIRECTORY makes the open fail on anything but a folder. An fsync on the folder makes its
    // entries, and so the renames, durable.
    return flush(path, O_RDONLY | O_DIRECTORY, error);
}

bool DurableFiles::copyFlushed(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error, bool* destinationTaken)
{
    // Cleared first, so it is true only when the create below failed with EEXIST.
    if (destinationTaken)
        *destinationTaken = false;
    int input = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return failErrno(error, "Unable to open " + from.string(), errno);
    // A disk the phone's controls limited is full for this copy as a real one would be.
    struct stat source { };
    // When fstat fails, the size is unknown and the copy goes ahead without the reservation. A
    // refused reservation is reported as ENOSPC.
    if (::fstat(input, &source) == 0 && !Volume::reserve(uint64_t(source.st_size))) {
        ::close(input);
        return failErrno(error, "Unable to copy " + from.string() + " to " + to.string(), ENOSPC);
    }
    // O_EXCL makes the open fail when `to` exists, so an existing file is never overwritten.
    int output = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (output < 0) {
        int code = errno;
        ::close(input);
        if (destinationTaken)
            *destinationTaken = code == EEXIST;
        return failErrno(error, "Unable to create " + to.string(), code);
    }
    char buffer[1 << 16];
    bool ok = true;
    int code = 0;
    for (;;) {
        // A read interrupted by a signal is retried.
        ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file and success; a negative count is a failure whose errno is kept.
        if (got <= 0) {
            ok = got == 0;
            code = errno;
            break;
        }
        // write may take fewer bytes than asked, so this loops until the whole chunk is written.
        for (ssize_t done = 0; done < got;) {
            ssize_t wrote = ::write(output, buffer + done, size_t(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0) {
                ok = false;
                code = errno;
                break;
            }
            done += wrote;
        }
        if (!ok)
            break;
    }
    if (ok && ::fsync(output) != 0) {
        ok = false;
        code = errno;
    }
    ::close(input);
    // A close error counts only when nothing failed before, so the first failure's code is the one
    // reported.
    if (::close(output) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(to.c_str());
        return failErrno(error, "Unable to copy " + from.string() + " to " + to.string(), code);
    }
    return true;
}

bool DurableFiles::rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error, bool* crossesDevices)
{
    // On one file system rename(2) is atomic and replaces any file at `to`.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    int code = errno;
    // EXDEV lets a caller fall back to copying when the two paths are on different file systems.
    if (crossesDevices)
        *crossesDevices = code == EXDEV;
    return failErrno(error, "Unable to move " + from.string() + " to " + to.string(), code);
}

}
