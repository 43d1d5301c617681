#pragma once

namespace kit {

// The kind of data added to an asset creation request, with the platform's numbers.
enum class AssetResourceType {
    photo = 1,
    video = 2,
};

}
