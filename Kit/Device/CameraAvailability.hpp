#pragma once

#include "Kit/Device/CameraPosition.hpp"

namespace kit {

// A camera was taken by another client (another application) or given back.
struct CameraAvailability {
    CameraPosition position { CameraPosition::unspecified };
    bool available { true };

    friend bool operator==(const CameraAvailability&, const CameraAvailability&) = default;
};

}
