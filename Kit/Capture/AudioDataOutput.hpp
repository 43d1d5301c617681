#pragma once

#include "Kit/Capture/CaptureDataOutput.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/OutputSettings.hpp"

#include <optional>

namespace kit {

// Delivers a microphone port's audio: 48 kHz mono 16-bit PCM.
class AudioDataOutput final : public CaptureDataOutput {
public:
    MediaType mediaType() const override { return MediaType::audio; }

    // AAC at the port's rate and channel count. Nothing while unconnected.
    std::optional<OutputSettings> recommendedAudioSettingsForAssetWriter(AssetWriter::FileType fileType) const;
};

}
