#pragma once

#include "Kit/Device/CameraFormatProfile.hpp"
#include "Kit/Media/MediaTime.hpp"

#include <cmath>
#include <vector>

namespace kit {

// One format of a camera: the sensor's dimensions (landscape), the pixel formats it offers, its
// frame rates and zoom range. A plain value over the phone's profile.
class CaptureDeviceFormat {
public:
    CaptureDeviceFormat() = default;
    explicit CaptureDeviceFormat(CameraFormatProfile profile)
        : m_profile(std::move(profile))
    {
    }

    int width() const { return m_profile.width; }
    int height() const { return m_profile.height; }
    const std::vector<FourCharCode>& pixelFormats() const { return m_profile.pixelFormats; }
    double maxFrameRate() const { return m_profile.maxFrameRate; }
    double videoMaxZoomFactor() const { return m_profile.videoMaxZoomFactor; }
    bool isMultiCamSupported() const { return m_profile.multiCamSupported; }
    // The shortest frame duration, 1 / maxFrameRate, exact for whole rates.
    MediaTime minFrameDuration() const { return MediaTime::make(1000, int32_t(std::lround(m_profile.maxFrameRate * 1000))); }

    friend bool operator==(const CaptureDeviceFormat&, const CaptureDeviceFormat&) = default;

private:
    CameraFormatProfile m_profile;
};

}
