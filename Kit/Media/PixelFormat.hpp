#pragma once

#include "Kit/Foundation/FourCharCode.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace kit {

// The 32-bit BGRA pixel formats a camera delivers. The two compressed ones are compressed only in
// the camera's memory system; to the CPU and to compute kernels all three are plain B, G, R, A
// bytes per pixel.
namespace PixelFormat {
inline constexpr FourCharCode losslessBGRA = fourCharCode("&BGA"); // 0x26424741
inline constexpr FourCharCode lossyBGRA = fourCharCode("-BGA");    // 0x2D424741
inline constexpr FourCharCode bgra = fourCharCode("BGRA");         // 0x42475241
}

constexpr bool hasBGRA32Layout(FourCharCode format)
{
    return format == PixelFormat::losslessBGRA || format == PixelFormat::lossyBGRA || format == PixelFormat::bgra;
}

// Attachments and format extensions: string keys to string values.
using Attachments = std::map<std::string, std::string>;

// Keys of the colour description a camera attaches to its buffers and format descriptions.
namespace AttachmentKey {
inline constexpr const char* colorPrimaries = "ColorPrimaries";
inline constexpr const char* yCbCrMatrix = "YCbCrMatrix";
inline constexpr const char* transferFunction = "TransferFunction";
}

}
