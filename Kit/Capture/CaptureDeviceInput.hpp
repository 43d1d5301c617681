#pragma once

#include "Kit/Capture/CaptureError.hpp"
#include "Kit/Capture/CaptureInput.hpp"
#include "Kit/Capture/CaptureInputPort.hpp"

#include <mutex>
#include <optional>

namespace kit {

class CaptureDevice;

// A camera or the microphone as the input of a capture session. A camera has one video port; the
// microphone has its ordinary port (no direction) and, asked for by position, one port for each
// direction it can listen in.
//
// Creation fails as on the platform: without the user's permission for the device, and for a
// camera another application holds. Thread-safe.
class CaptureDeviceInput final : public CaptureInput {
public:
    struct Result {
        std::shared_ptr<CaptureDeviceInput> input;
        CaptureError error;
    };
    static Result create(std::shared_ptr<CaptureDevice> device);

    const std::shared_ptr<CaptureDevice>& device() const { return m_device; }
    std::vector<std::shared_ptr<CaptureInputPort>> ports() const override;
    // The ports of that media type, source device type and position; for the microphone the
    // directional ports are made the first time they are asked for. Nothing matches: empty.
    std::vector<std::shared_ptr<CaptureInputPort>> portsWithMediaType(MediaType mediaType, std::optional<CaptureDeviceType> sourceDeviceType, CaptureDevicePosition sourceDevicePosition);

    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device); // through create()

private:
    void makePorts();

    const std::shared_ptr<CaptureDevice> m_device;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CaptureInputPort>> m_ports;            // guarded by m_mutex
    std::vector<std::shared_ptr<CaptureInputPort>> m_directionalPorts; // guarded by m_mutex
};

}
