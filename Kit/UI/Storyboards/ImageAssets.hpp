#pragma once

#include <memory>
#include <string_view>

namespace kit {

class Bundle;
class Image;

// Images by name: the bundle's image assets (Resources/Images: "name.png", "name@2x.png",
// "name@3x.png", the file nearest the main screen's scale) and the system symbol images that Kit
// draws itself ("camera", "mic", "bell.badge"). Loaded images carry their scale and name.
// A missing asset gives nothing and prints nothing (the caller decides whether it matters); a file
// that is there but does not decode gives nothing and one console line; a name that is not a plain
// file name ("../x", "a/b") gives nothing and one console line.
// Thread-bound to the main thread (it reads the main screen's scale).
class ImageAssets {
public:
    static std::shared_ptr<const Image> named(std::string_view name, const Bundle& bundle);
    // Drawn at the main screen's scale; nothing for a symbol Kit does not have.
    static std::shared_ptr<const Image> systemNamed(std::string_view name);
    static std::shared_ptr<const Image> systemNamed(std::string_view name, double scale);

    // The folder of a bundle's image assets.
    static constexpr std::string_view folderName = "Images";
};

}
