#pragma once

#include "Kit/Foundation/FourCharCode.hpp"

namespace kit {

// Whether the user lets the application record sound, with the platform's four-character numbers.
enum class AudioSessionRecordPermission : FourCharCode {
    undetermined = fourCharCode("undt"),
    denied = fourCharCode("deny"),
    granted = fourCharCode("grnt"),
};

}
