#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// File operations as the platform's file manager offers them. Nothing throws: each call returns
// false or nothing on failure and, when asked, fills `error` with a readable reason. Thread-safe
// (stateless); the files themselves are not locked.
class FileManager {
public:
    using Path = std::filesystem::path;

    static bool fileExists(const Path& path);
    static bool isDirectory(const Path& path);
    static std::optional<uint64_t> fileSize(const Path& path);

    // Removes a file or a whole folder; fails when nothing is there.
    static bool removeItem(const Path& path, std::string* error = nullptr);
    // Fails when the destination exists, as on the platform; across file systems it copies.
    static bool moveItem(const Path& from, const Path& to, std::string* error = nullptr);
    // Copies a file or a folder recursively; fails when the destination exists.
    static bool copyItem(const Path& from, const Path& to, std::string* error = nullptr);
    // Succeeds when the folder exists afterwards.
    static bool createDirectory(const Path& path, bool withIntermediateDirectories = true, std::string* error = nullptr);
    // The entries' full paths, sorted by name.
    static std::optional<std::vector<Path>> contentsOfDirectory(const Path& path, std::string* error = nullptr);

    static std::optional<std::string> contentsOfFile(const Path& path, std::string* error = nullptr);
    // Replaces `path` with `bytes` so that a crash leaves the old or the new file, never a mix:
    // writes a temporary file in the same folder, flushes it, renames it over `path` and flushes
    // the folder.
    static bool writeAtomically(const Path& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
    static bool writeAtomically(const Path& path, std::string_view text, std::string* error = nullptr);
};

}
