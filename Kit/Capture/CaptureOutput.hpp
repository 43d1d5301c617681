#pragma once

#include <memory>

namespace kit {

class CaptureConnection;
class DispatchQueue;
class SampleBuffer;

// What a capture session delivers buffers to. Frame routing tells outputs apart by identity and
// by kind, so the kinds are distinct classes. Thread-safe: the session delivers on the output's
// queue while the screen's code may set the delegate on another thread.
class CaptureOutput : public std::enable_shared_from_this<CaptureOutput> {
public:
    virtual ~CaptureOutput() = default;
};

// The receiver of an output's buffers, called on the queue given with it.
class CaptureDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureDataOutputSampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBuffer(CaptureOutput& output, const std::shared_ptr<SampleBuffer>& sampleBuffer, CaptureConnection* connection) = 0;
    // A video frame the output dropped because the delegate's queue was still busy.
    virtual void captureOutputDidDropSampleBuffer(CaptureOutput&, const std::shared_ptr<SampleBuffer>&, CaptureConnection*) { }
};

}
