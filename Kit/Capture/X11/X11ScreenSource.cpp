#include "Kit/Capture/X11/X11ScreenSource.hpp"

#include "Kit/Capture/X11/FrameTicker.hpp"
#include "Kit/Capture/X11/LetterboxScaler.hpp"
#include "Kit/Capture/X11/ScreenFrameLayout.hpp"
#include "Kit/Capture/X11/X11ScreenGrabber.hpp"
#include "Kit/Capture/SensorOrientation.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <utility>

#include <pthread.h>

namespace kit {

namespace {

// Longer than any grab of a healthy server, even a loaded one; a server that takes longer is
// treated as gone, and the engine's reopening takes over.
constexpr std::chrono::milliseconds grabTimeout { 2000 };

std::string resolvedDisplayName(const std::string& displayName)
{
    if (!displayName.empty())
        return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

// The colour description cameras give their frames, so that what follows treats all sources alike
// (a screen's sRGB shares its primaries with BT.709).
Attachments colourDescription()
{
    return { { AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { AttachmentKey::transferFunction, "ITU_R_709_2" } };
}

// False when stop was asked for before `when`.
bool sleepUntil(std::stop_token stopToken, std::chrono::steady_clock::time_point when)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stopToken, when, [] { return false; });
    return !stopToken.stop_requested();
}

}

X11ScreenSource::X11ScreenSource(std::string displayName, CaptureDevicePosition position)
    : m_displayName(resolvedDisplayName(displayName))
    , m_position(position)
{
}

X11ScreenSource::~X11ScreenSource()
{
    stop();
}

std::optional<LiveDevice> X11ScreenSource::probe(const std::string& displayName, std::string& error)
{
    std::string name = resolvedDisplayName(displayName);
    if (name.empty()) {
        error = "no X display: DISPLAY is not set";
        return std::nullopt;
    }
    auto grabber = X11ScreenGrabber::open(name, error);
    if (!grabber)
        return std::nullopt;
    LiveDevice device;
    device.id = "screen";
    device.kind = LiveDevice::Kind::screen;
    device.name = "screen " + name + " (" + std::to_string(grabber->width()) + " × " + std::to_string(grabber->height()) + ")";
    device.width = grabber->width();
    device.height = grabber->height();
    device.frameRate = probedFrameRate;
    return device;
}

std::string X11ScreenSource::description() const
{
    return "screen " + (m_displayName.empty() ? std::string("(no display)") : m_displayName);
}

bool X11ScreenSource::configure(int width, int height, FourCharCode pixelFormat)
{
    std::shared_ptr<PixelBufferPool> pool;
    if (hasBGRA32Layout(pixelFormat))
        pool = PixelBufferPool::create({}, { pixelFormat, width, height, colourDescription() });
    if (!pool) {
        Console::print(description() + ": cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '" + fourCharCodeString(pixelFormat) + "' frames");
        return false;
    }
    std::lock_guard lock(m_formatMutex);
    m_format = { std::move(pool), width, height };
    return true;
}

X11ScreenSource::Format X11ScreenSource::currentFormat() const
{
    std::lock_guard lock(m_formatMutex);
    return m_format;
}

void X11ScreenSource::setZoomFactor(double zoomFactor)
{
    m_zoomFactor = std::isnan(zoomFactor) ? 1 : std::clamp(zoomFactor, 1.0, ScreenFrameLayout::maximumZoomFactor);
}

double X11ScreenSource::zoomFactor() const
{
    return m_zoomFactor;
}

bool X11ScreenSource::start(double frameRate, FrameHandler handler, std::string& error)
{
    if (m_delivering) {
        error = description() + " is already running";
        return false;
    }
    m_thread = {}; // a thread that ended on its own is joined here
    if (!(frameRate > 0 && frameRate <= 1000)) {
        error = "cannot grab " + description() + " at " + std::to_string(frameRate) + " frames per second";
        return false;
    }
    if (!currentFormat().pool) {
        error = description() + " has no frame format: configure() first";
        return false;
    }
    if (m_displayName.empty()) {
        error = "no X display: DISPLAY is not set";
        return false;
    }
    auto grabber = X11ScreenGrabber::open(m_displayName, error);
    if (!grabber)
        return false;
    m_delivering = true;
    // `this` outlives the thread: stop(), which the destructor calls, joins it.
    m_thread = std::jthread([this, grabber = std::move(grabber), frameRate, handler = std::move(handler)](std::stop_token stopToken) mutable {
        run(stopToken, std::move(grabber), frameRate, std::move(handler));
    });
    return true;
}

void X11ScreenSource::stop()
{
    if (m_thread.get_id() == std::this_thread::get_id())
        fatalError("X11ScreenSource::stop() called from its own frame handler", "Kit/X11ScreenSource");
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void X11ScreenSource::run(std::stop_token stopToken, std::unique_ptr<X11ScreenGrabber> grabber, double frameRate, FrameHandler handler)
{
    pthread_setname_np(pthread_self(), "screen grab");
    FrameTicker ticker(std::chrono::steady_clock::now(), frameRate);
    LetterboxScaler scaler;
    int lost = 0;
    while (waitForTick(stopToken, ticker, lost)) {
        Format format = currentFormat();
        auto buffer = format.pool->createPixelBuffer(size_t(bufferCount)).buffer;
        if (!buffer) {
            ++lost;
            continue;
        }
        auto layout = ScreenFrameLayout::fit(grabber->width(), grabber->height(), zoomFactor(), format.width, format.height);
        std::string error;
        auto grabStart = std::chrono::steady_clock::now();
        const uint8_t* pixels = grabber->grab(layout.grab, grabTimeout, error);
        auto grabEnd = std::chrono::steady_clock::now();
        if (!pixels) {
            // Before the line, so that whoever reads it may start again at once.
            m_delivering = false;
            Console::print(description() + ": " + error + "; no more frames");
            return;
        }
        scaler.scale(pixels, layout, *buffer);
        handler({ turnedForSensor(std::move(buffer)), grabStart + (grabEnd - grabStart) / 2, std::exchange(lost, 0) });
    }
    m_delivering = false;
}

bool X11ScreenSource::waitForTick(std::stop_token stopToken, FrameTicker& ticker, int& lost)
{
    auto tick = ticker.next(std::chrono::steady_clock::now());
    lost += tick.missed;
    return sleepUntil(stopToken, tick.when);
}

// The back camera held in landscape left films the screen upright, so its sensor's picture is the
// screen as it is; the front camera, looking the other way, sees it upside down. A quarter turn
// (the phone turned to portrait while filming) would need the screen fitted to the turned shape
// first; the frame keeps the format's shape, so the picture is left as it is then.
std::shared_ptr<PixelBuffer> X11ScreenSource::turnedForSensor(std::shared_ptr<PixelBuffer> screenPicture)
{
    auto transform = SensorOrientation::uprightToSensor(Phone::shared().orientation(), m_position);
    if (transform.quarterTurns % 2 != 0 || transform.isIdentity() || !screenPicture)
        return screenPicture;
    auto turned = m_orienter.apply(*screenPicture, transform);
    return turned ? turned : screenPicture;
}

}
