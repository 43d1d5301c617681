#pragma once

namespace kit {

// The torch's modes, with the platform's numbers.
enum class CaptureTorchMode {
    off = 0,
    on = 1,
    automatic = 2,
};

}
