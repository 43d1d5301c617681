/*
 * Brings the catalog in line with the library folder in two passes. First every row whose file is
 * gone is collected and removed in one catalog call. Then each regular file that no row names is
 * handled: a hidden one or one the probe rejects is deleted, and any other becomes a new row, all
 * inserted in one call. The Report lists what each pass changed, and `error` holds the catalog's
 * reason when a call was refused.
 */
#include "Kit/Photos/CatalogReconciler.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/UUID.hpp"
#include "Kit/Photos/LibraryLock.hpp"
#include "Kit/Photos/MediaProbe.hpp"
#include "Kit/Photos/PhotoCatalog.hpp"

#include <chrono>
#include <set>

namespace kit {

namespace {

// Seconds since the system clock's epoch, or 0 when the file's time cannot be read.
double modificationDate(const std::filesystem::path& path)
{
    std::error_code code;
    auto time = std::filesystem::last_write_time(path, code);
    if (code)
        return 0;
    // file_clock's epoch is unspecified, so the time is converted to system_clock before being
    // counted.
    auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

// A file the library named keeps its identifier ("<UUID>.mov" was "<UUID>/L0/001"); any other
// name gets a new one.
std::string identifierFor(const std::filesystem::path& file, const std::set<std::string>& taken)
{
    auto stem = file.stem().string();
    // Only a stem that parses as a UUID keeps it, and only while no row or earlier found file
    // holds that identifier. For example, "<U>.mov" and "<U>.jpg" share a stem, so the second one
    // found gets a fresh UUID.
    if (UUID::fromString(stem)) {
        auto identifier = stem + "/L0/001";
        if (!taken.contains(identifier))
            return identifier;
    }
    return UUID().uuidString() + "/L0/001";
}

}

bool CatalogReconciler::isLibraryFile(const std::string& name)
{
    // A prefix match, so names that only begin with "Photos.sqlite" count as the catalog's as
    // well.
    return name.starts_with("Photos.sqlite") || name == LibraryLock::fileName;
}

CatalogReconciler::Report CatalogReconciler::reconcile(PhotoCatalog& catalog, const std::filesystem::path& directory)
{
    Report report;
    std::set<std::string> fileNames, identifiers;
    std::vector<std::string> missing;
    for (auto& asset : catalog.assets()) {
        fileNames.insert(asset.fileName);
        identifiers.insert(asset.localIdentifier);
        if (!FileManager::fileExists(asset.filePath())) {
            missing.push_back(asset.localIdentifier);
            report.removedRows.push_back(asset.localIdentifier + " (" + asset.fileName + ")");
        }
    }
    // When the catalog refuses the removal, no row is reported removed, and report.error says why.
    if (!missing.empty() && !catalog.remove(missing, &report.error))
        report.removedRows.clear();

    std::vector<Asset> found;
    // A folder that cannot be listed reads as empty, so the second pass adds and removes nothing.
    for (auto& path : FileManager::contentsOfDirectory(directory).value_or(std::vector<std::filesystem::path> {})) {
        auto name = path.filename().string();
        // Files a row already names are skipped, as are folders and anything else that is not a
        // regular file.
        if (isLibraryFile(name) || fileNames.contains(name) || !std::filesystem::is_regular_file(path))
            continue;
        // Hidden names are the unfinished leftovers of imports and deletions. Once no row names
        // them, they are removed without being probed.
        if (name.starts_with('.')) {
            if (FileManager::removeItem(path))
                report.removedFiles.push_back(name + " (unfinished)");
            continue;
        }
        std::string reason;
        auto properties = MediaProbe::anyFile(path, &reason);
        if (!properties) {
            if (FileManager::removeItem(path))
                report.removedFiles.push_back(name + " (no photo or movie)");
            continue;
        }
        Asset asset;
        asset.localIdentifier = identifierFor(path, identifiers);
        // Recorded at once, so a later file with the same stem cannot take this identifier.
        identifiers.insert(asset.localIdentifier);
        asset.mediaType = properties->mediaType;
        asset.fileName = name;
        // The file's modification time stands in for the creation date, which the folder does not
        // keep.
        asset.creationDate = modificationDate(path);
        asset.durationSeconds = properties->durationSeconds;
        asset.pixelWidth = properties->pixelWidth;
        asset.pixelHeight = properties->pixelHeight;
        asset.orientation = properties->orientation;
        asset.rotationDegrees = properties->rotationDegrees;
        asset.libraryDirectory = directory;
        found.push_back(std::move(asset));
    }
    if (!found.empty()) {
        // When the insert is refused, addedFiles stays empty and the probed files remain in the
        // folder without rows.
        if (catalog.insert(found, &report.error)) {
            for (auto& asset : found)
                report.addedFiles.push_back(asset.fileName);
        }
    }
    return report;
}

}
