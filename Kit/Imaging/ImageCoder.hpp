#pragma once

#include "Kit/Imaging/ImageOrientation.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Bitmap;
class Image;

// Turns PNG and JPEG bytes and files into images and back: what the application uses for its
// button images, the thumbnail file and still photos.
//
// Decoding never trusts its input: bytes that are not one whole, sound PNG or JPEG give no image
// and exactly one console line ("Could not decode PNG image: <reason>", "Could not decode JPEG
// image: <reason>", "Could not decode image: unknown format", "Could not read image file: ...").
// Encoding failures (only when memory runs out) print "Could not encode ... image: <reason>".
// Writing files follows FileManager: false and a reason in `error`, no console line, so that the
// caller prints what it was saving.
//
// Thread contract: stateless; calls on different threads are independent.
class ImageCoder {
public:
    enum class Format { png, jpeg };

    // Files larger than this are refused before they are read.
    static constexpr uint64_t maximumFileBytes = 128u << 20;

    // The format the bytes begin like; nothing for anything else.
    static std::optional<Format> formatOf(std::span<const uint8_t> bytes);

    // An image of the given scale. A JPEG's EXIF orientation becomes the image's orientation; a PNG
    // is up.
    static std::shared_ptr<const Image> decode(std::span<const uint8_t> bytes, double scale = 1);
    static std::shared_ptr<const Image> decodePNG(std::span<const uint8_t> bytes, double scale = 1);
    static std::shared_ptr<const Image> decodeJPEG(std::span<const uint8_t> bytes, double scale = 1);

    // A PNG or JPEG file; its name gives the scale ("name@2x.png" is at scale 2).
    static std::shared_ptr<const Image> readFile(const std::filesystem::path& path);
    // For a small view: a JPEG is decoded scaled down (by libjpeg, n/8) to the least size whose
    // short side is at least `maximumShortSide` pixels, so a file declaring a huge size costs no
    // more memory than the view needs. A PNG is decoded whole (its size is bounded by Bitmap).
    static std::shared_ptr<const Image> readFile(const std::filesystem::path& path, int maximumShortSide);

    // The image called `name` in `folder`, from the best file for the display scale (see
    // ImageAssetLocator), carrying the name. Nothing, and no console line, when there is no such
    // file: the caller decides whether a missing image matters. A file that is there but does not
    // decode prints its line.
    static std::shared_ptr<const Image> imageNamed(const std::filesystem::path& folder, std::string_view name, double displayScale);

    static std::optional<std::vector<uint8_t>> encodePNG(const Bitmap& bitmap);
    // `quality` from 0 to 1; the image's orientation is written as the EXIF orientation tag, and a
    // date (seconds since 1970), when given, as the EXIF date it was taken.
    static std::optional<std::vector<uint8_t>> encodeJPEG(const Image& image, double quality, std::optional<double> takenSecondsSince1970 = std::nullopt);

    // Encode and replace the file atomically (FileManager::writeAtomically).
    static bool writePNG(const Bitmap& bitmap, const std::filesystem::path& path, std::string* error = nullptr);
    static bool writeJPEG(const Image& image, const std::filesystem::path& path, double quality, std::string* error = nullptr);
};

}
