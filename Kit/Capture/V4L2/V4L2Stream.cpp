/*
 * Brings up memory-mapped capture on a borrowed descriptor by requesting buffers, mapping each,
 * queueing each and then turning the stream on, in that order. If any step fails, start() returns
 * null and the half-built stream is destroyed, so the destructor must cope with partial state: it
 * only turns off a stream that started, unmaps exactly the mappings that succeeded, and always
 * releases the driver's buffers. Afterwards next() polls the device together with a wake-up
 * descriptor, and dequeue() exposes a buffer's mapped bytes. Those bytes stay readable only until
 * requeue() hands that index back to the driver.
 */
#include "Kit/Capture/V4L2/V4L2Stream.hpp"

#include "Kit/Capture/V4L2/V4L2Ioctl.hpp"

#include <linux/videodev2.h>

#include <poll.h>
#include <sys/mman.h>

namespace kit {

// On failure the unique_ptr going out of scope runs the destructor, which undoes whatever map()
// and queueAll() managed. `errorNumber` is written only on failure, and only when it is not null.
std::unique_ptr<V4L2Stream> V4L2Stream::start(int descriptor, const std::filesystem::path& node, std::string& error, int* errorNumber)
{
    std::unique_ptr<V4L2Stream> stream(new V4L2Stream(descriptor, node));
    int failure = 0;
    // Short-circuit order: queueAll runs only after every buffer mapped, and `failure` keeps the
    // errno of whichever step failed.
    bool started = stream->map(error, failure) && stream->queueAll(error, failure);
    if (started) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (v4l2Ioctl(descriptor, VIDIOC_STREAMON, &type) == 0) {
            stream->m_streaming = true;
            return stream;
        }
        failure = errno;
        // ENOSPC from STREAMON is the driver refusing the mode's bandwidth, so it gets its own
        // message instead of the generic strerror text.
        error = failure == ENOSPC ? node.string() + " cannot start: its USB bus has no bandwidth left for this mode" : v4l2Failure(node, "starting the stream", failure);
    }
    if (errorNumber)
        *errorNumber = failure;
    return nullptr;
}

V4L2Stream::V4L2Stream(int descriptor, std::filesystem::path node)
    : m_descriptor(descriptor)
    , m_node(std::move(node))
{
}

V4L2Stream::~V4L2Stream()
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // m_streaming is set only after STREAMON succeeded, so a stream that failed to start is never
    // sent STREAMOFF.
    if (m_streaming)
        v4l2Ioctl(m_descriptor, VIDIOC_STREAMOFF, &type);
    for (const auto& mapping : m_mappings)
        ::munmap(mapping.address, mapping.length);
    // Frees the driver's buffers, so the next start may choose another format.
    v4l2_requestbuffers request {};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    request.count = 0;
    v4l2Ioctl(m_descriptor, VIDIOC_REQBUFS, &request);
}

bool V4L2Stream::map(std::string& error, int& errorNumber)
{
    v4l2_requestbuffers request {};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    request.count = bufferCount;
    // The driver may grant fewer buffers than bufferCount. When it grants none, the call can still
    // succeed and leave errno meaningless, so ENOMEM is reported for that case.
    if (v4l2Ioctl(m_descriptor, VIDIOC_REQBUFS, &request) < 0 || request.count == 0) {
        errorNumber = request.count == 0 ? ENOMEM : errno;
        error = v4l2Failure(m_node, "requesting buffers", errorNumber);
        return false;
    }
    // Loops over the count the driver granted, not bufferCount.
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (v4l2Ioctl(m_descriptor, VIDIOC_QUERYBUF, &buffer) < 0) {
            errorNumber = errno;
            error = v4l2Failure(m_node, "querying a buffer", errorNumber);
            return false;
        }
        void* address = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_descriptor, buffer.m.offset);
        if (address == MAP_FAILED) {
            errorNumber = errno;
            error = v4l2Failure(m_node, "mapping a buffer", errorNumber);
            return false;
        }
        // Recorded only after mmap succeeded, so the destructor never unmaps MAP_FAILED.
        m_mappings.push_back({ address, buffer.length });
    }
    return true;
}

