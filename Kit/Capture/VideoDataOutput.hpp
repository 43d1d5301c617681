#pragma once

#include "Kit/Capture/CaptureDataOutput.hpp"
#include "Kit/Foundation/FourCharCode.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/OutputSettings.hpp"

#include <optional>
#include <vector>

namespace kit {

class CaptureDevice;

// Delivers a camera's frames, as 32-bit BGRA pixel buffers of the format its video settings ask
// for. Thread-safe.
class VideoDataOutput final : public CaptureDataOutput {
public:
    // The video-settings key of the delivered pixel format, as the platform spells it.
    static constexpr const char* pixelFormatTypeKey = "PixelFormatType";

    MediaType mediaType() const override { return MediaType::video; }

    bool alwaysDiscardsLateVideoFrames() const { return m_alwaysDiscardsLateVideoFrames; }
    void setAlwaysDiscardsLateVideoFrames(bool discards) { m_alwaysDiscardsLateVideoFrames = discards; }

    // The formats the camera behind this output offers: its connection's camera, or before it is
    // connected what every camera of the session offers; on its own the platform's usual three.
    std::vector<FourCharCode> availableVideoPixelFormatTypes() const;

    OutputSettings videoSettings() const;
    // Only the pixel format key is understood. The three 32-bit BGRA formats can always be
    // delivered (the camera converts); another format is refused with a console line.
    void setVideoSettings(const OutputSettings& settings);
    // What the capture engine makes: the pixel format of the video settings, 'BGRA' by default.
    FourCharCode deliveredPixelFormat() const;

    // Movie-writer settings that suit the connected camera's frames as delivered (turned by the
    // connection): H.264 at the frame size and rate with a bit rate for them. Nothing while
    // unconnected.
    std::optional<OutputSettings> recommendedVideoSettingsForAssetWriter(AssetWriter::FileType fileType) const;

    // The camera behind the video connection, if any.
    std::shared_ptr<CaptureDevice> connectedDevice() const;

    // Delivers like CaptureDataOutput::deliver, but drops the frame (telling the delegate) while
    // the delegate is still busy with one, when late frames are discarded.
    void deliverFrame(std::shared_ptr<SampleBuffer> sampleBuffer, std::shared_ptr<CaptureConnection> connection);

private:
    std::atomic<bool> m_alwaysDiscardsLateVideoFrames { true }; // set during configuration, read by the session
    mutable std::mutex m_settingsMutex;
    OutputSettings m_videoSettings; // guarded by m_settingsMutex
};

}
