#include "Classes/Capture/MovieRecorder.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/UUID.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"

#include <algorithm>
#include <utility>

namespace {

// Sound kept while the first frame has not come, or while the writer has no room: a minute of a
// microphone's 1024-sample buffers, about 6 MB. Older sound goes first beyond that.
constexpr size_t maximumPendingAudioBuffers = 48000 * 60 / 1024;
// Frames kept while the writer starts or catches up: a second at 30 frames a second. The encoder
// and the file take a few hundred milliseconds to open on a loaded machine; the frames beyond a
// second are dropped, and counted. They are the mixer's pooled buffers, which age out of the pool
// a second after they come back.
constexpr size_t maximumPendingVideoFrames = 30;
// How long a finish waits for the writer to take the frames still kept.
constexpr auto pendingVideoDrainTimeout = std::chrono::seconds(2);

constexpr const char* photoRecordingSuffix = ".photo.MOV";

}

MovieRecorder::MovieRecorder(kit::OutputSettings audioSettings, kit::OutputSettings videoSettings, kit::AffineTransform videoTransform, Purpose purpose)
    : m_videoTransform(videoTransform)
    , m_videoSettings(std::move(videoSettings))
    , m_audioSettings(std::move(audioSettings))
    , m_purpose(purpose)
{
}

MovieRecorder::~MovieRecorder() = default;

kit::URL MovieRecorder::makeOutputURL(Purpose purpose)
{
    auto name = kit::UUID().uuidString() + (purpose == Purpose::photo ? photoRecordingSuffix : ".MOV");
    return kit::URL::fileURL(kit::Sandbox::temporaryDirectory() / name);
}

bool MovieRecorder::isPhotoRecordingName(const std::string& fileName)
{
    return fileName.ends_with(photoRecordingSuffix);
}

void MovieRecorder::beginRecording()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_writerState != WriterState::idle)
            return; // a recorder records once
    }
    auto writer = kit::AssetWriter::create(makeOutputURL(m_purpose), kit::AssetWriter::FileType::quickTimeMovie);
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

    auto queue = kit::DispatchQueue::create("movie recorder start");
    {
        std::lock_guard lock(m_mutex);
        m_assetWriter = writer;
        m_outputURL = writer->outputURL();
        m_assetWriterAudioInput = std::move(audioInput);
        m_assetWriterVideoInput = std::move(videoInput);
        m_writerState = WriterState::starting;
        m_startQueue = queue;
        m_isRecording.store(true, std::memory_order_release);
    }
    // The recorder outlives the task: destroying it joins the queue.
    queue->async([this, writer] { startWriter(writer); });
}

// On the start queue: the encoders and the file take long to open, and neither the thread that
// began the recording nor the data output queue waits for them. The task keeps its own reference
// to the writer, which a finishRecording meanwhile takes from the recorder.
void MovieRecorder::startWriter(const std::shared_ptr<kit::AssetWriter>& writer)
{
    bool started = writer->startWriting();
    std::optional<Completion> finish;
    {
        std::lock_guard lock(m_mutex);
        // A writer that failed to start is not tried again: its frames are dropped, and counted.
        m_writerState = started ? WriterState::started : WriterState::failed;
        if (started && m_timelineStart) {
            writer->startSessionAtSourceTime(*m_timelineStart);
            m_sessionStarted = true;
            appendPendingVideoLocked();
            appendPendingAudioLocked();
        }
        if (!started) {
            for (size_t i = 0; i < m_pendingVideo.size(); ++i)
                dropFrameLocked();
            m_pendingVideo.clear();
        }
        finish = std::exchange(m_finishAfterStart, std::nullopt);
    }
    // Last: the completion may let the recorder go.
    if (finish)
        finishWriter(writer, std::move(*finish));
}

void MovieRecorder::appendVideo(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    std::lock_guard lock(m_mutex);
    if (!isRecording() || !m_assetWriter || !sampleBuffer)
        return;
    auto time = sampleBuffer->presentationTimeStamp();
    if (!m_timelineStart) {
        // The first frame only fixes where the movie's timeline starts.
        m_timelineStart = time;
        if (m_writerState == WriterState::started) {
            m_assetWriter->startSessionAtSourceTime(time);
            m_sessionStarted = true;
            appendPendingAudioLocked();
        }
        return;
    }
    // A frame at an instant the movie already has (the other camera's, as the PiP swaps) is no new
    // frame of the timeline: the writer would refuse it.
    if (!(time > *m_timelineStart) || (m_lastVideoTime && !(time > *m_lastVideoTime)))
        return;
    m_lastVideoTime = time;
    ++m_videoFrames;
    if (m_writerState == WriterState::failed) {
        dropFrameLocked();
        return;
    }
    if (m_sessionStarted)
        appendPendingVideoLocked();
    if (m_sessionStarted && m_pendingVideo.empty()) {
        appendFrameLocked(sampleBuffer);
        return;
    }
    // Behind frames that are still waiting: the movie takes them in order.
    if (m_pendingVideo.size() == maximumPendingVideoFrames)
        dropFrameLocked();
    else
        m_pendingVideo.push_back(sampleBuffer);
}

void MovieRecorder::appendFrameLocked(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    bool ready = m_assetWriterVideoInput && m_assetWriterVideoInput->isReadyForMoreMediaData();
    if (!ready || !m_assetWriterVideoInput->append(sampleBuffer))
        dropFrameLocked();
}

