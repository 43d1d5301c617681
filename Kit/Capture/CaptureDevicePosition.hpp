#pragma once

namespace kit {

// Which way a camera or a microphone port faces, with the platform's numbers.
enum class CaptureDevicePosition {
    unspecified = 0,
    back = 1,
    front = 2,
};

}
