#include "Classes/Capture/MovieRecorder.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/UUID.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"

#include <utility>

namespace {

// Sound kept while the first frame has not come, or while the writer has no room: a minute of a
// microphone's 1024-sample buffers, about 6 MB. Older sound goes first beyond that.
constexpr size_t maximumPendingAudioBuffers = 48000 * 60 / 1024;

}

MovieRecorder::MovieRecorder(kit::OutputSettings audioSettings, kit::OutputSettings videoSettings, kit::AffineTransform videoTransform)
    : m_videoTransform(videoTransform)
    , m_videoSettings(std::move(videoSettings))
    , m_audioSettings(std::move(audioSettings))
{
}

kit::URL MovieRecorder::makeOutputURL()
{
    return kit::URL::fileURL(kit::Sandbox::temporaryDirectory() / (kit::UUID().uuidString() + ".MOV"));
}

void MovieRecorder::beginRecording()
{
    auto writer = kit::AssetWriter::create(makeOutputURL(), kit::AssetWriter::FileType::quickTimeMovie);
    if (!writer)
        return;
    auto audioInput = kit::AssetWriterInput::create(kit::MediaType::audio, m_audioSettings);
    auto videoInput = kit::AssetWriterInput::create(kit::MediaType::video, m_videoSettings);
    if (!audioInput || !videoInput)
        return;
    audioInput->setExpectsMediaDataInRealTime(true);
    writer->add(audioInput);
    videoInput->setExpectsMediaDataInRealTime(true);
    videoInput->setTransform(m_videoTransform);
    writer->add(videoInput);

    std::lock_guard lock(m_mutex);
    m_assetWriter = std::move(writer);
    m_assetWriterAudioInput = std::move(audioInput);
    m_assetWriterVideoInput = std::move(videoInput);
    m_isRecording.store(true, std::memory_order_release);
}

void MovieRecorder::appendVideo(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    {
        std::lock_guard lock(m_mutex);
        if (!isRecording() || !m_assetWriter || !sampleBuffer)
            return;
        if (m_writerState == WriterState::started) {
            appendFrameLocked(sampleBuffer);
            return;
        }
        if (m_writerState == WriterState::starting)
            return; // another thread's first frame is starting the writer
        m_writerState = WriterState::starting;
    }
    startWriter(sampleBuffer);
}

// The first frame only fixes where the movie's timeline starts. The writer starts outside the
// lock: the encoder's start-up and the file take long, and finishRecording must not wait for them.
void MovieRecorder::startWriter(const std::shared_ptr<kit::SampleBuffer>& firstFrame)
{
    std::shared_ptr<kit::AssetWriter> writer;
    {
        std::lock_guard lock(m_mutex);
        writer = m_assetWriter;
    }
    auto start = firstFrame->presentationTimeStamp();
    bool started = writer->startWriting();
    if (started)
        writer->startSessionAtSourceTime(start);

    std::optional<Completion> finish;
    {
        std::lock_guard lock(m_mutex);
        // A writer that failed to start is not tried again: its frames are dropped, and counted.
        m_writerState = WriterState::started;
        if (started) {
            m_timelineStart = start;
            appendPendingAudioLocked();
        }
        finish = std::exchange(m_finishAfterStart, std::nullopt);
    }
    if (finish)
        finishWriter(writer, std::move(*finish));
}

void MovieRecorder::appendFrameLocked(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    if (m_timelineStart && sampleBuffer->presentationTimeStamp() <= *m_timelineStart)
        return;
    ++m_videoFrames;
    bool ready = m_assetWriterVideoInput && m_assetWriterVideoInput->isReadyForMoreMediaData();
    if (!ready || !m_assetWriterVideoInput->append(sampleBuffer)) {
        ++m_droppedVideoFrames;
        ++m_droppedByStage[size_t(VideoFrameDropStage::writer)];
    }
}

