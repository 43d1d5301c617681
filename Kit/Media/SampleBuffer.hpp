#pragma once

#include "Kit/Media/MediaStatus.hpp"
#include "Kit/Media/MediaTime.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class FormatDescription;
class PixelBuffer;

struct SampleTimingInfo {
    MediaTime duration = MediaTime::invalid();
    MediaTime presentationTimeStamp = MediaTime::invalid();
    MediaTime decodeTimeStamp = MediaTime::invalid();
};

// One video frame (a pixel buffer with its format and timing) or a run of PCM audio, as capture
// outputs deliver them and the movie writer takes them. Immutable once made, so it may be handed
// between threads; the pixels of a video frame follow PixelBuffer's own contract.
class SampleBuffer {
public:
    struct Result {
        MediaStatus status = MediaStatus::success;
        std::shared_ptr<SampleBuffer> sampleBuffer;
    };

    // requiredParameterMissing without a buffer or a format; invalidMediaFormat when the format
    // does not describe the buffer.
    static Result createForImageBuffer(std::shared_ptr<PixelBuffer> imageBuffer, bool dataReady, std::shared_ptr<const FormatDescription> format, const SampleTimingInfo& timing);
    // A video frame's timing without its picture: what a capture output tells its delegate about a
    // frame it could not deliver (no image buffer, no format, data not ready).
    static std::shared_ptr<SampleBuffer> createForDroppedFrame(const SampleTimingInfo& timing);
    // Interleaved signed 16-bit samples. requiredParameterMissing without a format,
    // invalidMediaTypeForOperation for a format that is not audio, invalidArgument when there is
    // not a whole, non-zero number of frames.
    static Result createForAudio(std::shared_ptr<const FormatDescription> format, std::vector<int16_t> interleavedSamples, MediaTime presentationTimeStamp);

    std::shared_ptr<PixelBuffer> imageBuffer() const { return m_imageBuffer; } // null for audio
    std::shared_ptr<const FormatDescription> formatDescription() const { return m_format; }

    MediaTime presentationTimeStamp() const { return m_timing.presentationTimeStamp; }
    MediaTime decodeTimeStamp() const { return m_timing.decodeTimeStamp; }
    // Audio: frames / sample rate.
    MediaTime duration() const { return m_timing.duration; }

    // 1 for a video frame; for audio the number of frames (samples per channel).
    int64_t numSamples() const { return m_numSamples; }
    bool dataIsReady() const { return m_dataReady; }
    const std::vector<int16_t>& audioSamples() const { return m_audioSamples; } // empty for video

private:
    SampleBuffer() = default;

    std::shared_ptr<PixelBuffer> m_imageBuffer;
    std::shared_ptr<const FormatDescription> m_format;
    SampleTimingInfo m_timing;
    int64_t m_numSamples { 0 };
    bool m_dataReady { false };
    std::vector<int16_t> m_audioSamples;
};

}
