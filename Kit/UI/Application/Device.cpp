#include "Kit/UI/Application/Device.hpp"

#include "Kit/Foundation/NotificationCenter.hpp"

namespace kit {

Device& Device::current()
{
    static Device device;
    return device;
}

Device::Orientation Device::orientation() const
{
    return isGeneratingDeviceOrientationNotifications() ? m_orientation.load() : Orientation::unknown;
}

void Device::setOrientation(Orientation orientation)
{
    if (orientation == m_orientation.load())
        return;
    m_orientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(orientationDidChangeNotification, this);
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    if (m_generators.load() > 0)
        --m_generators;
}

void Device::reset()
{
    m_orientation = Orientation::portrait;
    m_generators = 0;
}

}
