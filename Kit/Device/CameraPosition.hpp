#pragma once

namespace kit {

// Where a camera or a microphone port faces, with the platform's numbers.
enum class CameraPosition : int {
    unspecified = 0,
    back = 1,
    front = 2,
};

}
