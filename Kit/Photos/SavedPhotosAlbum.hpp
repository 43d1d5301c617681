#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Image;

// The platform's "write an image to the saved photos album": encodes the image as a JPEG (quality
// 1.0) with its orientation and the date of this call (local time, with its offset from UTC) in
// EXIF, and adds it to the shared library as a photo asset.
// The completion (may be empty) gets nothing on success or the error text, on the main queue.
// Thread-safe; the encoding happens on the library's queue, not the caller's.
void imageWriteToSavedPhotosAlbum(std::shared_ptr<const Image> image, std::function<void(std::optional<std::string> error)> completion);

}
