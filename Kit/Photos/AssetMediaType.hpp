#pragma once

namespace kit {

// What an asset is, with the platform's numbers (they are stored in the catalog).
enum class AssetMediaType {
    unknown = 0,
    image = 1,
    video = 2,
};

}
