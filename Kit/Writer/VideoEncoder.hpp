#pragma once

#include "Kit/Writer/FFmpegObjects.hpp"
#include "Kit/Writer/VideoEncoderPace.hpp"
#include "Kit/Writer/VideoEncoderPreset.hpp"
#include "Kit/Writer/VideoEncoderSettings.hpp"

#include <memory>
#include <optional>
#include <string>

struct SwsContext;

namespace kit {

class PixelBuffer;

// Turns BGRA pixel buffers into H.264 packets: converts (and scales, when the buffer's size is
// not the settings') to BT.709 limited-range YUV 4:2:0 and encodes with libx264, without
// B-frames so that packets come out in presentation order. Real-time encoders use x264's
// zero-latency tuning (a frame in gives its packet at once) and the preset the machine holds
// (VideoEncoderPresetChooser); the others use veryfast.
//
// A real-time encoder keeps pace with the camera (VideoEncoderPace): when its frames are about to
// fall behind it steps down at once to ultrafast given the parameter sets of its own preset, so
// the movie keeps its one sample description; that encoder's first frame is a key frame, so the
// movie plays on without a seam. The chooser hears how fast each recording went, and of a step
// down, for the next recording.
//
// Thread contract: made on any thread, then used on one thread at a time (the writer's
// "movie writer video" thread).
class VideoEncoder {
public:
    // Timestamps are counted in 1/90000 s.
    static constexpr AVRational timeBase { 1, 90000 };

    // How hard the encoder works, and whether it keeps pace with a camera. A plain value.
    struct Effort {
        VideoEncoderPreset preset = VideoEncoderPreset::veryfast;
        bool realTime = false; // zero-latency tuning
        bool watched = false;  // keeps pace with the camera and tells the chooser
        // Writes the parameter sets (SPS, PPS) that this preset's real-time stream has.
        std::optional<VideoEncoderPreset> parameterSetsOf {};
    };

    // Nothing, with the reason in `error`, when libx264 is missing or refuses the settings.
    // Real time: the shared chooser's preset, watched; otherwise veryfast.
    static std::unique_ptr<VideoEncoder> create(const VideoEncoderSettings& settings, bool realTime, std::string& error);
    static std::unique_ptr<VideoEncoder> create(const VideoEncoderSettings& settings, const Effort& effort, std::string& error);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The encoder's context; after a step down, the one that took over (its parameter sets are
    // the same).
    const AVCodecContext& context() const { return *m_context; }
    // The preset encoding now.
    VideoEncoderPreset preset() const { return m_effort.preset; }
    // How long libx264 took over the last frame, in seconds.
    double lastEncodeSeconds() const { return m_lastEncodeSeconds; }

    // Reads the buffer under its base-address lock (which waits for pending compute work).
    bool encode(PixelBuffer& buffer, int64_t presentationTime, PacketList& packets, std::string& error);
    // Drains the packets the encoder still holds; nothing may be encoded afterwards.
    bool flush(PacketList& packets, std::string& error);
    // From the next frame on, ultrafast with this movie's parameter sets takes over, starting with
    // a key frame; what the encoder still held goes into `packets`. False (and nothing changes)
    // when it is ultrafast already or the new encoder cannot be opened.
    bool stepDown(PacketList& packets, std::string& error);

private:
    VideoEncoder(CodecContextPointer context, const VideoEncoderSettings& settings, const Effort& effort);
    static CodecContextPointer open(const VideoEncoderSettings& settings, const Effort& effort, std::string& error);
    void keepPace(PacketList& packets);
    bool prepareScaler(int width, int height, std::string& error);
    bool convert(PixelBuffer& buffer, std::string& error);
    void setDurations(PacketList& packets, size_t first) const;

    CodecContextPointer m_context;
    const VideoEncoderSettings m_settings;
    Effort m_effort;
    std::optional<VideoEncoderPace> m_pace; // watched encoders only
    bool m_steppedDown { false };
    bool m_recording { false }; // watched from the start: the chooser counts it as a recording
    double m_lastEncodeSeconds { 0 };
    FramePointer m_frame;
    SwsContext* m_scaler { nullptr };
    int m_sourceWidth { 0 };
    int m_sourceHeight { 0 };
};

}
