#pragma once

#include "Kit/Photos/Asset.hpp"

#include <string>
#include <vector>

namespace kit {

// Changes to assets already in the library, made inside a photo library change block: for now,
// deleting them. The library lands them with the block's other requests, all or none: each
// original leaves the folder and its row the catalog in the one commit, and a change that cannot
// commit (an asset already gone, say) puts every original back.
// Thread-bound: only inside the change block, on the library's queue; anywhere else is a
// programming error, as on the platform.
class AssetChangeRequest {
public:
    static void deleteAssets(const std::vector<Asset>& assets);

    // For the library: the deletions asked for by the change block now running on this thread.
    static void beginChanges();
    static std::vector<std::string> endChanges();
};

}
