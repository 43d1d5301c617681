#pragma once

#include "Kit/Device/CameraPosition.hpp"

namespace kit {

// Which way a camera or a microphone port faces (unspecified 0, back 1, front 2): the phone's own
// numbering, under the name capture code uses.
using CaptureDevicePosition = CameraPosition;

}
