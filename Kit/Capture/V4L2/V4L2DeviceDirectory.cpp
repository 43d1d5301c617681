/*
 * Lists this machine's capture-capable cameras. It walks <root>/dev for videoN nodes in numeric
 * order, opens each through V4L2Device to read its capabilities, and builds its id from the bus
 * info plus a USB serial read from sysfs. find rescans on every call, matching the full id first
 * and then the serial alone. Only the root is kept between calls.
 */
#include "Kit/Capture/V4L2/V4L2DeviceDirectory.hpp"

#include "Kit/Capture/V4L2/V4L2Device.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

namespace kit {

namespace {

// N of "videoN"; nothing for any other name.
std::optional<int> videoNumber(const std::string& name)
{
    // "video" alone and names with anything after the digits, such as "video0a", give nothing;
    // "video12" gives 12.
    constexpr std::string_view prefix = "video";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    int number = 0;
    auto [end, failure] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
    if (failure != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return number;
}

std::string firstLine(const std::filesystem::path& path)
{
    // A missing file gives an empty string, since getline fails on a stream that never opened.
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    // Trailing spaces, tabs and a carriage return are stripped from the line.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// "<bus>[/<serial>]" after the prefix.
std::pair<std::string, std::string> parse(const std::string& id)
{
    // The id must already start with the prefix. Example: "v4l2:usb-1/X12" splits into "usb-1" and
    // "X12"; without a slash the serial is empty.
    std::string rest = id.substr(std::string_view(V4L2DeviceDirectory::idPrefix).size());
    auto slash = rest.find('/');
    if (slash == std::string::npos)
        return { rest, "" };
    return { rest.substr(0, slash), rest.substr(slash + 1) };
}

}

V4L2DeviceDirectory::V4L2DeviceDirectory(std::filesystem::path root)
    : m_root(std::move(root))
{
}

std::string V4L2DeviceDirectory::identity(const std::string& busInfo, const std::string& serial)
{
    // Example: bus "usb-1" and serial "X12" give "v4l2:usb-1/X12"; an empty serial gives
    // "v4l2:usb-1".
    return idPrefix + busInfo + (serial.empty() ? "" : "/" + serial);
}

std::vector<std::filesystem::path> V4L2DeviceDirectory::videoNodes() const
{
    std::vector<std::pair<int, std::filesystem::path>> numbered;
    std::error_code error;
    // The error_code form leaves the list empty, without throwing, when <root>/dev cannot be
    // opened.
    for (const auto& entry : std::filesystem::directory_iterator(m_root / "dev", error)) {
        if (auto number = videoNumber(entry.path().filename().string()))
            numbered.emplace_back(*number, entry.path());
    }
    // Sorting the pairs by number puts video2 before video10, which name order would not.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::filesystem::path> nodes;
    for (auto& [number, path] : numbered)
        nodes.push_back(std::move(path));
    return nodes;
}

// The node's parent device is a USB interface; the serial is an attribute of the USB device above it.
std::string V4L2DeviceDirectory::serialOf(const std::string& nodeName) const
{
    auto device = m_root / "sys/class/video4linux" / nodeName / "device";
    // The serial file of the USB device above the interface is tried first, then one beside the
    // interface.
    std::string serial = firstLine(device / ".." / "serial");
    return serial.empty() ? firstLine(device / "serial") : serial;
}

std::vector<V4L2DeviceDirectory::Camera> V4L2DeviceDirectory::cameras() const
{
    std::vector<Camera> cameras;
    for (const auto& node : videoNodes()) {
        std::string error;
        auto device = V4L2Device::open(node, error);
        // Nodes that fail to open, for example for lack of permission, are skipped and their error
        // dropped.
        if (!device || !device->capabilities().canCapture)
            continue;
        const auto& capabilities = device->capabilities();
        cameras.push_back({ node, identity(capabilities.busInfo, serialOf(node.filename().string())), capabilities.card, capabilities.busInfo });
    }
    return cameras;
}

std::optional<V4L2DeviceDirectory::Camera> V4L2DeviceDirectory::find(const std::string& id) const
{
    // An id without the prefix is refused before any device is opened.
    if (id.rfind(idPrefix, 0) != 0)
        return std::nullopt;
    auto cameraList = cameras();
    auto match = std::find_if(cameraList.begin(), cameraList.end(), [&](const Camera& camera) { return camera.id == id; });
    if (match != cameraList.end())
        return *match;
    auto [busInfo, serial] = parse(id);
    // The fallback needs a serial; a camera with no serial is found only by its exact id.
    if (serial.empty())
        return std::nullopt;
    // Only the serial is compared, so the bus path may differ; the first camera in node order with
    // that serial wins.
    match = std::find_if(cameraList.begin(), cameraList.end(), [&](const Camera& camera) { return parse(camera.id).second == serial; });
    return match == cameraList.end() ? std::nullopt : std::optional(*match);
}

}
