#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// The webcams of this machine by a name that survives replugging and reboots:
// "v4l2:<bus path>[/<serial>]", from VIDIOC_QUERYCAP's bus_info and the USB device's serial in
// sysfs. The /dev/videoN behind a name is looked up afresh each time, since the number changes
// when a camera is plugged in again; a camera with a serial moved to another port is found by
// its serial alone. Only nodes that capture video are listed (a UVC camera's second node carries
// metadata).
//
// The root stands for "/" so that a test can point it at a folder of its own.
//
// Thread contract: a plain value; const calls on any thread.
class V4L2DeviceDirectory {
public:
    struct Camera {
        std::filesystem::path node; // /dev/videoN
        std::string id;
        std::string card;
        std::string busInfo;
    };

    static constexpr const char* idPrefix = "v4l2:";

    explicit V4L2DeviceDirectory(std::filesystem::path root = "/");

    static std::string identity(const std::string& busInfo, const std::string& serial);

    // In the order of their numbers.
    std::vector<Camera> cameras() const;
    // Nothing when no camera of that name is connected.
    std::optional<Camera> find(const std::string& id) const;

private:
    std::vector<std::filesystem::path> videoNodes() const;
    std::string serialOf(const std::string& nodeName) const;

    std::filesystem::path m_root;
};

}
