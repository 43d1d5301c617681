#pragma once

#include <filesystem>
#include <memory>

namespace kit {
class Image;
}

// Keeps the one thumbnail of the last movie or photo on disk between launches: "test.png" in the
// Documents folder, holding JPEG data. A store replaces the file atomically (a temporary file,
// flushed, renamed over the old one), so a crash or a load during a store finds the old thumbnail or
// the new one, whole. Stores are serialised across threads (the data output queue stores a
// recording's first frame, the main thread a photo): the later one is what stays.
// Thread-safe; has no state of its own besides that one process-wide lock.
class DocumentManager {
public:
    // The thumbnail view is a small square: a file declaring a huge picture is decoded no larger
    // than this on its short side.
    static constexpr int maximumDecodedSide = 1024;

    void saveThumbnail(const std::shared_ptr<const kit::Image>& image);
    // Never nothing: the thumbnail, or the placeholder, cropped to a centred square.
    std::shared_ptr<const kit::Image> loadThumbnail();
    std::shared_ptr<const kit::Image> squareCrop(const std::shared_ptr<const kit::Image>& image);

    static std::filesystem::path thumbnailPath();

private:
    static std::shared_ptr<const kit::Image> placeholder();
};
