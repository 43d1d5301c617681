#pragma once

#include "Kit/Photos/AssetMediaType.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace kit {

// What the catalog records about an original, read from the file itself: a movie's header through
// libavformat's QuickTime reader (duration, picture size, the video track's display matrix), a
// photo's JPEG header and EXIF orientation through Kit Imaging. Nothing is decoded. Files are
// treated as hostile: anything that is not a readable movie or JPEG gives nothing and a reason.
// Thread contract: stateless.
class MediaProbe {
public:
    struct Properties {
        AssetMediaType mediaType = AssetMediaType::unknown;
        double durationSeconds = 0;
        int pixelWidth = 0, pixelHeight = 0; // as shown: orientation or rotation applied
        int orientation = 1;
        int rotationDegrees = 0;
    };

    static std::optional<Properties> movie(const std::filesystem::path& path, std::string* error = nullptr);
    static std::optional<Properties> photo(std::span<const uint8_t> bytes, std::string* error = nullptr);
    static std::optional<Properties> photoFile(const std::filesystem::path& path, std::string* error = nullptr);
    // By content: a file that starts like a JPEG is a photo, anything else is tried as a movie.
    static std::optional<Properties> anyFile(const std::filesystem::path& path, std::string* error = nullptr);
};

}
