/*
 * Holds the orientation and the nesting count of notification requests in atomics. It reads
 * multitasking support from the phone's profile.
 */
#include "Kit/UI/Application/Device.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"

namespace kit {

Device& Device::current()
{
    static Device device;
    return device;
}

DeviceOrientation Device::orientation() const
{
    // While nothing generates notifications, the stored value is kept but reads as unknown.
    return isGeneratingDeviceOrientationNotifications() ? m_orientation.load() : DeviceOrientation::unknown;
}

void Device::setOrientation(DeviceOrientation orientation)
{
    // An unchanged value posts nothing.
    if (orientation == m_orientation.load())
        return;
    m_orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(orientationDidChangeNotification, this);
}

// The phone's profile is replaced whole under its own lock, so any thread may read it.
bool Device::isMultitaskingSupported() const
{
    return Phone::shared().profile()->multitaskingSupported;
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    // An end without a begin leaves the count at zero, not negative.
    if (m_generators.load() > 0)
        --m_generators;
}

void Device::reset()
{
    m_orientation = DeviceOrientation::portrait;
    // Reset drops every begin, so orientation reads unknown until the next begin.
    m_generators = 0;
}

}
