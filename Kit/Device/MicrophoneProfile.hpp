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

        friend bool operator==(const Port&, const Port&) = default;
    };

    std::string deviceType; // "builtInMicrophone"
    std::string uniqueID;
    std::string localizedName;
    std::vector<Port> ports;

    friend bool operator==(const MicrophoneProfile&, const MicrophoneProfile&) = default;
};

}
