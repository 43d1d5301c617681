#pragma once

#include <memory>
#include <string>

namespace kit {
class Bundle;
class Image;
}

// An image entry of the catalog: an asset name in a bundle.
// Thread contract: a value, made once; image() is for the main thread.
struct ImageResource {
    const kit::Bundle& bundle;
    std::string name;

    // Nothing when the asset cannot be loaded; the caller decides (a button then shows no image).
    std::shared_ptr<const kit::Image> image() const;
};
