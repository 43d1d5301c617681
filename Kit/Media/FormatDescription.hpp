#pragma once

#include "Kit/Media/PixelFormat.hpp"

#include <cstdint>
#include <memory>

namespace kit {

class PixelBuffer;

enum class MediaType { video, audio };

struct VideoDimensions {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const VideoDimensions&) const = default;
};

namespace AudioFormat {
inline constexpr FourCharCode linearPCM = fourCharCode("lpcm");
}

// What the samples of a stream are: a video frame's pixel format and size with its colour
// extensions, or linear PCM audio (signed 16-bit, interleaved). Immutable once made, so it is
// shared freely between threads as std::shared_ptr<const FormatDescription>.
class FormatDescription {
public:
    // No description (and one console line) for dimensions that are not positive.
    static std::shared_ptr<const FormatDescription> createVideo(FourCharCode subtype, int32_t width, int32_t height, Attachments extensions = {});
    // The buffer's pixel format and size; the extensions are the buffer's colour attachments.
    static std::shared_ptr<const FormatDescription> createForImageBuffer(const PixelBuffer& buffer);
    // No description (and one console line) for a rate that is not a positive number or a
    // channel count outside 1..8.
    static std::shared_ptr<const FormatDescription> createAudio(double sampleRate, int channelCount);

    MediaType mediaType() const { return m_mediaType; }
    FourCharCode mediaSubType() const { return m_subtype; }

    // Video only (zero for audio).
    VideoDimensions dimensions() const { return m_dimensions; }
    const Attachments& extensions() const { return m_extensions; }

    // Audio only (zero for video).
    double sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    int bitsPerChannel() const { return m_bitsPerChannel; }
    int bytesPerFrame() const { return m_channelCount * m_bitsPerChannel / 8; }

    // True for a video description whose subtype and dimensions are the buffer's.
    bool matchesImageBuffer(const PixelBuffer& buffer) const;

private:
    FormatDescription() = default;

    MediaType m_mediaType { MediaType::video };
    FourCharCode m_subtype { 0 };
    VideoDimensions m_dimensions;
    Attachments m_extensions;
    double m_sampleRate { 0 };
    int m_channelCount { 0 };
    int m_bitsPerChannel { 0 };
};

}
