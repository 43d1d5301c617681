/*
 * Implements the writer's public calls, with one mutex guarding the status, the session start and
 * the inputs. startWriting moves the status from unknown to writing; it opens the encoders and the
 * file outside the lock, while m_starting is set. Each append checks the status and the session
 * start, turns the buffer's time into time since the session start, and takes a place in the
 * input's queue. It then posts the encoding: video to the "video encoder" queue, audio to the
 * "movie writer" queue. finishWriting flushes video on the video queue before posting the file's
 * finish to the writer queue; cancelWriting marks the writer cancelled and removes the file on the
 * writer queue.
 */
#include "Kit/Writer/AssetWriter.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/SampleBuffer.hpp"
#include "Kit/Writer/AssetWriterInput.hpp"
#include "Kit/Writer/AudioEncoder.hpp"
#include "Kit/Writer/FFmpegLog.hpp"
#include "Kit/Writer/FragmentedMovieFile.hpp"
#include "Kit/Writer/VideoEncoder.hpp"

#include <filesystem>

namespace kit {

const char* assetWriterStatusName(AssetWriterStatus status)
{
    switch (status) {
    case AssetWriterStatus::unknown:
        return "unknown";
    case AssetWriterStatus::writing:
        return "writing";
    case AssetWriterStatus::completed:
        return "completed";
    case AssetWriterStatus::failed:
        return "failed";
    case AssetWriterStatus::cancelled:
        return "cancelled";
    }
    // Reached only for a value outside the five enumerators, since the switch returns for each of
    // them.
    return "unknown";
}

// The writer must be owned by a shared_ptr, because add and every posted task call
// shared_from_this.
std::shared_ptr<AssetWriter> AssetWriter::create(const URL& outputURL, FileType fileType)
{
    // FFmpeg's own lines would flood the console; every failure reaches the writer's error text.
    FFmpegLog::install();
    if (!outputURL.isFileURL()) {
        Console::print("AssetWriter: the output URL must be a file URL: " + outputURL.absoluteString());
        return nullptr;
    }
    // Plain new rather than make_shared, because the constructor is private.
    return std::shared_ptr<AssetWriter>(new AssetWriter(outputURL, fileType));
}

AssetWriter::AssetWriter(URL outputURL, FileType fileType)
    : m_outputURL(std::move(outputURL))
    , m_fileType(fileType)
    , m_writerQueue(DispatchQueue::create("movie writer"))
    , m_videoQueue(DispatchQueue::create("video encoder"))
{
}

AssetWriter::~AssetWriter() = default;

AssetWriterStatus AssetWriter::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::optional<std::string> AssetWriter::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::vector<std::shared_ptr<AssetWriterInput>> AssetWriter::inputs() const
{
    std::lock_guard lock(m_mutex);
    return m_inputs;
}

// An input counts as attached while any writer that added it is still alive. The video or audio
// slot being taken is what limits a writer to one input of each kind.
bool AssetWriter::canAdd(const std::shared_ptr<AssetWriterInput>& input) const
{
    if (!input || input->isAttached())
        return false;
    std::lock_guard lock(m_mutex);
    if (m_status != AssetWriterStatus::unknown || m_starting)
        return false;
    return input->mediaType() == MediaType::video ? !m_videoInput : !m_audioInput;
}

void AssetWriter::add(const std::shared_ptr<AssetWriterInput>& input)
{
    if (!canAdd(input)) {
        Console::print("AssetWriter: cannot add this input (one video and one audio input, before writing starts)");
        return;
    }
    // m_inputs keeps each input alive for the writer's whole life; the raw slot pointers and the
    // tasks' plain input pointers rely on that.
    input->attach(shared_from_this());
    std::lock_guard lock(m_mutex);
    m_inputs.push_back(input);
    (input->mediaType() == MediaType::video ? m_videoInput : m_audioInput) = input.get();
}

bool AssetWriter::startWriting()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status != AssetWriterStatus::unknown || m_starting) {
            Console::print(std::string("AssetWriter: startWriting when the status is ") + assetWriterStatusName(m_status) + (m_starting ? " (already starting)" : ""));
            return false;
        }
        // Inputs can no longer be added, and a second startWriting is refused, while the
        // encoders and the file are made outside the lock.
        m_starting = true;
    }
    std::string error;
    if (!openEncodersAndFile(error)) {
        std::lock_guard lock(m_mutex);
        m_starting = false;
        m_status = AssetWriterStatus::failed;
        m_error = error;
        Console::print("AssetWriter failed: " + error);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_starting = false;
    // cancelWriting ran during the start; it saw m_starting and left the file to be removed here.
    // The status stays cancelled and error() stays empty.
    if (m_status == AssetWriterStatus::cancelled) {
        // Cancelled while starting: the file made meanwhile goes too.
        m_writerQueue->async([self = shared_from_this()] { self->discardFile(); });
        return false;
    }
    m_status = AssetWriterStatus::writing;
    return true;
}

