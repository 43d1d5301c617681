#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Media/FormatDescription.hpp"
#include "Kit/Media/MediaTime.hpp"
#include "Kit/Writer/OutputSettings.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace kit {

class AssetWriter;
class SampleBuffer;

// One track's way into an asset writer: video frames (BGRA pixel buffers) or PCM audio, encoded
// as its output settings say. Appends never block: each takes a place in the input's short
// queue, and the writer's threads convert and encode behind it. While the queue is full the
// input is not ready for more media data, and an append is refused (a real-time caller drops
// the buffer).
//
// Thread contract: the settings, the real-time flag and the transform are set on one thread
// before the writer starts; append, isReadyForMoreMediaData and markAsFinished are thread-safe.
class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
public:
    // Settings are checked when the writer starts writing, which fails if it cannot honour them.
    static std::shared_ptr<AssetWriterInput> create(MediaType mediaType, OutputSettings outputSettings);

    MediaType mediaType() const { return m_mediaType; }
    const OutputSettings& outputSettings() const { return m_outputSettings; }

    bool expectsMediaDataInRealTime() const;
    void setExpectsMediaDataInRealTime(bool realTime);
    // Written as the video track's display matrix; players turn the frames by it.
    AffineTransform transform() const;
    void setTransform(const AffineTransform& transform);

    // Buffers that may wait for the writer's threads: a real-time video input keeps latency
    // (and memory) to a few frames, after a longer burst while its first second is encoded (and
    // the movie's first second lasts).
    size_t queueCapacity() const;

    bool isReadyForMoreMediaData() const;
    // False when the buffer is not taken: the input is not ready, finished or not writing, the
    // buffer is of the wrong kind, or its time does not follow the previous one.
    bool append(const std::shared_ptr<SampleBuffer>& sampleBuffer);
    // No more buffers will come; further appends are refused.
    void markAsFinished();
    // Frames a real-time video input took and then left unencoded, fallen too far behind the
    // newest (see AssetWriter); final once the writer has finished.
    size_t lateDroppedCount() const;

    // For tests and benchmarks that append faster than a camera would: waits (in real time) until
    // no appended buffer is still waiting for the writer's threads. False when the deadline passed.
    bool waitUntilDrained(std::chrono::steady_clock::time_point deadline) const;

private:
    friend class AssetWriter;

    AssetWriterInput(MediaType mediaType, OutputSettings outputSettings);

    // For the writer.
    void attach(const std::shared_ptr<AssetWriter>& writer);
    bool isAttached() const;
    void freeze();
    // Takes a queue place for a buffer at `time` (the movie's time scale): false when the queue
    // is full, the input finished, or `time` does not follow the previous buffer's.
    bool reserve(int64_t time);
    void release();
    // Whether a frame at `time` has fallen too far behind the newest one appended to be worth
    // encoding; counted by dropLate when it is left out.
    bool isTooLateToEncode(int64_t time) const;
    void dropLate();
    // A video input's first frames, which the encoder's start makes slow (see queueCapacity).
    bool isWarmingUpLocked() const;
    bool hasRoom() const;
    size_t capacityLocked() const; // with m_mutex held

    const MediaType m_mediaType;
    const OutputSettings m_outputSettings;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex: set on the configuring thread, read by the writer at startWriting.
    bool m_realTime { false };
    AffineTransform m_transform;
    bool m_frozen { false };
    // Guarded by m_mutex: set once by AssetWriter::add; read by every append.
    std::weak_ptr<AssetWriter> m_writer;
    // Guarded by m_mutex: appends (any thread) add, the writer's threads take away when a
    // buffer has been encoded.
    size_t m_queued { 0 };
    size_t m_encoded { 0 }; // buffers the writer's threads have taken away
    size_t m_lateDropped { 0 }; // of those, frames left unencoded
    mutable std::condition_variable m_drained; // signalled with m_mutex when m_queued reaches 0
    bool m_finished { false };
    int64_t m_lastTime { 0 };
    bool m_hasLastTime { false };
    std::optional<int64_t> m_warmUpTakenThrough; // the newest time taken while warming up (by appends)
};

}
