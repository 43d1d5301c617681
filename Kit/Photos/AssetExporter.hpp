#pragma once

#include "Kit/Photos/Asset.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// Copies an asset's original out of the library, as sharing it does: the copy is flushed, its
// name never replaces a file already there, and the original is read only where it resolves
// inside the library folder (OriginalFile), whatever its catalog row says.
// Thread contract: stateless; any thread.
class AssetExporter {
public:
    // The name a copy is offered under, from the asset's date in local time and its original's
    // extension: "Video 2026-12-14 22.51.11.mov", "Photo 2026-12-14 22.51.11.jpg".
    static std::string suggestedName(const Asset& asset);
    // Into `folder` (made when missing) under the suggested name, or with " 2", " 3"... before the
    // extension while that name is taken. The copy's path, or nothing and why.
    static std::optional<std::filesystem::path> exportToFolder(const Asset& asset, const std::filesystem::path& folder, std::string* error);
    // To `destination` exactly, which must not exist yet.
    static bool exportToFile(const Asset& asset, const std::filesystem::path& destination, std::string* error);
};

}
