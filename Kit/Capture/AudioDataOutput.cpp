#include "Kit/Capture/AudioDataOutput.hpp"

#include "Kit/Capture/AudioSource.hpp"

namespace kit {

namespace {

constexpr int64_t recommendedBitRatePerChannel = 64000;

}

std::optional<OutputSettings> AudioDataOutput::recommendedAudioSettingsForAssetWriter(AssetWriter::FileType) const
{
    if (!connectionWithMediaType(MediaType::audio))
        return std::nullopt;
    return OutputSettings {
        { SettingKey::formatID, AudioFormatID::mpeg4AAC },
        { SettingKey::sampleRate, AudioSource::sampleRate },
        { SettingKey::numberOfChannels, 1 },
        { SettingKey::encoderBitRate, recommendedBitRatePerChannel },
    };
}

}
