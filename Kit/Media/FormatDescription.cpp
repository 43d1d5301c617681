/*
 * Builds immutable video and audio format descriptions and checks whether a video description fits
 * a pixel buffer. Invalid parameters get a console line and a null pointer. createForImageBuffer
 * keeps only the buffer's colour attachments and goes through createVideo, so the size check
 * applies to it as well.
 */
#include "Kit/Media/FormatDescription.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <cmath>
#include <string>

namespace kit {

namespace {

// The upper bound for createAudio's channel count.
constexpr int maximumChannelCount = 8;

// The attachments of a buffer that describe its colours, and so belong to its format.
constexpr const char* colourKeys[] = { AttachmentKey::colorPrimaries, AttachmentKey::yCbCrMatrix, AttachmentKey::transferFunction };

}

std::shared_ptr<const FormatDescription> FormatDescription::createVideo(FourCharCode subtype, int32_t width, int32_t height, Attachments extensions)
{
    if (width <= 0 || height <= 0) {
        Console::print("FormatDescription: invalid video dimensions " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot call it; new inside the class's own
    // factory can.
    std::shared_ptr<FormatDescription> description(new FormatDescription);
    description->m_mediaType = MediaType::video;
    description->m_subtype = subtype;
    description->m_dimensions = { width, height };
    description->m_extensions = std::move(extensions);
    return description;
}

std::shared_ptr<const FormatDescription> FormatDescription::createForImageBuffer(const PixelBuffer& buffer)
{
    Attachments extensions;
    // Keys the buffer lacks are simply absent, and the buffer's other attachments are left out.
    for (const char* key : colourKeys) {
        auto found = buffer.attachments().find(key);
        if (found != buffer.attachments().end())
            extensions.insert(*found);
    }
    return createVideo(buffer.pixelFormatType(), buffer.width(), buffer.height(), std::move(extensions));
}

std::shared_ptr<const FormatDescription> FormatDescription::createAudio(double sampleRate, int channelCount)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0 || channelCount < 1 || channelCount > maximumChannelCount) {
        Console::print("FormatDescription: invalid audio format (" + std::to_string(sampleRate) + " Hz, " + std::to_string(channelCount) + " channels)");
        return nullptr;
    }
    std::shared_ptr<FormatDescription> description(new FormatDescription);
    description->m_mediaType = MediaType::audio;
    description->m_subtype = AudioFormat::linearPCM;
    description->m_sampleRate = sampleRate;
    description->m_channelCount = channelCount;
    // Always 16, so bytesPerFrame is 2 per channel; stereo gives 4.
    description->m_bitsPerChannel = 16;
    return description;
}

// Extensions are not compared, so a buffer whose colour attachments differ still matches.
bool FormatDescription::matchesImageBuffer(const PixelBuffer& buffer) const
{
    return m_mediaType == MediaType::video && m_subtype == buffer.pixelFormatType()
        && m_dimensions == VideoDimensions { buffer.width(), buffer.height() };
}

}
