#pragma once

namespace kit {

// How a connection turns a camera's frames, with the platform's numbers. The sensor's own
// orientation is landscapeRight: frames pass unturned; portrait turns them a quarter clockwise.
enum class CaptureVideoOrientation {
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeRight = 3,
    landscapeLeft = 4,
};

// Clockwise quarter turns from the sensor's picture to the delivered one.
constexpr int quarterTurns(CaptureVideoOrientation orientation)
{
    switch (orientation) {
    case CaptureVideoOrientation::landscapeRight:
        return 0;
    case CaptureVideoOrientation::portrait:
        return 1;
    case CaptureVideoOrientation::landscapeLeft:
        return 2;
    case CaptureVideoOrientation::portraitUpsideDown:
        return 3;
    }
    return 0;
}

}
