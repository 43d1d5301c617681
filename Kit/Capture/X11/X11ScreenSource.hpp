#pragma once

#include "Kit/Capture/LiveDevice.hpp"
#include "Kit/Capture/CaptureDevicePosition.hpp"
#include "Kit/Capture/FrameOrienter.hpp"
#include "Kit/Capture/LiveVideoSource.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace kit {

class FrameTicker;
class PixelBufferPool;
class X11ScreenGrabber;

// An X display's screen as a camera: a thread of its own reads the root window at the frame rate
// start() asks for (X11ScreenGrabber, shared memory) and puts it into a BGRA frame of the
// configured size in one pass (LetterboxScaler): the whole screen, or its centre under digital
// zoom, as large as fits with its proportions kept and black bars where the shapes differ. Each
// frame's capture time is the middle of its grab.
//
// The picture is the landscape sensor's: the phone held in landscape films the screen upright.
//
// A tick the thread could not keep (a slow grab, a busy machine) or a frame with no free buffer
// (the consumer holds all of them) is lost and counted in the next frame's lostBefore. A display
// that goes away ends delivery with one console line; start() then fails until it is back.
//
// Thread contract: configure, start and stop on the owner's thread (the capture engine's);
// setZoomFactor and zoomFactor on any thread; the handler runs on the grab thread "screen grab".
class X11ScreenSource final : public LiveVideoSource {
public:
    // Buffers the source owns: a consumer holding them all makes it lose frames.
    static constexpr int bufferCount = 4;
    // What probe() offers: a rate any screen keeps without effort.
    static constexpr double probedFrameRate = 30;

    // `displayName` as X writes it (":0", ":1.0"); empty for the one in DISPLAY. `position` is
    // the camera it stands in for, which decides how the sensor sees the screen turned.
    explicit X11ScreenSource(std::string displayName = {}, CaptureDevicePosition position = CaptureDevicePosition::back);
    ~X11ScreenSource() override;
    X11ScreenSource(const X11ScreenSource&) = delete;
    X11ScreenSource& operator=(const X11ScreenSource&) = delete;

    // The screen as a device ("screen", "screen :0 (1920 × 1080)"); nothing, with the reason in
    // `error`, when the display is missing or cannot be read. `displayName` as for the constructor.
    static std::optional<LiveDevice> probe(const std::string& displayName, std::string& error);

    // "screen :0".
    std::string description() const override;
    bool configure(int width, int height, FourCharCode pixelFormat) override;
    // Fails when not configured, already running, or the display is missing or unsuitable.
    bool start(double frameRate, FrameHandler handler, std::string& error) override;
    // A programming error from the handler (the grab thread cannot wait for itself).
    void stop() override;

    // Digital zoom: the centre 1 / zoomFactor of the screen fills the picture (1 to
    // ScreenFrameLayout::maximumZoomFactor; values outside are held to it). From the next grab.
    void setZoomFactor(double zoomFactor) override;
    double zoomFactor() const;

private:
    struct Format {
        std::shared_ptr<PixelBufferPool> pool;
        int width { 0 };
        int height { 0 };
    };

    Format currentFormat() const;
    void run(std::stop_token stopToken, std::unique_ptr<X11ScreenGrabber> grabber, double frameRate, FrameHandler handler);
    bool waitForTick(std::stop_token stopToken, FrameTicker& ticker, int& lost);
    std::shared_ptr<PixelBuffer> turnedForSensor(std::shared_ptr<PixelBuffer> screenPicture);

    const std::string m_displayName;
    const CaptureDevicePosition m_position;
    FrameOrienter m_orienter; // the grab thread's

    mutable std::mutex m_formatMutex;
    Format m_format; // guarded by m_formatMutex; written by configure, read by the grab thread each frame

    // Written by setZoomFactor on any thread, read by the grab thread before each grab; a lone
    // value with nothing to keep in step, so an atomic is enough.
    std::atomic<double> m_zoomFactor { 1 };

    // Set by the grab thread as it returns (the display went away), read by start() on the owner's
    // thread to tell a thread that ended from one still running.
    std::atomic<bool> m_delivering { false };
    // The grab thread; started, stopped and joined on the owner's thread only.
    std::jthread m_thread;
};

}
