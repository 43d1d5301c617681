#pragma once

#include <string>

namespace kit {

// A real input found on this machine that can stand in for one of the phone's cameras or its
// microphone: a webcam, the screen, a sound server's source. The id is what a person types after
// --back, --front or --microphone, and stays the same across replugging and reboots (a webcam's
// bus path and serial, never its /dev/videoN). A plain value.
struct LiveDevice {
    enum class Kind { camera, screen, microphone };

    std::string id;
    Kind kind { Kind::camera };
    std::string name;
    // What a camera or the screen delivers: its size in pixels (landscape for a camera) and rate.
    int width { 0 };
    int height { 0 };
    double frameRate { 0 };
    // Above 1 when the device has a zoom control of its own; digital zoom goes beyond it anyway.
    double maxZoomFactor { 1 };

    static const char* kindName(Kind kind)
    {
        switch (kind) {
        case Kind::camera:
            return "camera";
        case Kind::screen:
            return "screen";
        case Kind::microphone:
            return "microphone";
        }
        return "camera";
    }
};

}
