#pragma once

#include "Kit/Imaging/ImageOrientation.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

class Bitmap;

// JPEG through libjpeg-turbo's classic API, with the orientation carried as the EXIF orientation
// tag. Decoding gives opaque BGRA; encoding drops alpha (the colours are premultiplied, so that is
// the picture over black). Files are treated as hostile: libjpeg's errors and warnings (a truncated
// file is only a warning to libjpeg) end the decoding and become the reason, the declared size is
// checked against Bitmap's limits before any pixel memory is taken, libjpeg's own memory is capped
// and so is the number of progressive scans. Prints nothing: ImageCoder turns the reason into the
// console line.
//
// Thread contract: stateless; calls on different threads are independent.
class JPEGCodec {
public:
    // libjpeg's working memory (coefficient buffers of progressive files) and the scan count that a
    // sound file never comes near.
    static constexpr long maximumMemoryBytes = 256L << 20;
    static constexpr int maximumScans = 1000;

    struct Decoded {
        std::shared_ptr<Bitmap> bitmap; // empty on failure
        ImageOrientation orientation = ImageOrientation::up;
        std::string error; // why, on failure
    };
    // What the header says, without decoding a pixel.
    struct Info {
        int width = 0, height = 0; // as stored, before the orientation is applied
        ImageOrientation orientation = ImageOrientation::up;
        std::string error; // why, when the header cannot be read; the size is 0 then
    };
    struct Encoded {
        std::optional<std::vector<uint8_t>> bytes;
        std::string error;
    };

    static bool hasSignature(std::span<const uint8_t> bytes);
    static Info readInfo(std::span<const uint8_t> bytes);
    // With a maximum short side (> 0), libjpeg scales while decoding, by the smallest of its
    // factors n/8 that keeps the short side at least that long: a small view never costs the
    // memory of a huge file's full size. 0 decodes the full size.
    static Decoded decode(std::span<const uint8_t> bytes, int maximumShortSide = 0);
    // `quality` from 0 (smallest) to 1 (best), as the platform counts it. With a date (seconds since
    // 1970), the EXIF segment carries it as the local date the picture was taken.
    static Encoded encode(const Bitmap& bitmap, ImageOrientation orientation, double quality, std::optional<double> takenSecondsSince1970 = std::nullopt);
};

}
