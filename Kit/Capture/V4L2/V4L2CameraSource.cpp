/*
 * Presents a V4L2 webcam as a live video source. list opens each camera found and reports its best
 * mode and zoom reach. configure records the output size and format, and passes them on to a
 * running capture. start checks its inputs, finds the camera by id, records its name under a
 * mutex, and opens a V4L2Capture that reads this source's zoom atomic. stop, and the destructor,
 * destroy that capture.
 */
#include "Kit/Capture/V4L2/V4L2CameraSource.hpp"

#include "Kit/Capture/V4L2/V4L2Capture.hpp"
#include "Kit/Capture/V4L2/V4L2Device.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"

#include <cmath>

namespace kit {

std::vector<LiveDevice> V4L2CameraSource::list(const std::filesystem::path& root)
{
    std::vector<LiveDevice> devices;
    for (const auto& camera : V4L2DeviceDirectory(root).cameras()) {
        std::string error;
        auto device = V4L2Device::open(camera.node, error);
        // A camera that fails to open is left out, and its error is dropped.
        if (!device)
            continue;
        LiveDevice live { camera.id, LiveDevice::Kind::camera, camera.card };
        // When no mode is chosen, size and rate keep LiveDevice's defaults.
        if (auto best = V4L2FormatChooser::best(device->offers({}))) {
            live.width = best->width;
            live.height = best->height;
            live.frameRate = best->frameRate();
        }
        if (auto zoom = device->zoomControl())
            live.maxZoomFactor = zoom->maximumFactor();
        devices.push_back(std::move(live));
    }
    return devices;
}

V4L2CameraSource::V4L2CameraSource(std::string id, std::filesystem::path root)
    : m_id(std::move(id))
    , m_directory(std::move(root))
{
}

V4L2CameraSource::~V4L2CameraSource()
{
    stop();
}

std::string V4L2CameraSource::description() const
{
    std::lock_guard lock(m_nameMutex);
    // m_name stays empty until a start has found the camera.
    return m_name.empty() ? "camera " + m_id : m_name;
}

bool V4L2CameraSource::configure(int width, int height, FourCharCode pixelFormat)
{
    bool sizeFits = width > 0 && height > 0 && width <= PixelBuffer::maximumDimension && height <= PixelBuffer::maximumDimension;
    if (!hasBGRA32Layout(pixelFormat) || !sizeFits) {
        Console::print("V4L2CameraSource " + m_id + ": cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '" + fourCharCodeString(pixelFormat) + "' frames");
        return false;
    }
    // These are stored even when nothing is running, so the next start opens at this size.
    m_width = width;
    m_height = height;
    m_pixelFormat = pixelFormat;
    // A running camera keeps its mode and scales to the new size; the next start chooses afresh.
    if (m_capture)
        m_capture->setOutput({ width, height, pixelFormat });
    return true;
}

bool V4L2CameraSource::start(double frameRate, FrameHandler handler, std::string& error)
{
    if (m_capture) {
        error = m_id + " is already started";
        return false;
    }
    // A zero format means no configure has succeeded yet.
    if (!m_pixelFormat) {
        error = m_id + " was started before a format was configured";
        return false;
    }
    // Writing the test negated also rejects NaN, which fails both comparisons.
    if (!(frameRate > 0 && std::isfinite(frameRate))) {
        error = m_id + " cannot run at " + std::to_string(frameRate) + " frames per second";
        return false;
    }
    auto camera = m_directory.find(m_id);
    if (!camera) {
        error = m_id + " is not connected";
        return false;
    }
    {
        std::lock_guard lock(m_nameMutex);
        // The name is set before opening, so an open that fails is still reported under the
        // camera's name.
        m_name = "camera " + camera->card + " (" + camera->busInfo + ")";
    }
    // The capture keeps a reference to m_zoomFactor. This source owns the capture, so the atomic
    // outlives it.
    m_capture = V4L2Capture::open(*camera, { m_width, m_height, m_pixelFormat }, frameRate, m_zoomFactor, error);
    if (!m_capture)
        return false;
    Console::print("Capture: " + description() + " on " + camera->node.string() + " runs at " + m_capture->mode() + (m_capture->hasZoomControl() ? ", zooming with its own control first" : ""));
    m_capture->run(std::move(handler));
    return true;
}

void V4L2CameraSource::stop()
{
    // Destroying the capture wakes and joins its thread, so the handler does not run after this
    // returns. Calling it again does nothing.
    m_capture.reset();
}

void V4L2CameraSource::setZoomFactor(double factor)
{
    // 0.5 and NaN both fail the test and store 1.
    m_zoomFactor.store(factor >= 1 ? factor : 1, std::memory_order_relaxed);
}

double V4L2CameraSource::zoomFactor() const
{
    return m_zoomFactor.load(std::memory_order_relaxed);
}

}