// In order, as long as the writer has room; the rest waits for the next buffer.
void MovieRecorder::appendPendingVideoLocked()
{
    while (!m_pendingVideo.empty() && m_assetWriterVideoInput && m_assetWriterVideoInput->isReadyForMoreMediaData()) {
        auto frame = std::move(m_pendingVideo.front());
        m_pendingVideo.pop_front();
        if (!m_assetWriterVideoInput->append(frame))
            dropFrameLocked();
    }
}

void MovieRecorder::dropFrameLocked()
{
    ++m_droppedVideoFrames;
    ++m_droppedByStage[size_t(VideoFrameDropStage::writer)];
}

void MovieRecorder::appendAudio(const std::shared_ptr<kit::SampleBuffer>& sampleBuffer)
{
    std::lock_guard lock(m_mutex);
    if (!isRecording() || !m_assetWriter || !sampleBuffer)
        return;
    if (m_pendingAudio.size() == maximumPendingAudioBuffers)
        m_pendingAudio.pop_front();
    m_pendingAudio.push_back(sampleBuffer);
    if (m_sessionStarted) {
        appendPendingVideoLocked(); // the sound comes more often than the frames
        appendPendingAudioLocked();
    }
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
            // The start queue finishes the writer once it has started.
            m_finishAfterStart = std::move(completion);
            return;
        }
    }
    finishWriter(writer, std::move(completion));
}

// Still starting, or holding what a started session has not taken yet. Sound kept before the
// first frame is not waiting for the writer: it waits for that frame.
bool MovieRecorder::hasPendingMediaLocked() const
{
    return m_writerState == WriterState::starting || (m_sessionStarted && (!m_pendingVideo.empty() || !m_pendingAudio.empty()));
}

// Gives the writer what is still kept as it makes room, until the deadline. False when time ran
// out first, or when the writer can take nothing more (it failed).
bool MovieRecorder::drainPendingMedia(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        std::shared_ptr<kit::AssetWriterInput> inputs[2];
        bool starting;
        {
            std::lock_guard lock(m_mutex);
            if (m_sessionStarted) {
                appendPendingVideoLocked();
                appendPendingAudioLocked();
            }
            if (!hasPendingMediaLocked())
                return true;
            starting = m_writerState == WriterState::starting;
            inputs[0] = m_assetWriterVideoInput;
            inputs[1] = m_assetWriterAudioInput;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // The writer's threads make room as they encode; a moment's wait, then try again.
        bool room = false;
        for (auto& input : inputs) {
            if (input)
                input->waitUntilDrained(std::min(deadline, now + std::chrono::milliseconds(5)));
            room = room || (input && input->isReadyForMoreMediaData());
        }
        if (!starting && !room)
            return false;
    }
}

void MovieRecorder::finishWriter(const std::shared_ptr<kit::AssetWriter>& writer, Completion completion)
{
    drainPendingMedia(std::chrono::steady_clock::now() + pendingVideoDrainTimeout);
    auto url = writer->outputURL();
    int64_t frames, dropped, lostSamples = 0;
    {
        std::lock_guard lock(m_mutex);
        // What the writer could not take in time is lost with the recording's end, and said so.
        for (size_t i = 0; i < m_pendingVideo.size(); ++i)
            dropFrameLocked();
        m_pendingVideo.clear();
        frames = m_videoFrames;
        dropped = m_droppedVideoFrames;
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
    std::shared_ptr<kit::AssetWriterInput> videoInput;
    {
        std::lock_guard lock(m_mutex);
        videoInput = m_assetWriterVideoInput;
    }
    // Not the recorder: it may be gone before its writer is done.
    writer->finishWriting([url, frames, dropped, videoInput, completion = std::move(completion)] {
        // Frames the writer took but left unencoded, fallen behind: final now that it is done.
        int64_t late = videoInput ? int64_t(videoInput->lateDroppedCount()) : 0;
        if (dropped + late > 0)
            kit::Console::print("Dropped " + std::to_string(dropped + late) + " of " + std::to_string(frames) + " video frames");
        if (completion)
            completion(url);
    });
}

std::optional<kit::URL> MovieRecorder::outputURL() const
{
    std::lock_guard lock(m_mutex);
    return m_outputURL;
}

int64_t MovieRecorder::videoFrameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_videoFrames;
}

int64_t MovieRecorder::droppedVideoFrameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_droppedVideoFrames + lateDroppedLocked();
}

int64_t MovieRecorder::droppedVideoFrameCount(VideoFrameDropStage stage) const
{
    std::lock_guard lock(m_mutex);
    return m_droppedByStage[size_t(stage)] + (stage == VideoFrameDropStage::writer ? lateDroppedLocked() : 0);
}

// The frames the writer took and then left unencoded, fallen behind; the input counts them.
int64_t MovieRecorder::lateDroppedLocked() const
{
    return m_assetWriterVideoInput ? int64_t(m_assetWriterVideoInput->lateDroppedCount()) : 0;
}

bool MovieRecorder::waitUntilWritten(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!drainPendingMedia(deadline))
        return false;
    std::shared_ptr<kit::AssetWriterInput> inputs[2];
    {
        std::lock_guard lock(m_mutex);
        inputs[0] = m_assetWriterVideoInput;
        inputs[1] = m_assetWriterAudioInput;
    }
    for (auto& input : inputs)
        if (input && !input->waitUntilDrained(deadline))
            return false;
    return true;
}
