#pragma once

#include "Kit/Photos/AssetMediaType.hpp"

#include <filesystem>
#include <string>

namespace kit {

// One asset of the photo library, as its catalog row has it. A value type: a snapshot that does
// not change when the library does.
struct Asset {
    std::string localIdentifier; // "<UUID>/L0/001", unique in the library
    AssetMediaType mediaType = AssetMediaType::unknown;
    std::string fileName;        // the original's name inside the library folder (no folders)
    double creationDate = 0;     // seconds since 1970
    double durationSeconds = 0;  // 0 for photos
    // The size as shown: a photo's EXIF orientation and a movie's rotation already applied.
    int pixelWidth = 0, pixelHeight = 0;
    int orientation = 1;         // photos: EXIF orientation 1...8; movies: 1
    // Movies: the angle of the video track's transform (0, 90, 180, -90; -90 is the writer's
    // rotation by -pi/2, a movie recorded in landscape left); photos: 0.
    int rotationDegrees = 0;
    std::filesystem::path libraryDirectory; // the folder the asset's library lives in

    // The original inside the library folder.
    std::filesystem::path filePath() const { return libraryDirectory / fileName; }
};

}
