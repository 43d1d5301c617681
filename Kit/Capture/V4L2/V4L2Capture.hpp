#pragma once

#include "Kit/Capture/LiveVideoSource.hpp"
#include "Kit/Capture/V4L2/V4L2Device.hpp"
#include "Kit/Capture/V4L2/V4L2DeviceDirectory.hpp"
#include "Kit/Capture/V4L2/V4L2FrameConverter.hpp"
#include "Kit/Capture/V4L2/V4L2FrameTiming.hpp"
#include "Kit/Capture/V4L2/V4L2Stream.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kit {

// One webcam streaming: the device opened and set to the chosen mode, its buffers streaming,
// and a thread named after the node that waits for each frame, converts it and hands it on.
// Made by V4L2CameraSource::start, destroyed by its stop.
//
// Thread contract: made, told the output and destroyed on the owner's thread; the capture thread
// runs between run() and the destructor, which wakes it and waits for it. The zoom factor it reads
// belongs to the owner, who keeps it alive longer than this object.
class V4L2Capture {
public:
    struct Output {
        int width { 0 };
        int height { 0 };
        FourCharCode pixelFormat { 0 };
        bool operator==(const Output&) const = default;
    };

    // Nothing, with the reason in `error`, when the device cannot give frames.
    static std::unique_ptr<V4L2Capture> open(const V4L2DeviceDirectory::Camera& camera, const Output& output, double frameRate, const std::atomic<double>& zoomFactor, std::string& error);
    ~V4L2Capture();
    V4L2Capture(const V4L2Capture&) = delete;
    V4L2Capture& operator=(const V4L2Capture&) = delete;

    // What the camera was set to, for the console: "1280x720 MJPG at 30 frames per second".
    const std::string& mode() const { return m_mode; }
    bool hasZoomControl() const { return m_zoomControl.has_value(); }

    void run(LiveVideoSource::FrameHandler handler);
    // Applied from the next frame on.
    void setOutput(const Output& output);

private:
    V4L2Capture(std::unique_ptr<V4L2Device> device, std::string name, const std::atomic<double>& zoomFactor);
    bool negotiate(const Output& output, double frameRate, std::string& error);
    bool startStream(const Output& output, double frameRate, double budget, std::string& error, int& errorNumber);
    void loop();
    void handle(const V4L2Stream::Buffer& buffer);
    double digitalZoom();
    void report(const std::string& message);

    std::unique_ptr<V4L2Device> m_device;
    const std::string m_name;
    const std::atomic<double>& m_zoomFactor;
    std::optional<V4L2ZoomControl> m_zoomControl;
    std::string m_mode;
    V4L2Device::ActiveFormat m_format;
    int m_wakeDescriptor { -1 };

    // On the capture thread only, once it runs.
    std::unique_ptr<V4L2Stream> m_stream;
    V4L2FrameConverter m_converter;
    V4L2FrameTiming m_timing;
    LiveVideoSource::FrameHandler m_handler;
    std::optional<int> m_zoomValue; // the value last set on the device's control
    bool m_reportedBadFrame { false };

    // Written by setOutput on the owner's thread, read by the capture thread at each frame.
    std::mutex m_outputMutex;
    std::optional<Output> m_pendingOutput;

    std::thread m_thread;
};

}
