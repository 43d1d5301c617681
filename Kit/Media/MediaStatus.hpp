#pragma once

#include <cstdint>

namespace kit {

// What a Media or Compute call reports, with the platform's status numbers so that a console line
// that prints one reads as it would on the phone.
enum class MediaStatus : int32_t {
    success = 0,
    invalidArgument = -6661,
    allocationFailed = -6662,
    invalidPixelFormat = -6680,
    invalidSize = -6681,
    wouldExceedAllocationThreshold = -6689,
    requiredParameterMissing = -12731,
    invalidMediaFormat = -12743,
    invalidMediaTypeForOperation = -12744,
};

constexpr int32_t statusCode(MediaStatus status)
{
    return static_cast<int32_t>(status);
}

}
