/*
 * Copies an asset's original out of the library, either to a given path or into a folder. In a
 * folder, the name is built from the asset's kind and creation date, and numbered variants are
 * tried in order until a copy lands. Each copy goes through DurableFiles::copyFlushed after
 * OriginalFile::resolve finds the original.
 */
#include "Kit/Photos/AssetExporter.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Photos/DurableFiles.hpp"
#include "Kit/Photos/OriginalFile.hpp"

#include <ctime>

namespace kit {

namespace {

// Past this many names taken, something else is filling the folder.
constexpr int mostNamesTried = 10000;

}

std::string AssetExporter::suggestedName(const Asset& asset)
{
    // The creation date is truncated to whole seconds and formatted in local time.
    std::time_t time = std::time_t(asset.creationDate);
    std::tm local {};
    localtime_r(&time, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H.%M.%S", &local);
    std::string kind = asset.mediaType == AssetMediaType::video ? "Video " : "Photo ";
    // The original's extension is kept as written, so a video named IMG.MOV gives "Video ", the
    // date, then ".MOV".
    return kind + date + std::filesystem::path(asset.fileName).extension().string();
}

std::optional<std::filesystem::path> AssetExporter::exportToFolder(const Asset& asset, const std::filesystem::path& folder, std::string* error)
{
    auto original = OriginalFile::resolve(asset.libraryDirectory, asset.fileName, error);
    if (!original || !FileManager::createDirectory(folder, true, error))
        return std::nullopt;
    std::filesystem::path name = suggestedName(asset);
    for (int n = 1; n <= mostNamesTried; ++n) {
        // The first try uses the plain name, and later ones insert a space and a number before the
        // extension: X.MOV, X 2.MOV, X 3.MOV.
        auto destination = folder / (n == 1 ? name : std::filesystem::path(name.stem().string() + " " + std::to_string(n) + name.extension().string()));
        bool taken = false;
        // The copy is made under its final name with O_EXCL: a file that appears meanwhile is
        // never replaced, the next name is tried instead.
        if (DurableFiles::copyFlushed(*original, destination, error, &taken))
            return destination;
        // Any failure other than a taken name ends the export, leaving copyFlushed's error.
        if (!taken)
            return std::nullopt;
    }
    // Reached only after every numbered name was taken.
    if (error)
        *error = "Every name for " + name.string() + " is taken in " + folder.string();
    return std::nullopt;
}

bool AssetExporter::exportToFile(const Asset& asset, const std::filesystem::path& destination, std::string* error)
{
    auto original = OriginalFile::resolve(asset.libraryDirectory, asset.fileName, error);
    // No taken flag is asked for, so an existing destination is not retried under another name.
    return original && DurableFiles::copyFlushed(*original, destination, error);
}

}
