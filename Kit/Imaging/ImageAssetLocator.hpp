#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kit {

// Finds the file of an image asset by the platform's naming rule: "name.png" holds the picture at
// scale 1, "name@2x.png" and "name@3x.png" at scales 2 and 3 (PNG or JPEG: .png, .jpg, .jpeg).
//
// Thread contract: stateless; only reads the file system.
class ImageAssetLocator {
public:
    struct Match {
        std::filesystem::path path;
        double scale = 1;
    };

    // The scale a file name declares: 2 for "startRecord@2x.png", 1 without a suffix.
    static double scaleOfFileName(const std::filesystem::path& path);

    // The best file in `folder` for `name` (with or without extension) on a screen of
    // `displayScale`: the file of that scale; otherwise the nearest larger one (shrinking looks
    // better than enlarging); otherwise the largest there is. Nothing when no file has the name.
    static std::optional<Match> bestFile(const std::filesystem::path& folder, std::string_view name, double displayScale);
};

}
