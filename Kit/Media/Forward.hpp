/*
 * Forward declarations of the Media types, for headers that only need their names, pointers or
 * references.
 */
#pragma once

#include <cstdint>

namespace kit {

class FormatDescription;
class PixelBuffer;
class PixelBufferPool;
class SampleBuffer;
enum class MediaStatus : int32_t;
enum class MediaType;
struct MediaTime;
struct PixelBufferAttributes;
struct PixelBufferPoolAttributes;
struct SampleTimingInfo;
struct VideoDimensions;

}
