/*
 * Checks a video input's output settings and turns them into a VideoEncoderSettings. Any unknown
 * top-level key fails the whole parse, the codec must be H.264, and width and height must be even
 * and in range. Compression properties are optional and each is range-checked. Missing values are
 * filled in: the key-frame interval from the frame rate, and the bit rate from 0.1 bit a pixel a
 * frame. Each failure returns nothing with a message in `error`.
 */
#include "Kit/Writer/VideoEncoderSettings.hpp"

#include <cmath>

namespace kit {

namespace {

constexpr int minimumDimension = 16;
constexpr int maximumDimension = 8192;

std::optional<int64_t> wholeNumber(const SettingValue& value)
{
    auto number = value.number();
    // Accepts only finite numbers with no fraction: 1920.0 passes, 1920.5 and NaN do not.
    if (!number || !std::isfinite(*number) || *number != std::floor(*number))
        return std::nullopt;
    return int64_t(*number);
}

bool parseDimension(const OutputSettings& settings, const char* key, int& result, std::string& error)
{
    auto found = settings.find(key);
    if (found == settings.end()) {
        error = std::string("video settings lack ") + key;
        return false;
    }
    auto number = wholeNumber(found->second);
    // An odd size such as 1081 is rejected, as is anything outside 16 to 8192.
    if (!number || *number < minimumDimension || *number > maximumDimension || *number % 2) {
        error = std::string(key) + " must be an even whole number from 16 to 8192";
        return false;
    }
    result = int(*number);
    return true;
}

bool parseProfile(const SettingValue& value, VideoEncoderSettings::Profile& profile, std::string& error)
{
    const std::string* text = value.text();
    if (text && *text == VideoProfileLevel::h264Baseline)
        profile = VideoEncoderSettings::Profile::baseline;
    else if (text && *text == VideoProfileLevel::h264Main)
        profile = VideoEncoderSettings::Profile::main;
    else if (text && *text == VideoProfileLevel::h264High)
        profile = VideoEncoderSettings::Profile::high;
    else {
        // The message names the offending text when the value is text at all.
        error = "unsupported ProfileLevel" + (text ? " " + *text : std::string());
        return false;
    }
    return true;
}

bool parseCompression(const OutputSettings& properties, VideoEncoderSettings& result, std::string& error)
{
    // Kept until the loop ends because its default depends on ExpectedFrameRate, which may come
    // after it in the map.
    std::optional<int64_t> keyFrameInterval;
    for (auto& [key, value] : properties) {
        if (key == SettingKey::averageBitRate) {
            auto rate = wholeNumber(value);
            if (!rate || *rate < 1000 || *rate > 800'000'000) {
                error = "AverageBitRate must be a whole number of bits per second from 1000 to 800000000";
                return false;
            }
            result.averageBitRate = *rate;
        } else if (key == SettingKey::expectedFrameRate) {
            auto rate = value.number();
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is rejected too.
            if (!rate || !(*rate >= 1 && *rate <= 240)) {
                error = "ExpectedFrameRate must be a number from 1 to 240";
                return false;
            }
            result.expectedFrameRate = *rate;
        } else if (key == SettingKey::maxKeyFrameInterval) {
            keyFrameInterval = wholeNumber(value);
            if (!keyFrameInterval || *keyFrameInterval < 1 || *keyFrameInterval > 10000) {
                error = "MaxKeyFrameInterval must be a whole number of frames from 1 to 10000";
                return false;
            }
        } else if (key == SettingKey::profileLevel) {
            if (!parseProfile(value, result.profile, error))
                return false;
        } else {
            error = "unsupported video compression property " + key;
            return false;
        }
    }
    // The default rounds the frame rate: 29.97 gives 30 frames between key frames.
    result.maxKeyFrameInterval = int(keyFrameInterval.value_or(std::lround(result.expectedFrameRate)));
    return true;
}

}

std::optional<VideoEncoderSettings> VideoEncoderSettings::parse(const OutputSettings& settings, std::string& error)
{
    VideoEncoderSettings result;
    for (auto& [key, value] : settings) {
        // Every key is checked before any value is read, so one unknown key fails the parse even
        // when the rest are sound.
        if (key != SettingKey::videoCodec && key != SettingKey::videoWidth && key != SettingKey::videoHeight && key != SettingKey::videoCompressionProperties) {
            error = "unsupported video setting " + key;
            return std::nullopt;
        }
    }
    auto codec = settings.find(SettingKey::videoCodec);
    if (codec == settings.end() || !codec->second.text() || *codec->second.text() != VideoCodecType::h264) {
        error = codec == settings.end() ? "video settings lack AVVideoCodecKey" : "unsupported video codec (only H.264, \"avc1\")";
        return std::nullopt;
    }
    if (!parseDimension(settings, SettingKey::videoWidth, result.width, error) || !parseDimension(settings, SettingKey::videoHeight, result.height, error))
        return std::nullopt;
    auto compression = settings.find(SettingKey::videoCompressionProperties);
    OutputSettings none;
    // With no compression dictionary, the empty local `none` stands in and every default applies;
    // a value that is not a dictionary yields null here.
    const OutputSettings* properties = compression == settings.end() ? &none : compression->second.dictionary();
    if (!properties) {
        error = "AVVideoCompressionPropertiesKey must be a dictionary";
        return std::nullopt;
    }
    if (!parseCompression(*properties, result, error))
        return std::nullopt;
    if (!result.averageBitRate)
        result.averageBitRate = std::max<int64_t>(100'000, std::llround(0.1 * result.width * result.height * result.expectedFrameRate));
    return result;
}

const char* VideoEncoderSettings::profileName() const
{
    switch (profile) {
    case Profile::baseline:
        return "baseline";
    case Profile::main:
        return "main";
    case Profile::high:
        return "high";
    }
    // Reached only for a value outside the enumerators, and answers like the default profile.
    return "high";
}

}
