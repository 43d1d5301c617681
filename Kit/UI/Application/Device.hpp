#pragma once

#include "Kit/Device/DeviceOrientation.hpp"

#include <atomic>
#include <string>

namespace kit {

// The device in the user's hand: how it is held (the phone's DeviceOrientation), and what it can
// do. As on the platform the orientation reads unknown unless orientation notifications are being
// generated; begin and end nest. The host (or a test) reports a new orientation with
// setOrientation(), which posts orientationDidChangeNotification ("DeviceOrientationDidChange") on
// the default center with the device as object, while notifications are being generated and the
// value changed.
// What it can do comes from the simulated phone's profile. Thread-bound to the main thread, except
// that any thread may read the orientation and whether it multitasks (a recording reads both on
// its data queue: the first to turn the movie, the second to hold a background task).
class Device {
public:
    static constexpr const char* orientationDidChangeNotification = "DeviceOrientationDidChange";

    static Device& current();

    DeviceOrientation orientation() const;
    void setOrientation(DeviceOrientation orientation);
    void beginGeneratingDeviceOrientationNotifications() { ++m_generators; }
    // An unbalanced end is ignored.
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return m_generators.load() > 0; }

    // What the simulated phone's profile says (DeviceProfile::multitaskingSupported).
    bool isMultitaskingSupported() const;
    std::string name() const { return "Kit Phone"; }

    // Back to the defaults, for tests.
    void reset();

private:
    Device() = default;

    // Written on the main thread, read on any: atomics.
    std::atomic<DeviceOrientation> m_orientation { DeviceOrientation::portrait };
    std::atomic<int> m_generators { 0 };
};

}
