#pragma once

#include "Kit/Imaging/ImageOrientation.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace kit {

// The EXIF APP1 segment of a JPEG file, as far as we use it: the orientation tag (0x0112).
// Writing gives the smallest valid segment ("Exif\0\0", a big-endian TIFF header and one IFD with
// the one entry); reading accepts either byte order and checks every offset against the segment,
// because the bytes come from files we did not write.
//
// Thread contract: stateless.
class ExifSegment {
public:
    enum class Status {
        notExif, // an APP1 segment of another kind (XMP, say): look at the next one
        valid,
        corrupt, // says it is EXIF, but its structure points outside the segment
    };

    struct Orientation {
        Status status = Status::notExif;
        // Up when the segment has no orientation tag or an unknown value.
        ImageOrientation orientation = ImageOrientation::up;
    };

    // The payload of an APP1 marker (what follows the marker's length field).
    static std::vector<uint8_t> make(ImageOrientation orientation);
    static Orientation readOrientation(std::span<const uint8_t> payload);
};

}