bool V4L2Stream::queueAll(std::string& error, int& errorNumber)
{
    for (uint32_t index = 0; index < m_mappings.size(); ++index) {
        // requeue() leaves errno from the failed QBUF untouched, which is why it can be read here.
        if (!requeue(index)) {
            errorNumber = errno;
            error = v4l2Failure(m_node, "queueing a buffer", errorNumber);
            return false;
        }
    }
    return true;
}

bool V4L2Stream::requeue(uint32_t index)
{
    v4l2_buffer buffer {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return v4l2Ioctl(m_descriptor, VIDIOC_QBUF, &buffer) == 0;
}

V4L2Stream::Wait V4L2Stream::next(int wakeDescriptor, std::chrono::milliseconds timeout, Buffer& buffer, std::string& error)
{
    pollfd descriptors[2] = { { m_descriptor, POLLIN, 0 }, { wakeDescriptor, POLLIN, 0 } };
    int ready = ::poll(descriptors, 2, int(timeout.count()));
    // A signal interrupting poll is reported as a timeout, so the caller simply waits again.
    if (ready < 0 && errno == EINTR)
        return Wait::timedOut;
    if (ready < 0) {
        error = v4l2Failure(m_node, "waiting for a frame", errno);
        return Wait::failed;
    }
    // The wake-up descriptor is checked first: any event on it wins even when a frame is also
    // ready.
    if (descriptors[1].revents)
        return Wait::woken;
    if (ready == 0)
        return Wait::timedOut;
    // The device signalled something other than readable, such as POLLERR or POLLHUP, and that
    // ends the stream as an unplugged camera.
    if (descriptors[0].revents & POLLIN)
        return dequeue(buffer, error);
    error = m_node.string() + " is gone: the camera was unplugged";
    return Wait::failed;
}

V4L2Stream::Wait V4L2Stream::dequeue(Buffer& buffer, std::string& error)
{
    v4l2_buffer dequeued {};
    dequeued.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    dequeued.memory = V4L2_MEMORY_MMAP;
    if (v4l2Ioctl(m_descriptor, VIDIOC_DQBUF, &dequeued) < 0) {
        // EAGAIN: woken without a frame; EIO: a frame lost to a transfer error. Both wait again.
        if (errno == EAGAIN || errno == EIO)
            return Wait::timedOut;
        error = v4l2Failure(m_node, "dequeueing a frame", errno);
        return Wait::failed;
    }
    // Guards the m_mappings lookup against an index the driver should not return.
    if (dequeued.index >= m_mappings.size()) {
        error = m_node.string() + " handed back a buffer it was never given";
        return Wait::failed;
    }
    const auto& mapping = m_mappings[dequeued.index];
    buffer.index = dequeued.index;
    // bytesused is clamped to the mapping's length so the span never reaches past the mapped
    // memory.
    buffer.bytes = { static_cast<const uint8_t*>(mapping.address), std::min<size_t>(dequeued.bytesused, mapping.length) };
    buffer.sequence = dequeued.sequence;
    buffer.damaged = dequeued.flags & V4L2_BUF_FLAG_ERROR;
    // Buffer may be reused between calls, so a previous frame's timestamp must not survive into
    // this one.
    buffer.monotonicTimestamp.reset();
    // Only a monotonic timestamp is kept. For example, tv_sec 12 and tv_usec 500000 become
    // 12,500,000 µs.
    if ((dequeued.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC)
        buffer.monotonicTimestamp = std::chrono::seconds(dequeued.timestamp.tv_sec) + std::chrono::microseconds(dequeued.timestamp.tv_usec);
    return Wait::frame;
}

}