// Fills error from the settings parsers, the encoder factories or the file, and returns false at
// the first failure. Encoders already made stay in their members.
bool AssetWriter::openEncodersAndFile(std::string& error)
{
    // No writer thread has work yet, and the inputs are frozen first: what is read here stays.
    AssetWriterInput* videoInput;
    AssetWriterInput* audioInput;
    {
        std::lock_guard lock(m_mutex);
        videoInput = m_videoInput;
        audioInput = m_audioInput;
    }
    if (!videoInput && !audioInput) {
        error = "the writer has no inputs";
        return false;
    }
    FragmentedMovieFile::Tracks tracks;
    if (videoInput) {
        // After freeze, the input refuses changes to its real-time flag and its transform, so the
        // values read next stay valid.
        videoInput->freeze();
        auto settings = VideoEncoderSettings::parse(videoInput->outputSettings(), error);
        if (!settings || !(m_videoEncoder = VideoEncoder::create(*settings, videoInput->expectsMediaDataInRealTime(), error)))
            return false;
        tracks.video = &m_videoEncoder->context();
        tracks.videoTransform = videoInput->transform();
    }
    if (audioInput) {
        audioInput->freeze();
        auto settings = AudioEncoderSettings::parse(audioInput->outputSettings(), error);
        if (!settings || !(m_audioEncoder = AudioEncoder::create(*settings, error)))
            return false;
        tracks.audio = &m_audioEncoder->context();
        m_audioTimeBase = m_audioEncoder->timeBase();
        // The audio encoder's priming samples become an offset in seconds. For example, 1024
        // priming samples at 48000 Hz give the rational 1024/48000, about 21 ms.
        tracks.timelineOffset = { m_audioEncoder->primingSamples(), settings->sampleRate };
        std::lock_guard lock(m_mutex);
        m_audioSampleRate = settings->sampleRate;
        m_audioChannelCount = settings->channelCount;
    }
    std::error_code ignored;
    // An existing file is refused, so that a cancel never removes a file this writer did not make.
    if (std::filesystem::exists(m_outputURL.path(), ignored)) {
        error = "a file already exists at " + m_outputURL.path();
        return false;
    }
    m_file = FragmentedMovieFile::create(m_outputURL.path(), tracks, error);
    // m_madeFile is also true when creation failed but left something at the path. The path was
    // empty just before, so whatever is there now is this writer's to remove.
    m_madeFile = m_file || std::filesystem::exists(m_outputURL.path(), ignored);
    return m_file != nullptr;
}

void AssetWriter::startSessionAtSourceTime(MediaTime startTime)
{
    std::lock_guard lock(m_mutex);
    // A second session start is ignored, as is one with a non-numeric time.
    if (m_status != AssetWriterStatus::writing || m_sessionStart || !startTime.isNumeric()) {
        Console::print("AssetWriter: startSessionAtSourceTime needs a numeric time, once, after startWriting");
        return;
    }
    m_sessionStart = startTime;
}

bool AssetWriter::isAcceptingMediaData() const
{
    std::lock_guard lock(m_mutex);
    return m_status == AssetWriterStatus::writing && m_sessionStart && !m_finishing;
}

bool AssetWriter::isWriting() const
{
    std::lock_guard lock(m_mutex);
    return m_status == AssetWriterStatus::writing;
}

// Only the first failure is kept. A writer that has already failed, completed or been cancelled
// keeps its status and error.
void AssetWriter::fail(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    if (m_status != AssetWriterStatus::writing)
        return;
    m_status = AssetWriterStatus::failed;
    m_error = reason;
    Console::print("AssetWriter failed: " + reason);
}

bool AssetWriter::append(AssetWriterInput& input, const std::shared_ptr<SampleBuffer>& sampleBuffer)
{
    MediaTime start;
    {
        std::lock_guard lock(m_mutex);
        // Appending too early is a caller error and gets a console line. Appending after a
        // failure, a cancel or finishWriting is refused silently.
        if (m_status == AssetWriterStatus::unknown || (m_status == AssetWriterStatus::writing && !m_sessionStart)) {
            Console::print("AssetWriter: append before startWriting and startSessionAtSourceTime");
            return false;
        }
        if (m_status != AssetWriterStatus::writing || m_finishing)
            return false;
        start = *m_sessionStart;
    }
    MediaTime time = sampleBuffer->presentationTimeStamp();
    if (!time.isNumeric()) {
        Console::print("AssetWriter: a buffer without a numeric presentation time");
        return false;
    }
    if (input.mediaType() == MediaType::video) {
        if (!sampleBuffer->imageBuffer()) {
            Console::print("AssetWriter: a video input takes buffers with a pixel buffer");
            return false;
        }
        return appendVideo(input, sampleBuffer->imageBuffer(), time - start);
    }
    if (sampleBuffer->audioSamples().empty()) {
        Console::print("AssetWriter: an audio input takes buffers with PCM audio");
        return false;
    }
    return appendAudio(input, sampleBuffer, time - start);
}

