#pragma once

#include "Kit/Photos/Asset.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AssetCreationRequest;

// Lands the requests of one change block: each original is probed, then flushed and renamed into
// the library folder (a moved file is renamed from where it is; a copy or encoded bytes go through
// a hidden temporary file first), the folders are flushed, and only then `commit` records every row
// in one transaction. Anything that fails before the commit has returned puts the files back: a
// moved one where it came from, the others removed. A crash in between leaves originals without
// rows, which the library reconciles at its next open. From the first file placed to the commit
// it holds the library's lock (LibraryLock), which every process honours; the probing before
// needs none.
// Thread contract: used on the library's queue only.
class AssetImporter {
public:
    using Commit = std::function<bool(const std::vector<Asset>& assets, std::string* error)>;

    explicit AssetImporter(std::filesystem::path directory);
    // Nothing on success, else why nothing landed.
    std::optional<std::string> import(const std::vector<std::shared_ptr<AssetCreationRequest>>& requests, const Commit& commit);

    // Hidden files of an unfinished copy start with this. The reconciliation, which runs under the
    // library's lock, only ever sees those of an importer that died, and removes them.
    static constexpr std::string_view temporaryPrefix = ".incoming-";

private:
    struct Planned {
        Asset asset;
        const AssetCreationRequest* request;
    };
    struct Placed {
        std::filesystem::path destination;
        std::optional<std::filesystem::path> movedFrom;   // renamed from here: goes back on failure
        std::optional<std::filesystem::path> removeAfter; // moved across file systems: copied, the source removed after the commit
    };

    std::optional<std::string> plan(const AssetCreationRequest& request, Planned& planned) const;
    std::optional<std::string> land(const std::vector<Planned>& plans, const Commit& commit, std::vector<Placed>& placed) const;
    std::optional<std::string> place(const Planned& planned, Placed& placed) const;
    void undo(const std::vector<Placed>& placed) const;

    const std::filesystem::path m_directory;
};

}
