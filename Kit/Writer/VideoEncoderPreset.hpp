#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kit {

// How hard libx264 works on each frame, fastest first: each preset of the ladder costs more time
// and gives a better picture at the same bit rate than the one before it.
enum class VideoEncoderPreset { ultrafast, superfast, veryfast, faster, fast, medium };

inline constexpr std::array videoEncoderPresets { VideoEncoderPreset::ultrafast, VideoEncoderPreset::superfast, VideoEncoderPreset::veryfast,
    VideoEncoderPreset::faster, VideoEncoderPreset::fast, VideoEncoderPreset::medium };

// libx264's name of the preset.
const char* videoEncoderPresetName(VideoEncoderPreset preset);
std::optional<VideoEncoderPreset> videoEncoderPresetNamed(std::string_view name);
// The next faster preset; nothing for the fastest.
std::optional<VideoEncoderPreset> fasterVideoEncoderPreset(VideoEncoderPreset preset);

// The libx264 options ("x264-params") that shape a real-time stream's parameter sets (SPS and
// PPS), with the values the preset's stream has under zero-latency tuning. Ultrafast given these
// writes that preset's parameter sets byte for byte, so it may take over its movie at a key frame.
const char* videoEncoderPresetHeaderOptions(VideoEncoderPreset preset);

}
