/*
 * Checks that a folder can take files before anything writes there. prepare refuses a file in its
 * place, creates the missing folders, then has tryWriting make and delete one probe file.
 * firstMissing finds where creation will start, so that a refusal removes exactly the folders this
 * check made.
 */
#include "Kit/Foundation/WritableFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace kit {

std::optional<std::string> WritableFolder::prepare(const std::filesystem::path& folder)
{
    std::error_code error;
    auto status = std::filesystem::status(folder, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return std::string("is a file, not a folder");
    // Looked up before creating, since afterwards every level exists; with /a present and /a/b/c
    // asked for, it is /a/b.
    auto missing = firstMissing(folder);
    if (missing) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::error_code ignored;
            // Removes the new chain from its outermost folder down; a folder that already existed
            // is never named by missing.
            std::filesystem::remove_all(*missing, ignored);
            return "cannot be created (" + error.message() + ")";
        }
    }
    auto problem = tryWriting(folder);
    if (problem && missing) {
        std::error_code ignored;
        std::filesystem::remove_all(*missing, ignored);
    }
    return problem;
}

std::optional<std::filesystem::path> WritableFolder::firstMissing(const std::filesystem::path& folder)
{
    std::optional<std::filesystem::path> missing;
    std::error_code error;
    // A normalised absolute path, so that walking up through parent_path ends at the root, which
    // is its own parent.
    for (auto path = std::filesystem::absolute(folder, error).lexically_normal(); !path.empty(); path = path.parent_path()) {
        // A path that cannot be looked at may be there: it is never counted as made here.
        if (std::filesystem::exists(path, error) || (error && error != std::errc::no_such_file_or_directory))
            break;
        missing = path;
        if (path == path.parent_path())
            break;
    }
    return missing;
}

// Permission bits alone do not tell: root passes access(W_OK) on a read-only mount or in /sys.
std::optional<std::string> WritableFolder::tryWriting(const std::filesystem::path& folder)
{
    auto pattern = (folder / ".write-probe-XXXXXX").string();
    // mkstemp replaces the X's with a unique name and creates the file exclusively, so an existing
    // file is never opened.
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return "cannot be written (" + std::string(std::strerror(errno)) + ")";
    close(fd);
    unlink(pattern.c_str());
    return std::nullopt;
}

}
