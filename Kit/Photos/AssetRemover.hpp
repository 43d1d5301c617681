#pragma once

#include "Kit/Photos/Asset.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Takes the originals of a change's deletions out of the library folder around the commit that
// removes their rows. Before the commit each original is renamed to a hidden name beside it and
// the folder flushed; a failed commit renames them back; after the commit they are removed. A
// process killed in between leaves hidden files and, at worst, rows without files, which the next
// reconciliation removes both of: a deletion cut short finishes, it never half-happens.
// Thread contract: used on the library's queue only, under the library's lock until the commit.
class AssetRemover {
public:
    static constexpr std::string_view hiddenPrefix = ".deleting-";

    explicit AssetRemover(std::filesystem::path directory);
    // Why not, with every original already moved put back, on failure.
    std::optional<std::string> setAside(const std::vector<Asset>& assets);
    void putBack();
    void removeSetAside();

private:
    struct Moved {
        std::filesystem::path original, hidden;
    };

    const std::filesystem::path m_directory;
    std::vector<Moved> m_moved;
};

}
