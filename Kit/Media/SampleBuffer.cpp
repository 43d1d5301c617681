/*
 * Builds the three kinds of sample buffer through the private constructor: a video frame checked
 * against its format, a dropped frame that carries only timing, and a run of audio. For audio, the
 * frame count and duration come from the interleaved sample count and the format's channel count
 * and rate.
 */
#include "Kit/Media/SampleBuffer.hpp"

#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <cmath>
#include <limits>

namespace kit {

namespace {

// frames / rate exactly when the rate is a whole number of hertz (it always is for a microphone).
MediaTime audioDuration(int64_t frames, double sampleRate)
{
    // Only a whole-hertz rate that fits an int32 timescale gives an exact rational: for example,
    // 1024 frames at 48000 Hz become 1024/48000.
    if (sampleRate == std::floor(sampleRate) && sampleRate <= std::numeric_limits<int32_t>::max())
        return MediaTime::make(frames, int32_t(sampleRate));
    // A fractional rate, such as 44100.5, instead yields seconds rounded to the maximum timescale.
    return MediaTime::fromSeconds(double(frames) / sampleRate, MediaTime::maximumTimescale);
}

}

SampleBuffer::Result SampleBuffer::createForImageBuffer(std::shared_ptr<PixelBuffer> imageBuffer, bool dataReady, std::shared_ptr<const FormatDescription> format, const SampleTimingInfo& timing)
{
    if (!imageBuffer || !format)
        return { MediaStatus::requiredParameterMissing, nullptr };
    // The format is checked before anything is built, so a mismatch creates no sample.
    if (!format->matchesImageBuffer(*imageBuffer))
        return { MediaStatus::invalidMediaFormat, nullptr };
    std::shared_ptr<SampleBuffer> sample(new SampleBuffer);
    sample->m_imageBuffer = std::move(imageBuffer);
    sample->m_format = std::move(format);
    sample->m_timing = timing;
    // A video frame counts as one sample, whatever its size.
    sample->m_numSamples = 1;
    sample->m_dataReady = dataReady;
    return { MediaStatus::success, std::move(sample) };
}

std::shared_ptr<SampleBuffer> SampleBuffer::createForDroppedFrame(const SampleTimingInfo& timing)
{
    std::shared_ptr<SampleBuffer> sample(new SampleBuffer);
    // Only the timing is set, so the image buffer and format stay null and dataReady stays false.
    sample->m_timing = timing;
    sample->m_numSamples = 1;
    return sample;
}

SampleBuffer::Result SampleBuffer::createForAudio(std::shared_ptr<const FormatDescription> format, std::vector<int16_t> interleavedSamples, MediaTime presentationTimeStamp)
{
    if (!format)
        return { MediaStatus::requiredParameterMissing, nullptr };
    if (format->mediaType() != MediaType::audio)
        return { MediaStatus::invalidMediaTypeForOperation, nullptr };
    size_t channels = size_t(format->channelCount());
    // For example, 6 samples on 2 channels are 3 frames, while 7 samples, or none at all, are
    // refused.
    if (interleavedSamples.empty() || interleavedSamples.size() % channels != 0)
        return { MediaStatus::invalidArgument, nullptr };
    auto frames = int64_t(interleavedSamples.size() / channels);
    std::shared_ptr<SampleBuffer> sample(new SampleBuffer);
    // This must run before format is moved on the next line, because audioDuration reads its
    // sample rate; the decode time stays invalid.
    sample->m_timing = { audioDuration(frames, format->sampleRate()), presentationTimeStamp, MediaTime::invalid() };
    sample->m_format = std::move(format);
    sample->m_numSamples = frames;
    sample->m_dataReady = true;
    sample->m_audioSamples = std::move(interleavedSamples);
    return { MediaStatus::success, std::move(sample) };
}

}
