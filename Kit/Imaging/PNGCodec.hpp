#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

class Bitmap;

// PNG through libpng. Decoding turns any PNG colour type and depth into premultiplied BGRA;
// encoding writes 8-bit straight-alpha RGBA. Files are treated as hostile: libpng's errors and
// warnings end the decoding and become the reason, and the declared size is checked against
// Bitmap's limits before any pixel memory is taken. Prints nothing: ImageCoder turns the reason
// into the console line.
//
// Thread contract: stateless; calls on different threads are independent.
class PNGCodec {
public:
    struct Decoded {
        std::shared_ptr<Bitmap> bitmap; // empty on failure
        std::string error; // why, on failure
    };
    struct Encoded {
        std::optional<std::vector<uint8_t>> bytes;
        std::string error;
    };

    static bool hasSignature(std::span<const uint8_t> bytes);
    static Decoded decode(std::span<const uint8_t> bytes);
    static Encoded encode(const Bitmap& bitmap);
};

}
