/*
 * Builds a session input for a device after checking, in order, that a device was given, that the
 * user granted its privacy service, and that a camera is not held by another application; each
 * failure returns a null input with a capture error. Ports are made only once the input is owned
 * by a shared_ptr, since each port keeps a weak pointer back to it. Ordinary ports and the
 * microphone's directional ports live in two lists under one mutex.
 */
#include "Kit/Capture/CaptureDeviceInput.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/Phone.hpp"

namespace kit {

CaptureDeviceInput::Result CaptureDeviceInput::create(std::shared_ptr<CaptureDevice> device)
{
    if (!device)
        return { nullptr, { CaptureError::deviceNotConnected, "No device" } };
    if (!grantsAccess(device->mediaType() == MediaType::video ? PrivacyService::camera : PrivacyService::microphone, CaptureDevice::authorizationStatus(device->mediaType())))
        return { nullptr, { CaptureError::applicationIsNotAuthorizedToUseDevice, "Cannot use " + device->localizedName() + ": the application is not authorized to use it" } };
    if (device->mediaType() == MediaType::video && !Phone::shared().isCameraAvailable(device->position()))
        return { nullptr, { CaptureError::deviceInUseByAnotherApplication, "Cannot use " + device->localizedName() + ": in use by another application" } };
    auto input = std::make_shared<CaptureDeviceInput>(std::move(device));
    // Called after make_shared because weak_from_this is empty inside the constructor, so ports
    // made there would point at nothing.
    input->makePorts();
    return { input, {} };
}

CaptureDeviceInput::CaptureDeviceInput(std::shared_ptr<CaptureDevice> device)
    : m_device(std::move(device))
{
}

void CaptureDeviceInput::makePorts()
{
    std::lock_guard lock(m_mutex);
    m_ports.push_back(std::make_shared<CaptureInputPort>(weak_from_this(), m_device->mediaType(), m_device->deviceType(), m_device->position()));
}

std::vector<std::shared_ptr<CaptureInputPort>> CaptureDeviceInput::ports() const
{
    std::lock_guard lock(m_mutex);
    // A copy taken under the lock, with the ordinary ports first and then the directional ones
    // made so far.
    auto all = m_ports;
    all.insert(all.end(), m_directionalPorts.begin(), m_directionalPorts.end());
    return all;
}

std::vector<std::shared_ptr<CaptureInputPort>> CaptureDeviceInput::portsWithMediaType(MediaType mediaType, std::optional<CaptureDeviceType> sourceDeviceType, CaptureDevicePosition sourceDevicePosition)
{
    std::vector<std::shared_ptr<CaptureInputPort>> found;
    // Checked before locking, since m_device and its type are fixed; a wrong media or device type
    // gives an empty list.
    if (mediaType != m_device->mediaType() || (sourceDeviceType && *sourceDeviceType != m_device->deviceType()))
        return found;
    std::lock_guard lock(m_mutex);
    // Asking for the device's own position returns the ordinary port; for the microphone that
    // position is unspecified.
    if (sourceDevicePosition == m_device->position()) {
        found = m_ports;
        return found;
    }
    // An existing directional port is reused, so repeated requests for one direction get the same
    // port.
    for (auto& port : m_directionalPorts) {
        if (port->sourceDevicePosition() == sourceDevicePosition)
            return { port };
    }
    // A camera has no microphone ports, so any other position asked of it ends empty; a microphone
    // makes a port only for a direction its profile lists.
    for (auto& direction : m_device->microphonePorts()) {
        if (direction.position == sourceDevicePosition) {
            m_directionalPorts.push_back(std::make_shared<CaptureInputPort>(weak_from_this(), mediaType, m_device->deviceType(), sourceDevicePosition));
            return { m_directionalPorts.back() };
        }
    }
    return found;
}

}
