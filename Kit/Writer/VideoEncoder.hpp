#pragma once

#include "Kit/Writer/FFmpegObjects.hpp"
#include "Kit/Writer/VideoEncoderSettings.hpp"

#include <memory>
#include <string>

struct SwsContext;

namespace kit {

class PixelBuffer;

// Turns BGRA pixel buffers into H.264 packets: converts (and scales, when the buffer's size is
// not the settings') to BT.709 limited-range YUV 4:2:0 and encodes with libx264, without
// B-frames so that packets come out in presentation order. Real-time encoders use the
// ultrafast preset with x264's zero-latency tuning (a frame in gives its packet at once); the
// others use veryfast.
//
// Thread contract: made on any thread, then used on one thread at a time (the writer's
// "movie writer video" thread).
class VideoEncoder {
public:
    // Timestamps are counted in 1/90000 s.
    static constexpr AVRational timeBase { 1, 90000 };

    // Nothing, with the reason in `error`, when libx264 is missing or refuses the settings.
    static std::unique_ptr<VideoEncoder> create(const VideoEncoderSettings& settings, bool realTime, std::string& error);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    const AVCodecContext& context() const { return *m_context; }

    // Reads the buffer under its base-address lock (which waits for pending compute work).
    bool encode(PixelBuffer& buffer, int64_t presentationTime, PacketList& packets, std::string& error);
    // Drains the packets the encoder still holds; nothing may be encoded afterwards.
    bool flush(PacketList& packets, std::string& error);

private:
    explicit VideoEncoder(CodecContextPointer context);
    bool prepareScaler(int width, int height, std::string& error);
    bool convert(PixelBuffer& buffer, std::string& error);
    void setDurations(PacketList& packets, size_t first) const;

    CodecContextPointer m_context;
    FramePointer m_frame;
    SwsContext* m_scaler { nullptr };
    int m_sourceWidth { 0 };
    int m_sourceHeight { 0 };
};

}
