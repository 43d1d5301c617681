#pragma once

#include "Kit/Device/CameraPosition.hpp"

#include <string>
#include <vector>

namespace kit {

// The built-in microphone and its data sources: one port per direction it can listen in (the
// back and the front one on a phone that records two audio tracks). A plain value.
struct MicrophoneProfile {
    struct Port {
        CameraPosition position { CameraPosition::unspecified };
        std::string name;
        // The AAC bit rate the system recommends for this port's sound, bits per second: ports
        // of different hardware may differ ("encoderBitRate" in the profile, 64000 if absent).
        int encoderBitRate { 64000 };

        friend bool operator==(const Port&, const Port&) = default;
    };

    std::string deviceType; // "builtInMicrophone"
    std::string uniqueID;
    std::string localizedName;
    std::vector<Port> ports;

    friend bool operator==(const MicrophoneProfile&, const MicrophoneProfile&) = default;
};

}
