/*
 * Implements the file manager's static calls over std::filesystem and POSIX calls. Each call
 * reports failure as false or an empty optional, and the fail helpers fill in the error text when
 * asked. Remove, move and copy check for presence with symlink_status, so a dangling link counts
 * as present. moveItem tries an exclusive rename first, then a checked plain rename, then copyItem
 * followed by removeItem. writeAtomically reserves space through Volume, then writes and flushes a
 * temporary sibling file, renames it over the target and flushes the folder.
 */
#include "Kit/Foundation/FileManager.hpp"

#include "Kit/Foundation/Volume.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace fs = std::filesystem;

namespace {

// Stores the text only when a pointer was given, and always returns false, so callers can write
// return fail(...).
bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

bool failErrno(std::string* error, const std::string& what, int code)
{
    // Example: "Unable to open /a" with ENOENT gives "Unable to open /a: No such file or
    // directory".
    return fail(error, what + ": " + std::strerror(code));
}

bool failCode(std::string* error, const std::string& what, const std::error_code& code)
{
    return fail(error, what + ": " + code.message());
}

bool entryExists(const fs::path& path)
{
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts; a failed
    // query counts as absent.
    return fs::exists(fs::symlink_status(path, ignored));
}

// Writes everything, retrying short writes and interruptions.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        auto written = ::write(fd, data, size);
        // On EINTR the same chunk is tried again. Any other error returns false and leaves errno
        // for the caller's message.
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}

bool FileManager::fileExists(const Path& path)
{
    std::error_code ignored;
    return fs::exists(path, ignored);
}

bool FileManager::isDirectory(const Path& path)
{
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

std::optional<uint64_t> FileManager::fileSize(const Path& path)
{
    std::error_code error;
    auto size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return size;
}

bool FileManager::removeItem(const Path& path, std::string* error)
{
    // Checked first so that removing nothing fails; remove_all alone would report success having
    // removed zero entries.
    if (!entryExists(path))
        return fail(error, "No such file: " + path.string());
    std::error_code code;
    fs::remove_all(path, code);
    if (code)
        return failCode(error, "Unable to remove " + path.string(), code);
    return true;
}

bool FileManager::moveItem(const Path& from, const Path& to, std::string* error)
{
    if (!entryExists(from))
        return fail(error, "No such file: " + from.string());
    // renameat2(RENAME_NOREPLACE) refuses an existing destination without a window between the
    // check and the rename; file systems without it fall back to check-then-rename.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int code = errno;
    if (code == EEXIST)
        return fail(error, "Destination exists: " + to.string());
    if (code == EINVAL || code == ENOSYS) {
        if (entryExists(to))
            return fail(error, "Destination exists: " + to.string());
        // std::rename silently replaces an existing destination, so the check just above is all
        // that keeps the platform's refusal here.
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return true;
        code = errno;
    }
    // Also reached when the fallback rename fails with EXDEV.
    if (code == EXDEV) {
        if (!copyItem(from, to, error))
            return false;
        // The source is removed only after a full copy, so a failed copy leaves the source
        // untouched.
        return removeItem(from, error);
    }
    return failErrno(error, "Unable to move " + from.string() + " to " + to.string(), code);
}

bool FileManager::copyItem(const Path& from, const Path& to, std::string* error)
{
    if (!entryExists(from))
        return fail(error, "No such file: " + from.string());
    // Without this check, fs::copy could write into an existing destination.
    if (entryExists(to))
        return fail(error, "Destination exists: " + to.string());
    std::error_code code;
    // copy_symlinks copies links as links rather than their targets.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (code)
        return failCode(error, "Unable to copy " + from.string() + " to " + to.string(), code);
    return true;
}

bool FileManager::createDirectory(const Path& path, bool withIntermediateDirectories, std::string* error)
{
    std::error_code code;
    if (withIntermediateDirectories)
        fs::create_directories(path, code);
    else
        fs::create_directory(path, code);
    if (code)
        return failCode(error, "Unable to create folder " + path.string(), code);
    // This covers the case where the path exists but is not a folder and the create call reported
    // no error.
    if (!isDirectory(path))
        return fail(error, "Not a folder: " + path.string());
    return true;
}

std::optional<std::vector<FileManager::Path>> FileManager::contentsOfDirectory(const Path& path, std::string* error)
{
    std::error_code code;
    fs::directory_iterator it(path, code);
    if (code) {
        failCode(error, "Unable to list " + path.string(), code);
        return std::nullopt;
    }
    std::vector<Path> entries;
    // increment(code) keeps the loop from throwing; on an error the partial list is dropped.
    for (fs::directory_iterator end; it != end; it.increment(code)) {
        if (code)
            break;
        entries.push_back(it->path());
    }
    if (code) {
        failCode(error, "Unable to list " + path.string(), code);
        return std::nullopt;
    }
    // Folder order is unspecified. All entries share the same parent, so sorting the full paths
    // orders them by name.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<std::string> FileManager::contentsOfFile(const Path& path, std::string* error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failErrno(error, "Unable to open " + path.string(), errno);
        return std::nullopt;
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            int code = errno;
            ::close(fd);
            failErrno(error, "Unable to read " + path.string(), code);
            return std::nullopt;
        }
        if (count == 0)
            break;
        contents.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return contents;
}

bool FileManager::writeAtomically(const Path& path, std::string_view text, std::string* error)
{
    return writeAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool FileManager::writeAtomically(const Path& path, std::span<const uint8_t> bytes, std::string* error)
{
    auto folder = path.parent_path();
    // A bare file name has an empty parent, and rename resolves it in the current folder, so the
    // temporary goes there too.
    if (folder.empty())
        folder = ".";
    // A disk the phone's controls limited is full for this write as a real one would be.
    if (!Volume::reserve(bytes.size()))
        return failErrno(error, "Unable to write " + path.string(), ENOSPC);
    // Example: /data/prefs.json gives /data/.prefs.json.XXXXXX, and mkostemp makes the six X
    // unique and creates the file exclusively. Keeping the file in the same folder keeps the
    // rename on one file system, where it is atomic.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failErrno(error, "Unable to create a file in " + folder.string(), errno);
    // errno is passed in as an argument, so it is read before close can change it. The temporary
    // is deleted on each failure.
    auto discard = [&](const std::string& what, int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return failErrno(error, what, code);
    };
    // mkostemp creates the file with mode 0600, and the replacement gets 0644 instead.
    if (::fchmod(fd, 0644) != 0)
        return discard("Unable to set the mode of " + temporary, errno);
    if (!writeAll(fd, bytes.data(), bytes.size()))
        return discard("Unable to write " + temporary, errno);
    // The data must reach the disk before the rename, or a crash could leave the new name with
    // partial contents.
    if (::fsync(fd) != 0)
        return discard("Unable to flush " + temporary, errno);
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return failErrno(error, "Unable to close " + temporary, code);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return failErrno(error, "Unable to replace " + path.string(), code);
    }
    // The rename itself survives a crash only once the folder is flushed.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return failErrno(error, "Unable to open " + folder.string(), errno);
    int result = ::fsync(folderFd);
    // errno is captured before close can change it.
    int code = errno;
    ::close(folderFd);
    if (result != 0)
        return failErrno(error, "Unable to flush " + folder.string(), code);
    return true;
}

}
