/*
 * Builds asset-writer audio settings from the audio connection's microphone port: AAC, 48 kHz, one
 * channel, and the bit rate the device's profile gives that port.
 */
#include "Kit/Capture/AudioDataOutput.hpp"

#include "Kit/Capture/AudioSource.hpp"
#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureInputPort.hpp"

namespace kit {

namespace {

// The bit rate the phone's profile gives the connected port.
std::optional<int> portBitRate(const CaptureConnection& connection)
{
    auto& ports = connection.inputPorts();
    // Only the first port is looked at, and only a device input has a device whose profile can be
    // asked; anything else gives no settings.
    auto input = ports.empty() ? nullptr : std::dynamic_pointer_cast<CaptureDeviceInput>(ports.front()->input());
    if (!input)
        return std::nullopt;
    for (auto& port : input->device()->microphonePorts()) {
        if (port.position == ports.front()->sourceDevicePosition())
            return port.encoderBitRate;
    }
    // When the profile lists no port at that position, this falls back to a default port's bit
    // rate rather than to nothing.
    return MicrophoneProfile::Port {}.encoderBitRate;
}

}

std::optional<OutputSettings> AudioDataOutput::recommendedAudioSettingsForAssetWriter(AssetWriter::FileType) const
{
    auto connection = connectionWithMediaType(MediaType::audio);
    auto bitRate = connection ? portBitRate(*connection) : std::nullopt;
    if (!bitRate)
        return std::nullopt;
    return OutputSettings {
        { SettingKey::formatID, AudioFormatID::mpeg4AAC },
        { SettingKey::sampleRate, AudioSource::sampleRate },
        { SettingKey::numberOfChannels, 1 },
        { SettingKey::encoderBitRate, *bitRate },
    };
}

}
