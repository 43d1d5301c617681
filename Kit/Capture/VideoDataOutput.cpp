/*
 * Answers format and settings questions for a camera output and hands frames on to the shared
 * delivery path. Pixel formats come from the connected camera, or else from the formats that all
 * of the session's cameras share, or else from a fixed three-format list. Video settings are read
 * and written under m_settingsMutex, and only a BGRA-layout pixel format entry is ever stored.
 * Recommended writer settings derive an H.264 bit rate from the delivered frame size and the
 * device's fastest frame rate.
 */
#include "Kit/Capture/VideoDataOutput.hpp"

#include "Kit/Capture/CaptureConnection.hpp"
#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/CaptureDeviceInput.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/PixelFormat.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The bits per pixel per frame the camera recommends for H.264: 10.5 Mbit/s at 1080 × 1920, 30 fps.
constexpr double recommendedBitsPerPixel = 0.16875;

// Intersection of the cameras' pixel formats, kept in the first camera's order; no cameras gives
// an empty list.
std::vector<FourCharCode> commonFormats(const std::vector<std::shared_ptr<CaptureDevice>>& cameras)
{
    std::vector<FourCharCode> common;
    for (size_t i = 0; i < cameras.size(); ++i) {
        auto formats = cameras[i]->activeFormat().pixelFormats();
        if (i == 0) {
            common = formats;
            continue;
        }
        std::erase_if(common, [&](FourCharCode format) { return std::find(formats.begin(), formats.end(), format) == formats.end(); });
    }
    return common;
}

}

std::shared_ptr<CaptureDevice> VideoDataOutput::connectedDevice() const
{
    auto connection = connectionWithMediaType(MediaType::video);
    if (!connection)
        return nullptr;
    auto input = std::dynamic_pointer_cast<CaptureDeviceInput>(connection->inputPorts().front()->input());
    return input ? input->device() : nullptr;
}

std::vector<FourCharCode> VideoDataOutput::availableVideoPixelFormatTypes() const
{
    if (auto device = connectedDevice())
        return device->activeFormat().pixelFormats();
    if (auto owner = session()) {
        std::vector<std::shared_ptr<CaptureDevice>> cameras;
        for (auto& input : owner->inputs()) {
            auto deviceInput = std::dynamic_pointer_cast<CaptureDeviceInput>(input);
            if (deviceInput && deviceInput->device()->hasMediaType(MediaType::video))
                cameras.push_back(deviceInput->device());
        }
        if (!cameras.empty())
            return commonFormats(cameras);
    }
    return { fourCharCode("420v"), fourCharCode("420f"), PixelFormat::bgra };
}

OutputSettings VideoDataOutput::videoSettings() const
{
    std::lock_guard lock(m_settingsMutex);
    return m_videoSettings;
}

void VideoDataOutput::setVideoSettings(const OutputSettings& settings)
{
    // Every entry is checked before anything is stored, so one bad key refuses the whole
    // dictionary and the previous settings stay. An empty dictionary passes and resets delivery to
    // the 'BGRA' default.
    for (auto& [key, value] : settings) {
        auto number = value.number();
        if (key != pixelFormatTypeKey || !number || !hasBGRA32Layout(FourCharCode(*number))) {
            Console::print("VideoDataOutput setVideoSettings: unsupported setting " + key);
            return;
        }
    }
    std::lock_guard lock(m_settingsMutex);
    m_videoSettings = settings;
}

FourCharCode VideoDataOutput::deliveredPixelFormat() const
{
    std::lock_guard lock(m_settingsMutex);
    auto it = m_videoSettings.find(pixelFormatTypeKey);
    // Dereferencing number() without a check relies on setVideoSettings storing only entries whose
    // pixel format value is a number.
    return it == m_videoSettings.end() ? PixelFormat::bgra : FourCharCode(*it->second.number());
}

std::optional<OutputSettings> VideoDataOutput::recommendedVideoSettingsForAssetWriter(AssetWriter::FileType) const
{
    auto connection = connectionWithMediaType(MediaType::video);
    auto device = connectedDevice();
    if (!connection || !device)
        return std::nullopt;
    auto format = device->activeFormat();
    // An odd number of quarter turns swaps width and height, so 1920 × 1080 turned once becomes
    // 1080 × 1920.
    bool turned = connection->frameTransform().quarterTurns % 2 == 1;
    int width = turned ? format.height() : format.width();
    int height = turned ? format.width() : format.height();
    // The fastest frame rate is the inverse of the minimum frame duration: 1/30 s gives 30 fps.
    double frameRate = 1 / device->activeVideoMinFrameDuration().seconds();
    // Worked example: 1920 × 1080 × 30 × 0.16875 = 10,497,600 bit/s.
    auto bitRate = int64_t(std::llround(width * double(height) * frameRate * recommendedBitsPerPixel));
    // The key frame interval equals the rounded frame rate, which gives one key frame per second
    // of video.
    OutputSettings compression {
        { SettingKey::averageBitRate, bitRate },
        { SettingKey::expectedFrameRate, int64_t(std::lround(frameRate)) },
        { SettingKey::maxKeyFrameInterval, int64_t(std::lround(frameRate)) },
        { SettingKey::profileLevel, VideoProfileLevel::h264High },
    };
    return OutputSettings {
        { SettingKey::videoCodec, VideoCodecType::h264 },
        { SettingKey::videoWidth, width },
        { SettingKey::videoHeight, height },
        { SettingKey::videoCompressionProperties, compression },
    };
}

void VideoDataOutput::deliverFrame(std::shared_ptr<SampleBuffer> sampleBuffer, std::shared_ptr<CaptureConnection> connection)
{
    // The discard flag is read at each delivery, so a change made through the setter applies from
    // the next frame.
    deliver(std::move(sampleBuffer), std::move(connection), m_alwaysDiscardsLateVideoFrames.load());
}

}
