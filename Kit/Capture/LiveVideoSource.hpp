#pragma once

#include "Kit/Capture/VideoSource.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kit {

// A camera that delivers when the device delivers (a webcam, the screen) instead of when the
// engine asks. It runs a thread of its own between start() and stop() and hands each frame, in a
// buffer at the size and pixel format of the last configure(), to the handler together with the
// time the device captured it on the monotonic clock (steady_clock, which is CLOCK_MONOTONIC).
// The engine maps that time onto the Kit clock, watches for silence and reopens a source that
// went quiet (see LiveCameraStream).
//
// configure() may come while the source runs (the session changed the format); the source
// applies it from its next frame. stop() returns only when the handler is no longer running and
// will not be called again. makeFrame() is never called.
class LiveVideoSource : public VideoSource {
public:
    struct Frame {
        std::shared_ptr<PixelBuffer> buffer;
        std::chrono::steady_clock::time_point captureTime;
        // Frames the device lost since the previous one (a sequence gap, a grab that came late).
        int lostBefore { 0 };
    };
    using FrameHandler = std::function<void(Frame)>;

    // What the console calls it: "screen :0", "camera HD Webcam (usb-0000:00:14.0-1)".
    virtual std::string description() const = 0;
    // Opens the device and starts delivering at about `frameRate`; false, with the reason in
    // `error`, when the device is missing, busy or unusable.
    virtual bool start(double frameRate, FrameHandler handler, std::string& error) = 0;
    virtual void stop() = 0;
    // The camera's zoom as the person sets it (1 and up), from the engine's queue while running:
    // the device's own zoom where it has one, a centre crop for the rest.
    virtual void setZoomFactor(double) { }

    std::shared_ptr<PixelBuffer> makeFrame(int64_t) final { return nullptr; }
};

}
