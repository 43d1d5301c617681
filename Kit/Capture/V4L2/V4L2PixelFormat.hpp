#pragma once

#include <cstdint>
#include <optional>

namespace kit {

// The pixel formats of a webcam's frames that we take: packed 4:2:2, semi-planar 4:2:0, and
// motion JPEG. Everything else a device offers (Bayer, H.264, odd YUV orders) is passed over.
enum class V4L2PixelFormat { yuyv, nv12, mjpeg };

// Four bytes as V4L2 packs them (first character lowest), so the header of the kernel is not
// needed to name a format.
constexpr uint32_t v4l2FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t v4l2FourCC(V4L2PixelFormat format)
{
    switch (format) {
    case V4L2PixelFormat::yuyv:
        return v4l2FourCC('Y', 'U', 'Y', 'V');
    case V4L2PixelFormat::nv12:
        return v4l2FourCC('N', 'V', '1', '2');
    case V4L2PixelFormat::mjpeg:
        return v4l2FourCC('M', 'J', 'P', 'G');
    }
    return 0;
}

constexpr std::optional<V4L2PixelFormat> v4l2PixelFormat(uint32_t fourCC)
{
    for (auto format : { V4L2PixelFormat::yuyv, V4L2PixelFormat::nv12, V4L2PixelFormat::mjpeg }) {
        if (v4l2FourCC(format) == fourCC)
            return format;
    }
    return std::nullopt;
}

constexpr const char* v4l2PixelFormatName(V4L2PixelFormat format)
{
    switch (format) {
    case V4L2PixelFormat::yuyv:
        return "YUYV";
    case V4L2PixelFormat::nv12:
        return "NV12";
    case V4L2PixelFormat::mjpeg:
        return "MJPG";
    }
    return "?";
}

// What one pixel costs on the bus; nothing for a compressed format, whose size varies by picture.
constexpr std::optional<double> v4l2BytesPerPixel(V4L2PixelFormat format)
{
    switch (format) {
    case V4L2PixelFormat::yuyv:
        return 2.0;
    case V4L2PixelFormat::nv12:
        return 1.5;
    case V4L2PixelFormat::mjpeg:
        return std::nullopt;
    }
    return std::nullopt;
}

}
