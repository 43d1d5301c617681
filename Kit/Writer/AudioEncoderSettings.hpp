#pragma once

#include "Kit/Writer/OutputSettings.hpp"

#include <optional>
#include <string>

namespace kit {

// An audio input's output settings, checked and with their defaults filled in. A plain value.
struct AudioEncoderSettings {
    int sampleRate = 0;
    int channelCount = 0;
    int64_t bitRate = 0;

    // Nothing, and the reason in `error`, for settings the writer cannot honour.
    static std::optional<AudioEncoderSettings> parse(const OutputSettings& settings, std::string& error);
};

}
