#pragma once

#include <cstdint>

namespace kit {

// How hard the phone is working (heat, power), and what causes it. At shutdown the system stops
// the cameras.
enum class SystemPressureLevel {
    nominal,
    fair,
    serious,
    critical,
    shutdown,
};

// Causes of pressure, a bit set with the platform's bits.
namespace SystemPressureFactor {
inline constexpr uint32_t none = 0;
inline constexpr uint32_t systemTemperature = 1u << 0;
inline constexpr uint32_t peakPower = 1u << 1;
inline constexpr uint32_t depthModuleTemperature = 1u << 2;
inline constexpr uint32_t cameraTemperature = 1u << 3;
}

struct SystemPressureState {
    SystemPressureLevel level { SystemPressureLevel::nominal };
    uint32_t factors { SystemPressureFactor::none };

    friend bool operator==(const SystemPressureState&, const SystemPressureState&) = default;
};

}
