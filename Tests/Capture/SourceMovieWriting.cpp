/*
 * Writes test movies from pixel buffers made on demand. writeMovie sets up a writer with a single
 * H.264 video input of the given size and starts its session at time zero. It then asks the
 * callback for each frame in turn, and append wraps the buffer in a sample timed at index/30 s and
 * waits for the input to drain. Finally it marks the input finished and blocks on a promise that
 * finishWriting's completion fulfils. Any refusal adds a gtest failure naming the cause and
 * returns false.
 */
#include "Tests/Capture/SourceMovieWriting.hpp"

#include "Kit/Foundation/URL.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"

#include <future>

#include <gtest/gtest.h>

namespace kit::testing {

namespace {

// Bounds both each frame's wait for the input to drain and the wait for the movie to finish.
constexpr auto deadline = std::chrono::seconds(60);

bool append(AssetWriterInput& input, std::shared_ptr<PixelBuffer> buffer, int index)
{
    auto format = FormatDescription::createForImageBuffer(*buffer);
    // Only the presentation time is set. Frame i is shown at i/30 s, so frame 45 is at 1.5 s.
    SampleTimingInfo timing { MediaTime::invalid(), MediaTime::make(index, 30), MediaTime::invalid() };
    auto sample = SampleBuffer::createForImageBuffer(std::move(buffer), true, format, timing).sampleBuffer;
    // One frame at a time: the source's pool stays small and the input never refuses for room.
    return input.append(sample) && input.waitUntilDrained(std::chrono::steady_clock::now() + deadline);
}

}

bool writeMovie(const std::filesystem::path& path, int width, int height, int count, const std::function<std::shared_ptr<PixelBuffer>(int index)>& frame)
{
    auto writer = AssetWriter::create(URL::fileURL(path), AssetWriter::FileType::quickTimeMovie);
    auto input = AssetWriterInput::create(MediaType::video,
        { { SettingKey::videoCodec, VideoCodecType::h264 }, { SettingKey::videoWidth, width }, { SettingKey::videoHeight, height } });
    writer->add(input);
    // A writer that cannot start reports its error text, or nothing if it has none.
    if (!writer->startWriting()) {
        ADD_FAILURE() << "startWriting: " << writer->error().value_or("");
        return false;
    }
    // Frame 0 is stamped at zero, so the movie starts with the first frame.
    writer->startSessionAtSourceTime(MediaTime::zero());
    for (int i = 0; i < count; ++i) {
        auto buffer = frame(i);
        // A null buffer from the callback counts as a frame not written, like a refused append.
        if (!buffer || !append(*input, std::move(buffer), i)) {
            ADD_FAILURE() << "frame " << i << " was not written";
            return false;
        }
    }
    input->markAsFinished();
    // The promise lives in a shared_ptr that the completion handler also holds. It therefore stays
    // alive if this function returns on a timeout before the handler runs.
    auto finished = std::make_shared<std::promise<void>>();
    writer->finishWriting([finished] { finished->set_value(); });
    // The movie counts as finished only if the completion arrived in time and the writer reports
    // completed. A late handler or a failed status both fail.
    if (finished->get_future().wait_for(deadline) != std::future_status::ready || writer->status() != AssetWriterStatus::completed) {
        ADD_FAILURE() << "the movie was not finished: " << writer->error().value_or("");
        return false;
    }
    return true;
}

}
