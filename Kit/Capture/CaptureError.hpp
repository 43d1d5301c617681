#pragma once

#include <cstdint>
#include <string>

namespace kit {

// Why a capture call failed: the platform's error code and the text it shows.
struct CaptureError {
    static constexpr int32_t applicationIsNotAuthorizedToUseDevice = -11852;
    static constexpr int32_t deviceInUseByAnotherApplication = -11804;
    static constexpr int32_t deviceNotConnected = -11814;

    int32_t code { 0 };
    std::string localizedDescription;
};

}
