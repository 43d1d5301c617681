#include "Kit/Photos/PhotoLibrary.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Photos/AssetChangeRequest.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/AssetExporter.hpp"
#include "Kit/Photos/AssetImporter.hpp"
#include "Kit/Photos/AssetRemover.hpp"
#include "Kit/Photos/CatalogReconciler.hpp"
#include "Kit/Photos/LibraryLock.hpp"
#include "Kit/Photos/PhotoCatalog.hpp"

#include <future>

namespace kit {

namespace {

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string count(size_t number, const char* noun)
{
    return std::to_string(number) + " " + noun + (number == 1 ? "" : "s");
}

// The first free name beside the catalog for a bad copy: Photos.sqlite.corrupt, then .corrupt-2...
std::filesystem::path asideName(const std::filesystem::path& catalog)
{
    auto aside = catalog;
    aside += ".corrupt";
    for (int n = 2; FileManager::fileExists(aside); ++n) {
        aside = catalog;
        aside += ".corrupt-" + std::to_string(n);
    }
    return aside;
}

// Keeps the bad catalog (and its log, which belongs to it) for whoever wants to look, and clears
// the way for a new one.
std::filesystem::path setAside(const std::filesystem::path& catalog)
{
    auto aside = asideName(catalog);
    FileManager::moveItem(catalog, aside);
    auto log = catalog, asideLog = aside, sharedMemory = catalog;
    log += "-wal";
    asideLog += "-wal";
    sharedMemory += "-shm";
    if (FileManager::fileExists(log))
        FileManager::moveItem(log, asideLog);
    if (FileManager::fileExists(sharedMemory))
        FileManager::removeItem(sharedMemory);
    return aside;
}

// Keeps a catalog that is no sound database aside and makes a new one from the files.
std::unique_ptr<PhotoCatalog> rebuiltAside(const std::filesystem::path& directory, const std::filesystem::path& catalog, const std::string& reason)
{
    auto aside = setAside(catalog);
    auto rebuilt = PhotoCatalog::open(catalog);
    if (!rebuilt.catalog) {
        Console::print("Photo library: the catalog could not be read (" + reason + ") nor made anew: " + rebuilt.error);
        return nullptr;
    }
    auto report = CatalogReconciler::reconcile(*rebuilt.catalog, directory);
    std::string removed = report.removedFiles.empty() ? "" : "; removed " + joined(report.removedFiles);
    Console::print("Photo library: the catalog could not be read (" + reason + "); kept it as " + aside.filename().string()
        + " and rebuilt it from " + count(report.addedFiles.size(), "file") + removed);
    return std::move(rebuilt.catalog);
}

void printReconciliation(const CatalogReconciler::Report& report)
{
    std::vector<std::string> files;
    if (!report.addedFiles.empty())
        files.push_back("added " + joined(report.addedFiles));
    if (!report.removedFiles.empty())
        files.push_back("removed " + joined(report.removedFiles));
    if (!files.empty())
        Console::print("Photo library: " + count(report.addedFiles.size() + report.removedFiles.size(), "file") + " without a catalog row: " + joined(files));
    if (!report.removedRows.empty())
        Console::print("Photo library: removed " + count(report.removedRows.size(), "catalog row") + " whose file is missing: " + joined(report.removedRows));
    if (!report.error.empty())
        Console::print("Photo library: could not update the catalog: " + report.error);
}

}

AuthorizationStatus PhotoLibrary::authorizationStatus()
{
    return Phone::shared().privacyStore()->authorizationStatus(PrivacyService::photoLibrary);
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus status)> handler)
{
    Phone::shared().privacyStore()->requestAuthorization(PrivacyService::photoLibrary, std::move(handler));
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared()
{
    struct Current {
        std::mutex mutex;
        std::shared_ptr<PhotoLibrary> library; // guarded by mutex; replaced when the sandbox root changes
        uint64_t generation = 0;               // guarded by mutex; the sandbox generation it was opened for
    };
    // Never destroyed: a library's queue must not be joined during static destruction.
    static auto* current = new Current;
    std::lock_guard lock(current->mutex);
    if (!current->library || current->generation != Sandbox::generation()) {
        current->generation = Sandbox::generation();
        current->library = open(Sandbox::directory("Photos"));
    }
    return current->library;
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::open(std::filesystem::path directory, LibraryAccess access)
{
    std::shared_ptr<PhotoLibrary> library(new PhotoLibrary(std::move(directory), access));
    if (access == LibraryAccess::readOnly)
        library->openCatalogForReading();
    else
        library->openCatalog();
    return library;
}

PhotoLibrary::PhotoLibrary(std::filesystem::path directory, LibraryAccess access)
    : m_directory(std::move(directory))
    , m_access(access)
    , m_queue(DispatchQueue::create("photo library"))
{
}

PhotoLibrary::~PhotoLibrary() = default;

// Under the library's lock: no other process is between placing an import's files and committing
// them, so whatever the folder holds beyond the catalog was left by one that died.
void PhotoLibrary::openCatalog()
{
    std::string error;
    if (!FileManager::createDirectory(m_directory, true, &error)) {
        Console::print("Photo library: could not open the catalog: " + error);
        return;
    }
    auto libraryLock = LibraryLock::acquire(m_directory, LibraryLock::Mode::exclusive, &error);
    if (!libraryLock) {
        Console::print("Photo library: could not open the catalog: " + error);
        return;
    }
    auto opened = PhotoCatalog::open(catalogPath());
    if (opened.corrupt)
        opened.catalog = rebuiltAside(m_directory, catalogPath(), opened.error);
    else if (opened.catalog)
        printReconciliation(CatalogReconciler::reconcile(*opened.catalog, m_directory));
    else
        Console::print("Photo library: could not open the catalog: " + opened.error);
    std::lock_guard guard(m_mutex);
    m_catalog = std::move(opened.catalog);
}

// Shares the lock only while opening, so as never to meet a catalog being made or set aside;
// afterwards SQLite shows each read the last commit.
void PhotoLibrary::openCatalogForReading()
{
    // A library nobody has saved to yet is empty, and reading it must not make one.
    if (!FileManager::fileExists(catalogPath()))
        return;
    std::string error;
    auto lock = LibraryLock::acquire(m_directory, LibraryLock::Mode::shared, &error);
    auto opened = lock ? PhotoCatalog::open(catalogPath(), LibraryAccess::readOnly) : PhotoCatalog::Opened { nullptr, error };
    if (!opened.catalog) {
        Console::print("Photo library: could not open the catalog: " + opened.error);
        return;
    }
    std::lock_guard guard(m_mutex);
    m_catalog = std::move(opened.catalog);
}

void PhotoLibrary::performChanges(std::function<void()> changes, ChangeCompletion completion)
{
    m_queue->async([self = shared_from_this(), changes = std::move(changes), completion = std::move(completion)]() mutable {
        auto library = std::move(self);
        auto error = library->land(changes);
        // A caller that has let go of the library closes it now, before it hears the result.
        library.reset();
        if (completion)
            completion(!error, error);
    });
}

bool PhotoLibrary::performChangesAndWait(std::function<void()> changes, std::string* error)
{
    if (m_queue->isCurrent())
        fatalError("performChangesAndWait called on the photo library's own queue", "Kit/PhotoLibrary");
    std::promise<std::optional<std::string>> result;
    performChanges(std::move(changes), [&result](bool, std::optional<std::string> failure) { result.set_value(std::move(failure)); });
    auto failure = result.get_future().get();
    if (failure && error)
        *error = *failure;
    return !failure;
}

// On the library's queue. The block runs first, as on the platform, so that it can make its
// requests; the access check then decides whether any of them lands.
std::optional<std::string> PhotoLibrary::land(std::function<void()>& changes)
{
    AssetCreationRequest::beginChanges();
    AssetChangeRequest::beginChanges();
    if (changes)
        changes();
    auto requests = AssetCreationRequest::endChanges();
    auto deletions = AssetChangeRequest::endChanges();
    if (m_access == LibraryAccess::readOnly)
        return std::string("The photo library was opened read-only");
    if (!Phone::shared().privacyStore()->hasAccess(PrivacyService::photoLibrary))
        return std::string("The application is not authorized to change the photo library");
    if (requests.empty() && deletions.empty())
        return std::nullopt;
    {
        std::lock_guard lock(m_mutex);
        if (!m_catalog)
            return std::string("The photo library's catalog is not available");
    }
    AssetImporter importer(m_directory);
    AssetRemover remover(m_directory);
    auto error = importer.import(requests, [&](const std::vector<Asset>& assets, std::string* reason) {
        return commit(assets, deletions, remover, reason);
    });
    if (!error)
        remover.removeSetAside();
    return error;
}

// Under the library's lock (the importer's): no other process changes rows or files meanwhile, so
// the rows read here are the ones the commit removes.
bool PhotoLibrary::commit(const std::vector<Asset>& inserted, const std::vector<std::string>& deletions, AssetRemover& remover, std::string* error)
{
    std::vector<Asset> removed;
    for (auto& identifier : deletions) {
        auto asset = fetchAsset(identifier);
        if (!asset) {
            *error = "No asset " + identifier + " in the photo library";
            return false;
        }
        removed.push_back(std::move(*asset));
    }
    if (auto failure = remover.setAside(removed)) {
        *error = *failure;
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_catalog->change(inserted, deletions, error))
        return true;
    remover.putBack();
    return false;
}

std::vector<Asset> PhotoLibrary::fetchAssets() const
{
    std::lock_guard lock(m_mutex);
    return m_catalog ? m_catalog->assets() : std::vector<Asset> {};
}

std::optional<Asset> PhotoLibrary::fetchAsset(const std::string& localIdentifier) const
{
    std::lock_guard lock(m_mutex);
    return m_catalog ? m_catalog->asset(localIdentifier) : std::nullopt;
}

std::optional<std::filesystem::path> PhotoLibrary::exportOriginal(const std::string& localIdentifier, const std::filesystem::path& folder, std::string* error) const
{
    auto asset = fetchAsset(localIdentifier);
    if (!asset) {
        if (error)
            *error = "No asset " + localIdentifier + " in the photo library";
        return std::nullopt;
    }
    return AssetExporter::exportToFolder(*asset, folder, error);
}

}
