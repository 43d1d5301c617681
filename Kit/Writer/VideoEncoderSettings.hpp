#pragma once

#include "Kit/Writer/OutputSettings.hpp"

#include <optional>
#include <string>

namespace kit {

// A video input's output settings, checked and with their defaults filled in. A plain value.
struct VideoEncoderSettings {
    enum class Profile { baseline, main, high };

    int width = 0;
    int height = 0;
    int64_t averageBitRate = 0;
    double expectedFrameRate = 30;
    int maxKeyFrameInterval = 30;
    Profile profile = Profile::high;

    // Nothing, and the reason in `error`, for settings the writer cannot honour.
    static std::optional<VideoEncoderSettings> parse(const OutputSettings& settings, std::string& error);

    const char* profileName() const;
};

}
