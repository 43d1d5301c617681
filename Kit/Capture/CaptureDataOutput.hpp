#pragma once

#include "Kit/Capture/CaptureOutput.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace kit {

// The delivery half shared by the video and the audio data output: a delegate held weakly and
// the serial queue it is called on. deliver() hops onto that queue; a buffer that arrives with no
// delegate, or once the delegate is gone, is dropped, as on the platform.
class CaptureDataOutput : public CaptureOutput {
public:
    void setSampleBufferDelegate(std::weak_ptr<CaptureDataOutputSampleBufferDelegate> delegate, std::shared_ptr<DispatchQueue> queue);
    std::shared_ptr<CaptureDataOutputSampleBufferDelegate> sampleBufferDelegate() const;
    std::shared_ptr<DispatchQueue> sampleBufferCallbackQueue() const;

    // Called by the capture session for every buffer of this output's connection. With
    // `discardWhileBusy`, a buffer that arrives while the delegate still has one to handle is
    // dropped and the delegate told so.
    void deliver(std::shared_ptr<SampleBuffer> sampleBuffer, std::shared_ptr<CaptureConnection> connection, bool discardWhileBusy = false);

    // Tells the delegate, on its queue, about a frame that never came to be delivered (the camera
    // was out of buffers, or fell behind and skipped it).
    void deliverDrop(std::shared_ptr<SampleBuffer> sampleBuffer, std::shared_ptr<CaptureConnection> connection);

private:
    std::pair<std::weak_ptr<CaptureDataOutputSampleBufferDelegate>, std::shared_ptr<DispatchQueue>> receiver() const;

    mutable std::mutex m_mutex;
    std::weak_ptr<CaptureDataOutputSampleBufferDelegate> m_delegate; // guarded by m_mutex; set by the screen, read by the session
    std::shared_ptr<DispatchQueue> m_queue;                          // guarded by m_mutex
    std::shared_ptr<std::atomic<int>> m_inFlight { std::make_shared<std::atomic<int>>(0) }; // buffers handed to the queue, not yet handled
};

}
