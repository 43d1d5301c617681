/*
 * Checks a dictionary of audio output settings and turns it into AudioEncoderSettings. parse first
 * rejects any key outside the four it knows, then reads each value through requiredWholeNumber,
 * which fails on a missing key or on a value that is not a finite whole number. The format must be
 * AAC, the sample rate one of the twelve AAC rates, and the channels 1 to 8. The bit rate defaults
 * to 64000 per channel and, when given, is bounded by the channel count.
 */
#include "Kit/Writer/AudioEncoderSettings.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {

namespace {

// The sampling frequencies an AAC stream can signal.
constexpr std::array<int, 12> aacSampleRates { 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000 };

std::optional<int64_t> requiredWholeNumber(const OutputSettings& settings, const char* key, std::string& error)
{
    auto found = settings.find(key);
    if (found == settings.end()) {
        error = std::string("audio settings lack ") + key;
        return std::nullopt;
    }
    auto number = found->second.number();
    // Rejects a value that is not a number, is infinite or NaN, or has a fraction such as 44100.5.
    if (!number || !std::isfinite(*number) || *number != std::floor(*number)) {
        error = std::string(key) + " must be a whole number";
        return std::nullopt;
    }
    return int64_t(*number);
}

}

std::optional<AudioEncoderSettings> AudioEncoderSettings::parse(const OutputSettings& settings, std::string& error)
{
    // Unknown keys are checked first, so one misspelt key fails the whole dictionary even when the
    // rest is valid.
    for (auto& [key, value] : settings) {
        if (key != SettingKey::formatID && key != SettingKey::sampleRate && key != SettingKey::numberOfChannels && key != SettingKey::encoderBitRate) {
            error = "unsupported audio setting " + key;
            return std::nullopt;
        }
    }
    auto format = requiredWholeNumber(settings, SettingKey::formatID, error);
    if (!format)
        return std::nullopt;
    if (*format != AudioFormatID::mpeg4AAC) {
        error = "unsupported audio format (only AAC, 'aac ')";
        return std::nullopt;
    }
    AudioEncoderSettings result;
    auto rate = requiredWholeNumber(settings, SettingKey::sampleRate, error);
    if (!rate)
        return std::nullopt;
    if (std::find(aacSampleRates.begin(), aacSampleRates.end(), *rate) == aacSampleRates.end()) {
        error = "AVSampleRateKey " + std::to_string(*rate) + " is not a rate AAC allows";
        return std::nullopt;
    }
    result.sampleRate = int(*rate);
    auto channels = requiredWholeNumber(settings, SettingKey::numberOfChannels, error);
    if (!channels)
        return std::nullopt;
    if (*channels < 1 || *channels > 8) {
        error = "AVNumberOfChannelsKey must be from 1 to 8";
        return std::nullopt;
    }
    result.channelCount = int(*channels);
    // Two channels default to 128000 bits per second.
    result.bitRate = 64000 * result.channelCount;
    // Only a present key is read; without it the default stands.
    if (settings.count(SettingKey::encoderBitRate)) {
        auto bitRate = requiredWholeNumber(settings, SettingKey::encoderBitRate, error);
        if (!bitRate)
            return std::nullopt;
        // The upper bound grows with the channels (640000 for two); the lower one is 8000 whatever
        // the count.
        if (*bitRate < 8000 || *bitRate > 320000 * result.channelCount) {
            error = "AVEncoderBitRateKey must be from 8000 to 320000 bits per second per channel";
            return std::nullopt;
        }
        result.bitRate = *bitRate;
    }
    return result;
}

}
