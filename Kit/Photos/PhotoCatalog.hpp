#pragma once

#include "Kit/Photos/Asset.hpp"
#include "Kit/Photos/LibraryAccess.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kit {

// The library's SQLite catalog: one row per asset. Opened in write-ahead-log mode with
// synchronous=FULL, so a commit that returned is on disk and a process killed at any moment leaves
// the last committed state; readers in other processes see the last commit, never half of one.
// Opened read-only, it changes nothing on disk (not even a checkpoint when it closes). Every
// statement is prepared with bound values.
// Not thread-safe: PhotoLibrary calls it under its own lock.
class PhotoCatalog {
public:
    struct Opened {
        std::unique_ptr<PhotoCatalog> catalog; // empty on failure
        std::string error;
        bool corrupt = false; // the file is there but is no sound SQLite database
    };

    // Read-only, the file must exist.
    static Opened open(const std::filesystem::path& file, LibraryAccess access = LibraryAccess::readWrite);
    ~PhotoCatalog();
    PhotoCatalog(const PhotoCatalog&) = delete;
    PhotoCatalog& operator=(const PhotoCatalog&) = delete;

    // All rows in one transaction, or none.
    bool insert(const std::vector<Asset>& assets, std::string* error = nullptr);
    bool remove(const std::vector<std::string>& localIdentifiers, std::string* error = nullptr);
    // Rows added and rows removed, in one transaction, or none of it.
    bool change(const std::vector<Asset>& inserted, const std::vector<std::string>& removed, std::string* error = nullptr);
    // Newest first (creation date, then the order they were added). A row whose file name is not a
    // plain name of the library folder (OriginalFile) is no asset: it is left out.
    std::vector<Asset> assets() const;
    std::optional<Asset> asset(const std::string& localIdentifier) const;

private:
    PhotoCatalog(sqlite3* database, std::filesystem::path directory);
    bool configure(LibraryAccess access, std::string& error, bool& corrupt);
    bool execute(std::string_view sql, std::string* error = nullptr);
    bool insertRows(const std::vector<Asset>& assets, std::string* reason);
    bool removeRows(const std::vector<std::string>& localIdentifiers, std::string* reason);
    bool inTransaction(const std::function<bool(std::string*)>& body, std::string* error);

    sqlite3* m_database;
    std::filesystem::path m_directory;
};

}
