/*
 * Makes synthetic media and blocking helpers for the writer tests. It builds settings for H.264
 * video and AAC audio, BGRA frames split into four coloured quadrants, and stereo 440 Hz tone
 * buffers. Each buffer is stamped with the presentation time its caller derives from a frame
 * index. appendWhenReady and finishAndWait turn the input's readiness flag and the writer's
 * completion callback into calls that answer true or false within a timeout.
 */
#include "Tests/Writer/WriterTestSupport.hpp"

#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"

#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include <pthread.h>

namespace kit::testing {

OutputSettings videoSettings(int width, int height, OutputSettings compression)
{
    // Defaults fill only the keys the caller left out, so a caller's bit rate or frame rate wins.
    if (!compression.count(SettingKey::averageBitRate))
        compression[SettingKey::averageBitRate] = 1'000'000;
    if (!compression.count(SettingKey::expectedFrameRate))
        compression[SettingKey::expectedFrameRate] = 30;
    return {
        { SettingKey::videoCodec, VideoCodecType::h264 },
        { SettingKey::videoWidth, width },
        { SettingKey::videoHeight, height },
        { SettingKey::videoCompressionProperties, compression },
    };
}

OutputSettings audioSettings(int sampleRate, int channels)
{
    return {
        { SettingKey::formatID, AudioFormatID::mpeg4AAC },
        { SettingKey::sampleRate, sampleRate },
        { SettingKey::numberOfChannels, channels },
        { SettingKey::encoderBitRate, 64000 * channels },
    };
}

std::shared_ptr<SampleBuffer> quadrantFrame(int width, int height, const Quadrants& colours, MediaTime time)
{
    auto buffer = PixelBuffer::create(PixelFormat::bgra, width, height);
    buffer->lockBaseAddress();
    for (int y = 0; y < height; ++y) {
        // Rows advance by bytesPerRow rather than width × 4, because rows may be padded.
        uint8_t* row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            // With odd sizes, the bottom and right halves get the extra row or column: for height
            // 241, rows 0–119 are top and rows 120–240 are bottom.
            bool top = y < height / 2, left = x < width / 2;
            const Colour& c = top ? (left ? colours.topLeft : colours.topRight) : (left ? colours.bottomLeft : colours.bottomRight);
            uint8_t* pixel = row + size_t(x) * 4;
            // Bytes go blue, green, red, alpha, matching the BGRA layout, with alpha fully opaque.
            pixel[0] = c.blue;
            pixel[1] = c.green;
            pixel[2] = c.red;
            pixel[3] = 255;
        }
    }
    buffer->unlockBaseAddress();
    auto format = FormatDescription::createForImageBuffer(*buffer);
    // Only the presentation time is set; duration and decode time stay invalid.
    SampleTimingInfo timing { MediaTime::invalid(), time, MediaTime::invalid() };
    return SampleBuffer::createForImageBuffer(buffer, true, format, timing).sampleBuffer;
}

std::shared_ptr<SampleBuffer> toneBuffer(int sampleRate, int channels, int64_t frames, MediaTime time)
{
    std::vector<int16_t> samples(size_t(frames * channels));
    // The phase follows the buffer's time, so consecutive buffers join without a click.
    double start = time.seconds() * sampleRate;
    for (int64_t frame = 0; frame < frames; ++frame) {
        // An amplitude of 8000 stays well inside int16 range; the same value is written to every
        // channel of the interleaved frame.
        auto value = int16_t(8000 * std::sin(2 * M_PI * 440 * (start + double(frame)) / sampleRate));
        for (int channel = 0; channel < channels; ++channel)
            samples[size_t(frame * channels + channel)] = value;
    }
    return SampleBuffer::createForAudio(FormatDescription::createAudio(sampleRate, channels), std::move(samples), time).sampleBuffer;
}

bool appendWhenReady(AssetWriterInput& input, const std::shared_ptr<SampleBuffer>& buffer, const AssetWriter* writer, std::chrono::seconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The loop spins with yield. It stops early when a writer is passed and has left the writing
    // state, so a failed writer does not cost the whole timeout.
    while (!input.isReadyForMoreMediaData()) {
        if (std::chrono::steady_clock::now() > deadline || (writer && writer->status() != AssetWriterStatus::writing))
            return false;
        std::this_thread::yield();
    }
    return input.append(buffer);
}

bool finishAndWait(AssetWriter& writer, std::string* threadName, std::chrono::seconds timeout)
{
    // The promise lives in a shared_ptr held by the callback, so a callback that fires after a
    // timeout still has a live promise to set.
    auto done = std::make_shared<std::promise<std::string>>();
    auto future = done->get_future();
    writer.finishWriting([done] {
        // Sixteen bytes is the thread-name limit, terminator included.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        done->set_value(name);
    });
    if (future.wait_for(timeout) != std::future_status::ready)
        return false;
    // The thread name is filled only when the finish completed in time.
    if (threadName)
        *threadName = future.get();
    return true;
}

}
