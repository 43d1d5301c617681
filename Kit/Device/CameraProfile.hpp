#pragma once

#include "Kit/Device/CameraFormatProfile.hpp"
#include "Kit/Device/CameraPosition.hpp"

#include <string>
#include <vector>

namespace kit {

// One camera of the phone: where it faces, what kind it is, its names and formats. The first
// format is the one a camera starts with. maxAvailableZoomFactor is what the device allows now;
// the platform keeps it at or below the format's videoMaxZoomFactor. A plain value.
struct CameraProfile {
    CameraPosition position { CameraPosition::unspecified };
    std::string deviceType; // "builtInWideAngleCamera", ...
    std::string uniqueID;
    std::string localizedName;
    std::vector<CameraFormatProfile> formats;
    double maxAvailableZoomFactor { 1 };
    bool hasTorch { false };

    friend bool operator==(const CameraProfile&, const CameraProfile&) = default;
};

}
