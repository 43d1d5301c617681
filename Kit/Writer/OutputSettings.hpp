#pragma once

#include "Kit/Media/PixelFormat.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace kit {

struct SettingValue;

// An input's output settings: the platform's dictionary of string keys to numbers, texts and
// nested dictionaries. A plain value; thread-safe to copy.
using OutputSettings = std::map<std::string, SettingValue>;

// One value of an output-settings dictionary.
struct SettingValue {
    std::variant<int64_t, double, std::string, OutputSettings> value;

    SettingValue() = default; // the number 0
    SettingValue(int number) : value(int64_t(number)) { }
    SettingValue(int64_t number) : value(number) { }
    SettingValue(uint32_t number) : value(int64_t(number)) { }
    SettingValue(double number) : value(number) { }
    SettingValue(const char* text) : value(std::string(text)) { }
    SettingValue(std::string text) : value(std::move(text)) { }
    SettingValue(OutputSettings dictionary) : value(std::move(dictionary)) { }

    // Integers and doubles are both numbers; nothing for a text or a dictionary.
    std::optional<double> number() const;
    const std::string* text() const { return std::get_if<std::string>(&value); }
    const OutputSettings* dictionary() const { return std::get_if<OutputSettings>(&value); }

    friend bool operator==(const SettingValue& a, const SettingValue& b) { return a.value == b.value; }
};

inline std::optional<double> SettingValue::number() const
{
    if (auto* integer = std::get_if<int64_t>(&value))
        return double(*integer);
    if (auto* real = std::get_if<double>(&value))
        return *real;
    return std::nullopt;
}

// The keys the asset writer understands, spelled as the phone platform spells them so that
// settings dictionaries read the same. Any other key makes the writer fail at startWriting.
//
// Video (all required except the compression properties):
//   AVVideoCodecKey          text, VideoCodecType::h264 ("avc1")
//   AVVideoWidthKey          integer, even, 16..8192
//   AVVideoHeightKey         integer, even, 16..8192
//   AVVideoCompressionPropertiesKey, a dictionary, every entry optional:
//     AverageBitRate         bits per second (default: 0.1 bit per pixel per frame)
//     ExpectedFrameRate      frames per second (default 30)
//     MaxKeyFrameInterval    frames between key frames (default: one second of frames)
//     ProfileLevel           VideoProfileLevel::h264Baseline, h264Main or h264High (the default)
// Audio (all required except the bit rate):
//   AVFormatIDKey            AudioFormatID::mpeg4AAC ('aac ' as a number)
//   AVSampleRateKey          a rate AAC allows (8000 .. 96000 Hz); appended audio must have it
//   AVNumberOfChannelsKey    1..8; appended audio must have it
//   AVEncoderBitRateKey      bits per second (default 64000 per channel)
namespace SettingKey {
inline constexpr const char* videoCodec = "AVVideoCodecKey";
inline constexpr const char* videoWidth = "AVVideoWidthKey";
inline constexpr const char* videoHeight = "AVVideoHeightKey";
inline constexpr const char* videoCompressionProperties = "AVVideoCompressionPropertiesKey";
inline constexpr const char* averageBitRate = "AverageBitRate";
inline constexpr const char* expectedFrameRate = "ExpectedFrameRate";
inline constexpr const char* maxKeyFrameInterval = "MaxKeyFrameInterval";
inline constexpr const char* profileLevel = "ProfileLevel";
inline constexpr const char* formatID = "AVFormatIDKey";
inline constexpr const char* sampleRate = "AVSampleRateKey";
inline constexpr const char* numberOfChannels = "AVNumberOfChannelsKey";
inline constexpr const char* encoderBitRate = "AVEncoderBitRateKey";
}

namespace VideoCodecType {
inline constexpr const char* h264 = "avc1";
inline constexpr const char* hevc = "hvc1"; // named so that a refusal can be tested; not supported
}

namespace VideoProfileLevel {
inline constexpr const char* h264Baseline = "H264_Baseline_AutoLevel";
inline constexpr const char* h264Main = "H264_Main_AutoLevel";
inline constexpr const char* h264High = "H264_High_AutoLevel";
}

namespace AudioFormatID {
inline constexpr FourCharCode mpeg4AAC = fourCharCode("aac ");
inline constexpr FourCharCode linearPCM = fourCharCode("lpcm"); // named so that a refusal can be tested; not supported
}

}
