#pragma once

#include "Kit/Imaging/ImageOrientation.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

// The EXIF APP1 segment of a JPEG file, as far as we use it: the orientation tag (0x0112) and the
// date the picture was taken. Writing gives a small valid segment ("Exif\0\0", a big-endian TIFF
// header, IFD 0 with the orientation and, with a date, DateTime and the pointer to an Exif IFD
// holding ExifVersion, DateTimeOriginal and OffsetTimeOriginal). Dates are EXIF's
// "YYYY:MM:DD HH:MM:SS" in local time, the offset "+HH:MM" from UTC. Reading accepts either byte
// order and checks every offset against the segment, because the bytes come from files we did not
// write.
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

    struct Date {
        Status status = Status::notExif;
        std::string dateTimeOriginal;   // empty when the segment has none
        std::string offsetTimeOriginal; // empty when the segment has none
    };

    // The payload of an APP1 marker (what follows the marker's length field). `secondsSince1970`,
    // when given, is written as the local date and time of this machine's time zone.
    static std::vector<uint8_t> make(ImageOrientation orientation, std::optional<double> secondsSince1970 = std::nullopt);
    static Orientation readOrientation(std::span<const uint8_t> payload);
    static Date readDate(std::span<const uint8_t> payload);
};

}