bool AssetWriter::appendVideo(AssetWriterInput& input, const std::shared_ptr<PixelBuffer>& pixelBuffer, MediaTime relativeTime)
{
    // Frames before the session start are not part of the movie.
    if (relativeTime < MediaTime::zero())
        return true;
    // The time since the session start is expressed in ticks of the video time base's denominator;
    // for example, 0.5 s becomes den/2 ticks.
    int64_t time = relativeTime.convertScale(VideoEncoder::timeBase.den).value;
    // The place taken here is given back by release in the posted task, whether the frame was
    // encoded or dropped. The input's count therefore covers frames still in flight.
    if (!input.reserve(time))
        return false;
    noteCaptured(relativeTime);
    // The writer holds its inputs for its whole life, so the task may keep a plain pointer.
    m_videoQueue->async([self = shared_from_this(), input = &input, pixelBuffer, time] {
        if (input->isTooLateToEncode(time))
            input->dropLate();
        else
            self->encodeVideo(*pixelBuffer, time);
        input->release();
    });
    return true;
}

void AssetWriter::noteCaptured(MediaTime relativeTime)
{
    int64_t micros = relativeTime.convertScale(1'000'000).value;
    int64_t newest = m_newestCaptureMicros.load(std::memory_order_relaxed);
    // This is a lock-free maximum. On failure compare_exchange_weak reloads newest, and the loop
    // ends once the stored value is at least micros. For example, with 400000 stored, an append at
    // 350000 changes nothing.
    while (micros > newest && !m_newestCaptureMicros.compare_exchange_weak(newest, micros, std::memory_order_relaxed)) { }
}

bool AssetWriter::appendAudio(AssetWriterInput& input, const std::shared_ptr<SampleBuffer>& sampleBuffer, MediaTime relativeTime)
{
    auto format = sampleBuffer->formatDescription();
    int sampleRate, channelCount;
    {
        std::lock_guard lock(m_mutex);
        sampleRate = m_audioSampleRate;
        channelCount = m_audioChannelCount;
    }
    // A format that differs from the settings fails the whole writer, not only this buffer.
    if (format->sampleRate() != sampleRate || format->channelCount() != channelCount) {
        fail("audio at " + std::to_string(format->sampleRate()) + " Hz with " + std::to_string(format->channelCount())
            + " channels does not match the input's settings (" + std::to_string(sampleRate) + " Hz, " + std::to_string(channelCount) + " channels)");
        return false;
    }
    int64_t position = relativeTime.convertScale(sampleRate).value;
    // Only a buffer lying wholly before the session start is skipped. At position -500, 1024
    // samples give 524 > 0, so the buffer is encoded; at -1024 it is not.
    if (position + sampleBuffer->numSamples() <= 0)
        return true;
    if (!input.reserve(position))
        return false;
    noteCaptured(relativeTime);
    // Audio is encoded on the writer queue itself, so its packets reach the file without another
    // hop.
    m_writerQueue->async([self = shared_from_this(), input = &input, sampleBuffer, position] {
        self->encodeAudio(*sampleBuffer, position);
        input->release();
    });
    return true;
}

void AssetWriter::finishWriting(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        // Finishing a failed writer is allowed so that its completion still runs. m_finishing
        // stops further appends and refuses a second finish.
        bool finishable = m_status == AssetWriterStatus::writing || m_status == AssetWriterStatus::failed;
        if (!finishable || m_finishing) {
            Console::print(std::string("AssetWriter: finishWriting when the status is ") + assetWriterStatusName(m_status) + (m_finishing && m_status == AssetWriterStatus::writing ? " (already finishing)" : ""));
            return;
        }
        m_finishing = true;
    }
    auto self = shared_from_this();
    auto finish = [self, completion = std::move(completion)] {
        self->finishFile();
        if (completion)
            completion();
    };
    // The video thread drains its encoder first, and posts the finish behind its last packets.
    m_videoQueue->async([self, finish] {
        self->flushVideo();
        self->m_writerQueue->async(finish);
    });
}

void AssetWriter::cancelWriting()
{
    {
        std::lock_guard lock(m_mutex);
        // Cancelling before startWriting is allowed, with no file to remove. Cancelling during
        // finishWriting, or after completion, is refused.
        bool cancellable = m_status == AssetWriterStatus::unknown || m_status == AssetWriterStatus::writing || m_status == AssetWriterStatus::failed;
        if (!cancellable || m_finishing) {
            Console::print(std::string("AssetWriter: cancelWriting when the status is ") + assetWriterStatusName(m_status) + (m_finishing && m_status == AssetWriterStatus::writing ? " (finishing)" : ""));
            return;
        }
        m_status = AssetWriterStatus::cancelled;
        // Clearing the error keeps error() empty for a cancelled writer, even one that had failed
        // first.
        m_error.reset();
        // startWriting, still making the file on another thread, discards it when it ends.
        if (m_starting)
            return;
    }
    // Tasks already queued see the status and do nothing; the file goes on the thread that owns it.
    m_writerQueue->sync([this] { discardFile(); });
}

}
