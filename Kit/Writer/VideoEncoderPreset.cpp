#include "Kit/Writer/VideoEncoderPreset.hpp"

namespace kit {

const char* videoEncoderPresetName(VideoEncoderPreset preset)
{
    switch (preset) {
    case VideoEncoderPreset::ultrafast:
        return "ultrafast";
    case VideoEncoderPreset::superfast:
        return "superfast";
    case VideoEncoderPreset::veryfast:
        return "veryfast";
    case VideoEncoderPreset::faster:
        return "faster";
    case VideoEncoderPreset::fast:
        return "fast";
    case VideoEncoderPreset::medium:
        return "medium";
    }
    return "ultrafast";
}

std::optional<VideoEncoderPreset> videoEncoderPresetNamed(std::string_view name)
{
    for (auto preset : videoEncoderPresets)
        if (name == videoEncoderPresetName(preset))
            return preset;
    return std::nullopt;
}

std::optional<VideoEncoderPreset> fasterVideoEncoderPreset(VideoEncoderPreset preset)
{
    if (preset == VideoEncoderPreset::ultrafast)
        return std::nullopt;
    return VideoEncoderPreset(int(preset) - 1);
}

const char* videoEncoderPresetHeaderOptions(VideoEncoderPreset preset)
{
    // cabac and 8x8dct are the PPS's entropy coder and transform (and the profile the SPS names),
    // ref the SPS's reference frames (and so its level), weightp the PPS's weighted prediction.
    // The PPS's chroma QP offset moves by itself: libx264 lowers it by 2 where psy-RD is at work
    // (subme 6 and up: fast, medium), so a faster preset is given that offset outright.
    switch (preset) {
    case VideoEncoderPreset::ultrafast:
        return "cabac=0:8x8dct=0:ref=1:weightp=0:chroma-qp-offset=0";
    case VideoEncoderPreset::superfast:
    case VideoEncoderPreset::veryfast:
        return "cabac=1:8x8dct=1:ref=1:weightp=1:chroma-qp-offset=0";
    case VideoEncoderPreset::faster:
        return "cabac=1:8x8dct=1:ref=2:weightp=1:chroma-qp-offset=0";
    case VideoEncoderPreset::fast:
        return "cabac=1:8x8dct=1:ref=2:weightp=1:chroma-qp-offset=-2";
    case VideoEncoderPreset::medium:
        return "cabac=1:8x8dct=1:ref=3:weightp=2:chroma-qp-offset=-2";
    }
    return "";
}

}
