#include "Kit/Photos/AssetImporter.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/DurableFiles.hpp"
#include "Kit/Photos/LibraryLock.hpp"
#include "Kit/Photos/MediaProbe.hpp"

#include <algorithm>
#include <chrono>
#include <set>

namespace kit {

namespace {

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A name of our own ("<UUID>.mov"): the caller's file name may be anything, and two imports of
// "clip.mov" must not meet. The extension is kept when it is a plain one.
std::string fileNameFor(const std::string& localIdentifier, const AssetCreationRequest::Resource& resource)
{
    std::string extension = resource.type == AssetResourceType::video ? "mov" : "jpg";
    if (resource.fileURL) {
        auto given = lowercase(resource.fileURL->pathExtension());
        bool plain = !given.empty() && given.size() <= 8 && std::all_of(given.begin(), given.end(), [](unsigned char c) { return std::isalnum(c); });
        if (plain)
            extension = given;
    }
    return localIdentifier.substr(0, localIdentifier.find('/')) + "." + extension;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}

AssetImporter::AssetImporter(std::filesystem::path directory)
    : m_directory(std::move(directory))
{
}

std::optional<std::string> AssetImporter::import(const std::vector<std::shared_ptr<AssetCreationRequest>>& requests, const Commit& commit)
{
    std::vector<Planned> plans(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        if (auto error = plan(*requests[i], plans[i]))
            return error;
    }
    std::vector<Placed> placed;
    if (auto error = land(plans, commit, placed))
        return error;
    for (auto& one : placed) {
        if (one.removeAfter)
            FileManager::removeItem(*one.removeAfter);
    }
    return std::nullopt;
}

// Holds the library's lock from the first file placed to the commit: another process's
// reconciliation would otherwise take a file placed here and not yet recorded for a leftover, and
// remove it or record it under this change's identifier.
std::optional<std::string> AssetImporter::land(const std::vector<Planned>& plans, const Commit& commit, std::vector<Placed>& placed) const
{
    std::string error;
    auto lock = LibraryLock::acquire(m_directory, LibraryLock::Mode::exclusive, &error);
    if (!lock)
        return "The photo library could not be locked: " + error;
    std::set<std::filesystem::path> folders { m_directory };
    for (auto& planned : plans) {
        Placed one;
        if (auto failure = place(planned, one)) {
            undo(placed);
            return failure;
        }
        if (one.movedFrom)
            folders.insert(one.movedFrom->parent_path());
        placed.push_back(std::move(one));
    }
    // The renames must be on disk before the catalog says the files exist.
    for (auto& folder : folders) {
        if (!DurableFiles::flushFolder(folder, &error)) {
            undo(placed);
            return error;
        }
    }
    std::vector<Asset> assets;
    for (auto& planned : plans)
        assets.push_back(planned.asset);
    if (!commit(assets, &error)) {
        undo(placed);
        return "The photo library could not record the change: " + error;
    }
    return std::nullopt;
}

std::optional<std::string> AssetImporter::plan(const AssetCreationRequest& request, Planned& planned) const
{
    auto& resources = request.resources();
    if (resources.size() != 1)
        return "An asset creation request needs exactly one resource; it has " + std::to_string(resources.size());
    auto& resource = resources.front();
    std::string error;
    std::optional<MediaProbe::Properties> properties;
    if (resource.fileURL) {
        if (!resource.fileURL->isFileURL())
            return "Not a file URL: " + resource.fileURL->absoluteString();
        std::filesystem::path source = resource.fileURL->path();
        if (!FileManager::fileExists(source) || FileManager::isDirectory(source))
            return "No such file: " + source.string();
        properties = resource.type == AssetResourceType::video ? MediaProbe::movie(source, &error) : MediaProbe::photoFile(source, &error);
    } else if (resource.type == AssetResourceType::photo) {
        properties = MediaProbe::photo(resource.data, &error);
    } else {
        return std::string("A movie is added as a file, not as bytes");
    }
    if (!properties)
        return error;
    auto& asset = planned.asset;
    asset.localIdentifier = request.placeholderLocalIdentifier();
    asset.mediaType = properties->mediaType;
    asset.fileName = fileNameFor(asset.localIdentifier, resource);
    asset.creationDate = now();
    asset.durationSeconds = properties->durationSeconds;
    asset.pixelWidth = properties->pixelWidth;
    asset.pixelHeight = properties->pixelHeight;
    asset.orientation = properties->orientation;
    asset.rotationDegrees = properties->rotationDegrees;
    asset.libraryDirectory = m_directory;
    planned.request = &request;
    return std::nullopt;
}

std::optional<std::string> AssetImporter::place(const Planned& planned, Placed& placed) const
{
    auto& resource = planned.request->resources().front();
    placed.destination = m_directory / planned.asset.fileName;
    auto temporary = m_directory / (std::string(temporaryPrefix) + planned.asset.fileName);
    // Every placing holds the library's lock, so a name free now stays free until the rename: a
    // rename never replaces another asset's original, whoever named it.
    if (FileManager::fileExists(placed.destination))
        return "A file named " + planned.asset.fileName + " is already in the photo library";
    std::string error;
    if (!resource.fileURL) {
        if (!FileManager::writeAtomically(placed.destination, resource.data, &error))
            return error;
        return std::nullopt;
    }
    std::filesystem::path source = resource.fileURL->path();
    if (resource.options.shouldMoveFile) {
        // The writer may have left the last bytes in the page cache: on disk first, then renamed.
        if (!DurableFiles::flushFile(source, &error))
            return error;
        bool crossesDevices = false;
        if (DurableFiles::rename(source, placed.destination, &error, &crossesDevices)) {
            placed.movedFrom = source;
            return std::nullopt;
        }
        if (!crossesDevices)
            return error;
        placed.removeAfter = source;
    }
    if (!DurableFiles::copyFlushed(source, temporary, &error))
        return error;
    if (!DurableFiles::rename(temporary, placed.destination, &error)) {
        FileManager::removeItem(temporary);
        return error;
    }
    return std::nullopt;
}

void AssetImporter::undo(const std::vector<Placed>& placed) const
{
    // A moved file that cannot go back stays: the next open adopts it rather than lose it.
    for (auto& one : placed) {
        if (one.movedFrom)
            DurableFiles::rename(one.destination, *one.movedFrom, nullptr);
        else
            FileManager::removeItem(one.destination);
    }
}

}
