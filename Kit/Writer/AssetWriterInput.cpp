#include "Kit/Writer/AssetWriterInput.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Writer/AssetWriter.hpp"
#include "Kit/Writer/VideoEncoder.hpp"

namespace kit {

namespace {

constexpr size_t realTimeVideoCapacity = 3;
// The encoder's first frames cost many times a normal one (its start-up, fresh memory faulted in),
// so until a second of them is encoded a real-time video input takes a longer burst; but no longer
// than the movie's first second, so that a starved encoder never keeps a long queue.
constexpr size_t realTimeVideoWarmUpCapacity = 12;
constexpr size_t warmUpFrames = 30;
constexpr int64_t warmUpTime = VideoEncoder::timeBase.den; // a second on the video's time scale
constexpr size_t videoCapacity = 8;
// Sound is cheap to hold and must not be lost when the video encoder has the machine to itself
// for a while (a busy machine, the encoder's start): a real-time audio input waits for several
// seconds of a microphone's buffers, 2 KB each.
constexpr size_t realTimeAudioCapacity = 256;
constexpr size_t audioCapacity = 32;

}

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(MediaType mediaType, OutputSettings outputSettings)
{
    return std::shared_ptr<AssetWriterInput>(new AssetWriterInput(mediaType, std::move(outputSettings)));
}

AssetWriterInput::AssetWriterInput(MediaType mediaType, OutputSettings outputSettings)
    : m_mediaType(mediaType)
    , m_outputSettings(std::move(outputSettings))
{
}

bool AssetWriterInput::expectsMediaDataInRealTime() const
{
    std::lock_guard lock(m_mutex);
    return m_realTime;
}

void AssetWriterInput::setExpectsMediaDataInRealTime(bool realTime)
{
    std::lock_guard lock(m_mutex);
    if (m_frozen) {
        Console::print("AssetWriterInput: expectsMediaDataInRealTime cannot change after writing has started");
        return;
    }
    m_realTime = realTime;
}

AffineTransform AssetWriterInput::transform() const
{
    std::lock_guard lock(m_mutex);
    return m_transform;
}

void AssetWriterInput::setTransform(const AffineTransform& transform)
{
    std::lock_guard lock(m_mutex);
    if (m_frozen) {
        Console::print("AssetWriterInput: the transform cannot change after writing has started");
        return;
    }
    m_transform = transform;
}

size_t AssetWriterInput::queueCapacity() const
{
    std::lock_guard lock(m_mutex);
    return capacityLocked();
}

size_t AssetWriterInput::capacityLocked() const
{
    if (m_mediaType == MediaType::video && m_realTime)
        return isWarmingUpLocked() ? realTimeVideoWarmUpCapacity : realTimeVideoCapacity;
    if (m_mediaType == MediaType::video)
        return videoCapacity;
    return m_realTime ? realTimeAudioCapacity : audioCapacity;
}

bool AssetWriterInput::isReadyForMoreMediaData() const
{
    std::shared_ptr<AssetWriter> writer;
    {
        std::lock_guard lock(m_mutex);
        writer = m_writer.lock();
    }
    return writer && writer->isAcceptingMediaData() && hasRoom();
}

bool AssetWriterInput::append(const std::shared_ptr<SampleBuffer>& sampleBuffer)
{
    std::shared_ptr<AssetWriter> writer;
    {
        std::lock_guard lock(m_mutex);
        writer = m_writer.lock();
    }
    if (!writer) {
        Console::print("AssetWriterInput: append to an input that no writer has");
        return false;
    }
    if (!sampleBuffer)
        return false;
    return writer->append(*this, sampleBuffer);
}

void AssetWriterInput::markAsFinished()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

void AssetWriterInput::attach(const std::shared_ptr<AssetWriter>& writer)
{
    std::lock_guard lock(m_mutex);
    m_writer = writer;
}

bool AssetWriterInput::isAttached() const
{
    std::lock_guard lock(m_mutex);
    return !m_writer.expired();
}

void AssetWriterInput::freeze()
{
    std::lock_guard lock(m_mutex);
    m_frozen = true;
}

bool AssetWriterInput::reserve(int64_t time)
{
    std::lock_guard lock(m_mutex);
    if (m_finished || m_queued >= capacityLocked())
        return false;
    if (m_hasLastTime && time <= m_lastTime) {
        Console::print("AssetWriterInput: a buffer's time must follow the previous buffer's");
        return false;
    }
    // Taken into the warm-up's longer queue, the frame is encoded even if the warm-up ends
    // before the encoder reaches it: judged later, the frames that burst filled the queue
    // with would be dropped after they were accepted.
    if (isWarmingUpLocked())
        m_warmUpTakenThrough = time;
    m_lastTime = time;
    m_hasLastTime = true;
    ++m_queued;
    return true;
}

// A real-time recording keeps what waits for the encoder short, so that a process killed at any
// moment loses little of it: a frame that has fallen too far behind the newest one appended is
// not encoded. The warm-up is spared (the encoder's first frames cost many times a later one, and
// a recording must be whole from its start): every frame its longer queue took is encoded.
bool AssetWriterInput::isTooLateToEncode(int64_t time) const
{
    constexpr int64_t maximumLag = VideoEncoder::timeBase.den * 3 / 20; // 0.15 s
    std::lock_guard lock(m_mutex);
    bool takenInWarmUp = m_warmUpTakenThrough && time <= *m_warmUpTakenThrough;
    return m_realTime && m_mediaType == MediaType::video && !takenInWarmUp && !isWarmingUpLocked() && m_lastTime - time > maximumLag;
}

bool AssetWriterInput::isWarmingUpLocked() const
{
    return m_encoded < warmUpFrames && (!m_hasLastTime || m_lastTime < warmUpTime);
}

void AssetWriterInput::dropLate()
{
    std::lock_guard lock(m_mutex);
    ++m_lateDropped;
}

size_t AssetWriterInput::lateDroppedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_lateDropped;
}

void AssetWriterInput::release()
{
    std::lock_guard lock(m_mutex);
    ++m_encoded;
    if (--m_queued == 0)
        m_drained.notify_all();
}

bool AssetWriterInput::waitUntilDrained(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    return m_drained.wait_until(lock, deadline, [this] { return m_queued == 0; });
}

bool AssetWriterInput::hasRoom() const
{
    std::lock_guard lock(m_mutex);
    return !m_finished && m_queued < capacityLocked();
}

}
