#pragma once

namespace kit {

// How a resource file enters the library: moved (renamed, so no copy of a large movie is made and
// the source is gone once the change has landed) or copied (the source stays).
struct AssetResourceCreationOptions {
    bool shouldMoveFile = false;
};

}
