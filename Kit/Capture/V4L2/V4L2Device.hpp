#pragma once

#include "Kit/Capture/V4L2/V4L2FormatChooser.hpp"
#include "Kit/Capture/V4L2/V4L2ZoomControl.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// One open /dev/videoN: what it is (VIDIOC_QUERYCAP), the modes it offers
// (VIDIOC_ENUM_FMT, _FRAMESIZES, _FRAMEINTERVALS), the mode it is set to (S_FMT, S_PARM) and its
// zoom control. Plain ioctls: the converter does every format conversion itself, which is what
// libv4l2 would have added.
//
// Thread contract: thread-bound to its owner; the descriptor is shared with the stream made on it,
// which the owner destroys first.
class V4L2Device {
public:
    struct Capabilities {
        std::string driver;
        std::string card;
        std::string busInfo;
        bool canCapture { false }; // single-planar video capture by streaming I/O
    };
    // What the device agreed to, which may differ from what was asked.
    struct ActiveFormat {
        V4L2PixelFormat format { V4L2PixelFormat::yuyv };
        int width { 0 };
        int height { 0 };
        size_t bytesPerLine { 0 };
        bool fullRange { false };
    };

    // Nothing, with the reason in `error` naming the node, when it cannot be opened or is not a
    // V4L2 device.
    static std::unique_ptr<V4L2Device> open(const std::filesystem::path& node, std::string& error);
    ~V4L2Device();
    V4L2Device(const V4L2Device&) = delete;
    V4L2Device& operator=(const V4L2Device&) = delete;

    const std::filesystem::path& node() const { return m_node; }
    int descriptor() const { return m_descriptor; }
    const Capabilities& capabilities() const { return m_capabilities; }

    // Every mode of a format we take. A range of sizes or intervals (rare on webcams) is offered
    // as the wanted value brought into it, and its largest size or fastest rate.
    std::vector<V4L2FormatChooser::Offer> offers(const V4L2FormatChooser::Wanted& wanted) const;
    std::optional<ActiveFormat> setFormat(const V4L2FormatChooser::Choice& choice, std::string& error);
    // The rate the device took; nothing when it does not let its rate be set.
    std::optional<double> setFrameInterval(const V4L2FormatChooser::Interval& interval);

    std::optional<V4L2ZoomControl> zoomControl() const;
    bool setZoom(int value);

private:
    V4L2Device(std::filesystem::path node, int descriptor);
    std::vector<V4L2FormatChooser::Offer> sizesOf(uint32_t fourCC, const V4L2FormatChooser::Wanted& wanted) const;
    std::vector<V4L2FormatChooser::Interval> intervalsOf(uint32_t fourCC, int width, int height, double wantedRate) const;

    std::filesystem::path m_node;
    int m_descriptor;
    Capabilities m_capabilities;
};

}
