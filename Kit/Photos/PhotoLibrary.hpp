#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/Photos/LibraryAccess.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AssetRemover;
class DispatchQueue;
class PhotoCatalog;

// The device's photo library: the originals as files in the sandbox's Photos/ folder and a SQLite
// catalog beside them (Photos/Photos.sqlite), one row per asset.
//
// A change lands whole or not at all: every original is flushed and renamed into Photos/ before the
// one catalog transaction that records them all commits; if anything fails before the commit, the
// files go back (a moved file to where it came from). A process killed in between leaves a file
// without a row; opening the library reconciles the folder and the catalog (a file without a row is
// probed and added, or removed when it is no photo or movie; a row without a file is removed), one
// console line for each kind. A catalog file that is no sound database is kept aside as
// Photos.sqlite.corrupt and the catalog rebuilt from the files, with one console line.
//
// Many processes may use one library at once. An import, from placing its first file to its
// commit, and an opening that reconciles hold the library's lock (LibraryLock) exclusively, so a
// reconciliation never takes another process's import in progress for a leftover. A library opened
// read-only (listing, exporting) neither reconciles nor rebuilds nor changes anything.
//
// Without photo access (authorized, or limited: adding is allowed with either, as on the platform)
// nothing enters the library. Thread-safe. Change blocks and their completions run on the
// library's serial "photo library" queue; fetches read the catalog on the caller's thread.
class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
public:
    // Any of the five statuses, limited included.
    static AuthorizationStatus authorizationStatus();
    // Shows the system prompt the first time; afterwards completes with the stored status. The
    // handler runs on the privacy store's background queue, never on the caller's thread.
    static void requestAuthorization(std::function<void(AuthorizationStatus status)> handler);

    // The library of the current sandbox (Sandbox::root() / "Photos"), opened on first use (the
    // clean-up and rebuild lines are printed then) and opened anew when the sandbox root changes.
    static std::shared_ptr<PhotoLibrary> shared();
    // A library over `directory`, opened now. For tools and tests; the application uses shared().
    // Read-only, a folder without a catalog is an empty library, and changes are refused.
    static std::shared_ptr<PhotoLibrary> open(std::filesystem::path directory, LibraryAccess access = LibraryAccess::readWrite);
    ~PhotoLibrary();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    using ChangeCompletion = std::function<void(bool success, std::optional<std::string> error)>;
    // Runs `changes` on the library's queue, then lands every request it made, creations and
    // deletions (AssetChangeRequest) alike, all of them or none, then calls the completion on that
    // same queue. Without photo access nothing lands and
    // the completion gets false and an error text.
    void performChanges(std::function<void()> changes, ChangeCompletion completion);
    // The same, waiting for the result; never call it on the library's queue.
    bool performChangesAndWait(std::function<void()> changes, std::string* error = nullptr);

    // Newest first.
    std::vector<Asset> fetchAssets() const;
    std::optional<Asset> fetchAsset(const std::string& localIdentifier) const;
    // A copy of the asset's original in `folder`, under a name no file there has yet
    // (AssetExporter), read as the catalog has it now. The copy's path, or nothing and why.
    std::optional<std::filesystem::path> exportOriginal(const std::string& localIdentifier, const std::filesystem::path& folder, std::string* error = nullptr) const;
    std::filesystem::path directory() const { return m_directory; }
    std::filesystem::path catalogPath() const { return m_directory / "Photos.sqlite"; }
    DispatchQueue& queue() const { return *m_queue; }

private:
    PhotoLibrary(std::filesystem::path directory, LibraryAccess access);
    void openCatalog();
    void openCatalogForReading();
    std::optional<std::string> land(std::function<void()>& changes);
    bool commit(const std::vector<Asset>& inserted, const std::vector<std::string>& deletions, AssetRemover& remover, std::string* error);

    const std::filesystem::path m_directory;
    const LibraryAccess m_access;
    const std::shared_ptr<DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    std::unique_ptr<PhotoCatalog> m_catalog; // guarded by m_mutex; set at open (empty when it cannot open), used by changes and fetches
};

}
