#include "Kit/Capture/V4L2/V4L2Capture.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kit {

namespace {

// The bound on one wait for a frame. stop() ends a wait at once through the event descriptor; the
// bound only keeps a camera that went silent without an error from holding the thread in one
// poll indefinitely (the owner's stream watch decides what silence means).
constexpr std::chrono::milliseconds frameWait { 500 };

std::string modeText(const V4L2Device::ActiveFormat& format, std::optional<double> frameRate)
{
    std::string text = std::to_string(format.width) + "x" + std::to_string(format.height) + " " + v4l2PixelFormatName(format.format);
    if (frameRate)
        text += " at " + std::to_string(int(std::lround(*frameRate))) + " frames per second";
    return text;
}

}

std::unique_ptr<V4L2Capture> V4L2Capture::open(const V4L2DeviceDirectory::Camera& camera, const Output& output, double frameRate, const std::atomic<double>& zoomFactor, std::string& error)
{
    auto device = V4L2Device::open(camera.node, error);
    if (!device)
        return nullptr;
    if (!device->capabilities().canCapture) {
        error = camera.node.string() + " does not capture video";
        return nullptr;
    }
    std::unique_ptr<V4L2Capture> capture(new V4L2Capture(std::move(device), "camera " + camera.card + " (" + camera.busInfo + ")", zoomFactor));
    if (capture->m_wakeDescriptor < 0) {
        error = std::string("no event descriptor: ") + std::strerror(errno);
        return nullptr;
    }
    if (!capture->m_converter.configure(output.width, output.height, output.pixelFormat)) {
        error = "cannot make " + std::to_string(output.width) + "x" + std::to_string(output.height) + " frames";
        return nullptr;
    }
    if (!capture->negotiate(output, frameRate, error))
        return nullptr;
    capture->m_zoomControl = capture->m_device->zoomControl();
    return capture;
}

V4L2Capture::V4L2Capture(std::unique_ptr<V4L2Device> device, std::string name, const std::atomic<double>& zoomFactor)
    : m_device(std::move(device))
    , m_name(std::move(name))
    , m_zoomFactor(zoomFactor)
    , m_wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

V4L2Capture::~V4L2Capture()
{
    if (m_thread.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeDescriptor, &one, sizeof one);
        m_thread.join();
    }
    m_stream.reset(); // before the device's descriptor closes
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
}

// The chosen mode, and if the bus has no room left for it uncompressed, the best motion JPEG one.
bool V4L2Capture::negotiate(const Output& output, double frameRate, std::string& error)
{
    for (double budget : { V4L2FormatChooser::usb2CameraBudget, 0.0 }) {
        int errorNumber = 0;
        if (startStream(output, frameRate, budget, error, errorNumber))
            return true;
        if (errorNumber != ENOSPC || m_format.format == V4L2PixelFormat::mjpeg)
            return false;
    }
    return false;
}

bool V4L2Capture::startStream(const Output& output, double frameRate, double budget, std::string& error, int& errorNumber)
{
    const V4L2FormatChooser::Wanted wanted { output.width, output.height, frameRate };
    auto offers = m_device->offers(wanted);
    auto choice = V4L2FormatChooser(budget).choose(offers, wanted);
    if (!choice) {
        error = m_device->node().string() + " offers no YUYV, NV12 or MJPEG frames";
        return false;
    }
    auto format = m_device->setFormat(*choice, error);
    if (!format)
        return false;
    m_format = *format;
    auto rate = m_device->setFrameInterval(choice->interval);
    m_mode = modeText(m_format, rate);
    m_stream = V4L2Stream::start(m_device->descriptor(), m_device->node(), error, &errorNumber);
    return m_stream != nullptr;
}

void V4L2Capture::run(LiveVideoSource::FrameHandler handler)
{
    m_handler = std::move(handler);
    // Everything the thread reads was written above, before it starts.
    m_thread = std::thread([this] {
        std::string name = "v4l2 " + m_device->node().filename().string();
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        loop();
    });
}

void V4L2Capture::setOutput(const Output& output)
{
    std::lock_guard lock(m_outputMutex);
    m_pendingOutput = output;
}

void V4L2Capture::loop()
{
    for (;;) {
        V4L2Stream::Buffer buffer;
        std::string error;
        switch (m_stream->next(m_wakeDescriptor, frameWait, buffer, error)) {
        case V4L2Stream::Wait::woken:
            return;
        case V4L2Stream::Wait::timedOut:
            continue;
        case V4L2Stream::Wait::failed:
            // The owner's stream watch hears the silence and opens the camera again.
            report("stopped: " + error);
            return;
        case V4L2Stream::Wait::frame:
            handle(buffer);
            continue;
        }
    }
}

void V4L2Capture::handle(const V4L2Stream::Buffer& buffer)
{
    auto timing = m_timing.next({ buffer.monotonicTimestamp, buffer.sequence }, std::chrono::steady_clock::now());
    std::optional<Output> output;
    {
        std::lock_guard lock(m_outputMutex);
        output.swap(m_pendingOutput);
    }
    if (output)
        m_converter.configure(output->width, output->height, output->pixelFormat);
    V4L2FrameConverter::Result result { V4L2FrameConverter::Result::Status::badFrame, nullptr, "" };
    if (!buffer.damaged)
        result = m_converter.convert({ m_format.format, m_format.width, m_format.height, m_format.bytesPerLine, m_format.fullRange, buffer.bytes }, digitalZoom());
    // The picture is in our own buffer now: the driver may fill its buffer again.
    m_stream->requeue(buffer.index);
    if (!result.buffer) {
        m_timing.drop(timing);
        // Frames the driver flagged itself are counted lost without a word, as are frames that
        // found every buffer held downstream.
        if (result.status == V4L2FrameConverter::Result::Status::badFrame && !result.error.empty() && !m_reportedBadFrame) {
            m_reportedBadFrame = true;
            report("sent a frame that cannot be shown (" + result.error + "); such frames are dropped");
        }
        return;
    }
    m_handler({ std::move(result.buffer), timing.captureTime, timing.lostBefore });
}

// The owner's factor, as much of it as the device's control reaches set there, the rest returned.
double V4L2Capture::digitalZoom()
{
    double factor = m_zoomFactor.load(std::memory_order_relaxed);
    if (!m_zoomControl)
        return factor;
    auto split = m_zoomControl->split(factor);
    if (m_zoomValue != split.controlValue) {
        m_device->setZoom(split.controlValue);
        m_zoomValue = split.controlValue;
    }
    return split.digitalFactor;
}

void V4L2Capture::report(const std::string& message)
{
    Console::print("Capture: " + m_name + " " + message);
}

}
