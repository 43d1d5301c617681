#pragma once

#include "Kit/Media/FormatDescription.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class CaptureConnection;
class CaptureMultiCamSession;
class DispatchQueue;
class SampleBuffer;

// What a capture session delivers buffers to. Frame routing tells outputs apart by identity and
// by kind, so the kinds are distinct classes. Thread-safe: the session delivers on the output's
// queue while the screen's code may set the delegate on another thread.
class CaptureOutput : public std::enable_shared_from_this<CaptureOutput> {
public:
    virtual ~CaptureOutput() = default;

    virtual MediaType mediaType() const = 0;

    std::vector<std::shared_ptr<CaptureConnection>> connections() const;
    // The first connection carrying that media type; nothing when unconnected.
    std::shared_ptr<CaptureConnection> connectionWithMediaType(MediaType mediaType) const;
    std::shared_ptr<CaptureMultiCamSession> session() const;

    // For the session.
    void setSession(std::weak_ptr<CaptureMultiCamSession> session);
    void addConnection(std::shared_ptr<CaptureConnection> connection);

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<CaptureMultiCamSession> m_session;                 // guarded by m_mutex
    std::vector<std::shared_ptr<CaptureConnection>> m_connections; // guarded by m_mutex
};

// The receiver of an output's buffers, called on the queue given with it.
class CaptureDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureDataOutputSampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBuffer(CaptureOutput& output, const std::shared_ptr<SampleBuffer>& sampleBuffer, CaptureConnection* connection) = 0;
    // A video frame the output dropped: the delegate's queue was still busy, or the camera had no
    // buffer for it or skipped it. The buffer carries the frame's timing and no picture when
    // the frame was never made.
    virtual void captureOutputDidDropSampleBuffer(CaptureOutput&, const std::shared_ptr<SampleBuffer>&, CaptureConnection*) { }
};

}