void MovieRecorder::appendAudio(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    std::lock_guard lock(m_mutex);
    if (!isRecording() || !m_assetWriter || !sampleBuffer)
        return;
    if (m_pendingAudio.size() == maximumPendingAudioBuffers)
        m_pendingAudio.pop_front();
    m_pendingAudio.push_back(sampleBuffer);
    if (m_writerState == WriterState::started)
        appendPendingAudioLocked();
}

// In order, as long as the writer has room; the rest waits for the next buffer.
void MovieRecorder::appendPendingAudioLocked()
{
    if (!m_assetWriterAudioInput)
        return;
    while (!m_pendingAudio.empty() && m_assetWriterAudioInput->isReadyForMoreMediaData()) {
        auto buffer = std::move(m_pendingAudio.front());
        m_pendingAudio.pop_front();
        m_assetWriterAudioInput->append(buffer);
    }
}

void MovieRecorder::noteDroppedVideoFrame(kit::MediaTime presentationTime, VideoFrameDropStage stage)
{
    std::lock_guard lock(m_mutex);
    if (!isRecording() || !m_timelineStart || !(presentationTime > *m_timelineStart))
        return;
    ++m_videoFrames;
    ++m_droppedVideoFrames;
    ++m_droppedByStage[size_t(stage)];
}

void MovieRecorder::finishRecording(Completion completion)
{
    std::shared_ptr<kit::AssetWriter> writer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_assetWriter)
            return;
        m_isRecording.store(false, std::memory_order_release);
        writer = std::move(m_assetWriter);
        if (m_writerState == WriterState::starting) {
            // The thread starting the writer finishes it once it has started.
            m_finishAfterStart = std::move(completion);
            return;
        }
    }
    finishWriter(writer, std::move(completion));
}

void MovieRecorder::finishWriter(const std::shared_ptr<kit::AssetWriter>& writer, Completion completion)
{
    auto url = writer->outputURL();
    int64_t frames, dropped, lostSamples = 0;
    {
        std::lock_guard lock(m_mutex);
        frames = m_videoFrames;
        dropped = m_droppedVideoFrames;
        // The input's queue holds seconds of sound, so the rest fits unless the writer is that
        // far behind; what cannot go now is lost with the recording's end, and said so.
        if (m_writerState == WriterState::started)
            appendPendingAudioLocked();
        for (auto& buffer : m_pendingAudio)
            lostSamples += m_timelineStart ? buffer->numSamples() : 0;
        m_pendingAudio.clear();
    }
    if (lostSamples > 0)
        kit::Console::print("Dropped " + std::to_string(lostSamples) + " samples of sound");
    auto status = writer->status();
    bool started = status == kit::AssetWriterStatus::writing || status == kit::AssetWriterStatus::failed;
    if (!started || frames == dropped) {
        // No frame reached the movie: there is no movie to finish, only a file to clean up.
        kit::Console::print("MovieRecorder: no video frame was recorded");
        if (started || status == kit::AssetWriterStatus::unknown)
            writer->cancelWriting();
        if (completion)
            completion(url);
        return;
    }
    writer->finishWriting([url, frames, dropped, completion = std::move(completion)] {
        if (dropped > 0)
            kit::Console::print("Dropped " + std::to_string(dropped) + " of " + std::to_string(frames) + " video frames");
        if (completion)
            completion(url);
    });
}

int64_t MovieRecorder::videoFrameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_videoFrames;
}

int64_t MovieRecorder::droppedVideoFrameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_droppedVideoFrames;
}

int64_t MovieRecorder::droppedVideoFrameCount(VideoFrameDropStage stage) const
{
    std::lock_guard lock(m_mutex);
    return m_droppedByStage[size_t(stage)];
}

bool MovieRecorder::waitUntilWritten(std::chrono::milliseconds timeout)
{
    std::shared_ptr<kit::AssetWriterInput> inputs[2];
    {
        std::lock_guard lock(m_mutex);
        inputs[0] = m_assetWriterVideoInput;
        inputs[1] = m_assetWriterAudioInput;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (auto& input : inputs)
        if (input && !input->waitUntilDrained(deadline))
            return false;
    return true;
}
