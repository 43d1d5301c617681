#pragma once

#include "Kit/Foundation/FourCharCode.hpp"

#include <vector>

namespace kit {

// One format a camera offers. Dimensions are the sensor's, landscape, as the platform's formats
// give them: 1920 × 1080 reaches the application as 1080 × 1920 through a portrait connection.
// Pixel formats are four-character codes ('420v', 'BGRA', '&BGA', ...), in the order the camera
// lists them; Kit Capture maps them to its own pixel formats. A plain value.
struct CameraFormatProfile {
    std::vector<FourCharCode> pixelFormats;
    int width { 0 };
    int height { 0 };
    double maxFrameRate { 0 };
    double videoMaxZoomFactor { 1 };
    bool multiCamSupported { false };

    friend bool operator==(const CameraFormatProfile&, const CameraFormatProfile&) = default;
};

}
