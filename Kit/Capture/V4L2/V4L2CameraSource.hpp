#pragma once

#include "Kit/Capture/LiveDevice.hpp"
#include "Kit/Capture/LiveVideoSource.hpp"
#include "Kit/Capture/V4L2/V4L2DeviceDirectory.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

class V4L2Capture;

// A V4L2 webcam standing in for one of the phone's cameras. Named by its stable identity
// ("v4l2:usb-0000:00:14.0-1/SERIAL", see V4L2DeviceDirectory), looked up afresh at every start,
// so a camera plugged in again under another /dev/videoN is found. start() chooses the camera's
// mode for the configured size and the rate (V4L2FormatChooser), streams from its own thread and
// hands over each frame converted to BGRA at the configured size (V4L2FrameConverter), with the
// driver's capture time and the frames lost before it.
//
// Zoom: setZoomFactor() from any thread; the device's own zoom control takes what it can, digital
// zoom (a centre crop) the rest, from the next frame on.
//
// Thread contract: configure, start, stop and description on the owner's thread (the capture
// engine's queue); setZoomFactor and zoomFactor on any; the handler runs on the capture thread
// ("v4l2 videoN") between start and stop.
class V4L2CameraSource final : public LiveVideoSource {
public:
    // The capture-capable webcams under `root` ("/": /dev/video* and /sys), with their name, the
    // largest size at its fastest rate, and the factor their zoom control reaches.
    static std::vector<LiveDevice> list(const std::filesystem::path& root = "/");

    explicit V4L2CameraSource(std::string id, std::filesystem::path root = "/");
    ~V4L2CameraSource() override;
    V4L2CameraSource(const V4L2CameraSource&) = delete;
    V4L2CameraSource& operator=(const V4L2CameraSource&) = delete;

    const std::string& id() const { return m_id; }
    // "camera HD Webcam (usb-0000:00:14.0-1)" once the camera has been found, its id before.
    std::string description() const override;
    bool configure(int width, int height, FourCharCode pixelFormat) override;
    bool start(double frameRate, FrameHandler handler, std::string& error) override;
    void stop() override;

    // 1 shows the whole picture; values below 1 count as 1.
    void setZoomFactor(double factor) override;
    double zoomFactor() const;

private:
    const std::string m_id;
    const V4L2DeviceDirectory m_directory;

    // Written by setZoomFactor on any thread, read by the capture thread at each frame; a plain
    // number, so an atomic hands it over.
    std::atomic<double> m_zoomFactor { 1 };

    // Written by start, read by description (both on the owner's thread as promised, but the
    // console may be asked from elsewhere).
    mutable std::mutex m_nameMutex;
    std::string m_name;

    // On the owner's thread only.
    int m_width { 0 };
    int m_height { 0 };
    FourCharCode m_pixelFormat { 0 };
    std::unique_ptr<V4L2Capture> m_capture;
};

}
