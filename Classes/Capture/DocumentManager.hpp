#pragma once

#include <filesystem>
#include <memory>

namespace kit {
class Image;
}

// Keeps the one thumbnail of the last movie or photo on disk between launches: "test.png" in the
// Documents folder, holding JPEG data. Has no state of its own: a store and a load from different
// threads are not coordinated, and a load during a store may see the placeholder.
class DocumentManager {
public:
    void saveThumbnail(const std::shared_ptr<const kit::Image>& image);
    // Never nothing: the thumbnail, or the placeholder, cropped to a centred square.
    std::shared_ptr<const kit::Image> loadThumbnail();
    std::shared_ptr<const kit::Image> squareCrop(const std::shared_ptr<const kit::Image>& image);

    static std::filesystem::path thumbnailPath();

private:
    static std::shared_ptr<const kit::Image> placeholder();
};
