/*
 * Opens one V4L2 node and drives it by ioctl. open reads the node's capabilities. offers walks
 * formats, then their sizes, then each size's frame intervals, and builds the list
 * V4L2FormatChooser picks from. setFormat and setFrameInterval apply a choice and report what the
 * driver actually took. zoomControl and setZoom handle the absolute zoom control. The object owns
 * the descriptor from open until its destructor closes it.
 */
#include "Kit/Capture/V4L2/V4L2Device.hpp"

#include "Kit/Capture/V4L2/V4L2Ioctl.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace kit {

// These tie the kit's own four-character codes to the kernel's constants, so a mismatch fails the
// build instead of asking the driver for the wrong format.
static_assert(v4l2FourCC(V4L2PixelFormat::yuyv) == V4L2_PIX_FMT_YUYV);
static_assert(v4l2FourCC(V4L2PixelFormat::nv12) == V4L2_PIX_FMT_NV12);
static_assert(v4l2FourCC(V4L2PixelFormat::mjpeg) == V4L2_PIX_FMT_MJPEG);

namespace {

// Copies a fixed-size kernel string field up to its first NUL, or to the array's end when there is
// none, so an unterminated field is never read past.
template<size_t size>
std::string text(const __u8 (&field)[size])
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), size));
}

// `wanted` brought into [minimum, maximum] on the range's steps.
uint32_t intoRange(double wanted, uint32_t minimum, uint32_t maximum, uint32_t step)
{
    // The negated test also sends NaN to the minimum. Example: wanted 1000 in [160, 1920] on steps
    // of 16 gives (1000 - 160) / 16 = 52.5, rounded to 53, so 160 + 848 = 1008.
    if (!(wanted > minimum))
        return minimum;
    if (wanted >= maximum)
        return maximum;
    // A step of 0, as a continuous range may report, is treated as 1 so the division stays
    // defined.
    step = std::max(step, 1u);
    return minimum + uint32_t(std::lround((wanted - minimum) / step)) * step;
}

}

std::unique_ptr<V4L2Device> V4L2Device::open(const std::filesystem::path& node, std::string& error)
{
    // O_NONBLOCK makes calls on the node return at once instead of waiting; O_CLOEXEC keeps the
    // descriptor out of programs this process executes.
    int descriptor = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // errno is saved first, because building the message strings may change it.
        int openError = errno;
        if (openError == ENOENT)
            error = "there is no " + node.string();
        else if (openError == EACCES)
            error = "no permission to open " + node.string() + " (is the user in the video group?)";
        else
            error = v4l2Failure(node, "opening", openError);
        return nullptr;
    }
    // The object is made before QUERYCAP so that the failure return below still closes the
    // descriptor through the destructor.
    std::unique_ptr<V4L2Device> device(new V4L2Device(node, descriptor));
    v4l2_capability capability {};
    if (v4l2Ioctl(descriptor, VIDIOC_QUERYCAP, &capability) < 0) {
        error = node.string() + " is not a V4L2 device";
        return nullptr;
    }
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone, while capabilities
    // covers the whole physical device.
    uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    // A node counts as a camera only with both video capture and streaming I/O.
    device->m_capabilities = { text(capability.driver), text(capability.card), text(capability.bus_info),
        (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING) };
    return device;
}

V4L2Device::V4L2Device(std::filesystem::path node, int descriptor)
    : m_node(std::move(node))
    , m_descriptor(descriptor)
{
}

V4L2Device::~V4L2Device()
{
    ::close(m_descriptor);
}

std::vector<V4L2FormatChooser::Offer> V4L2Device::offers(const V4L2FormatChooser::Wanted& wanted) const
{
    std::vector<V4L2FormatChooser::Offer> offers;
    v4l2_fmtdesc format {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Indices run from 0 until the ioctl fails, which marks the end of the list; formats the kit
    // does not take are skipped without asking for their sizes.
    for (format.index = 0; v4l2Ioctl(m_descriptor, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        if (!v4l2PixelFormat(format.pixelformat))
            continue;
        auto sizes = sizesOf(format.pixelformat, wanted);
        offers.insert(offers.end(), sizes.begin(), sizes.end());
    }
    return offers;
}

std::vector<V4L2FormatChooser::Offer> V4L2Device::sizesOf(uint32_t fourCC, const V4L2FormatChooser::Wanted& wanted) const
{
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    v4l2_frmsizeenum size {};
    size.pixel_format = fourCC;
    for (size.index = 0; v4l2Ioctl(m_descriptor, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        // Discrete sizes come one per index; a stepwise or continuous range comes once at index 0,
        // so it yields two sizes and ends the walk.
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(size.discrete.width, size.discrete.height);
            continue;
        }
        const auto& range = size.stepwise;
        sizes.emplace_back(intoRange(wanted.width, range.min_width, range.max_width, range.step_width), intoRange(wanted.height, range.min_height, range.max_height, range.step_height));
        sizes.emplace_back(range.max_width, range.max_height);
        break; // a range is the only entry
    }
    // With no listed sizes and no wanted width, the format yields no offers at all.
    if (sizes.empty() && wanted.width > 0) // a driver that does not list sizes adjusts the wanted one in S_FMT
        sizes.emplace_back(wanted.width, wanted.height);
    std::vector<V4L2FormatChooser::Offer> offers;
    for (auto [width, height] : sizes)
        offers.push_back({ fourCC, int(width), int(height), intervalsOf(fourCC, int(width), int(height), wanted.frameRate) });
    return offers;
}

std::vector<V4L2FormatChooser::Interval> V4L2Device::intervalsOf(uint32_t fourCC, int width, int height, double wantedRate) const
{
    std::vector<V4L2FormatChooser::Interval> intervals;
    v4l2_frmivalenum interval {};
    interval.pixel_format = fourCC;
    interval.width = uint32_t(width);
    interval.height = uint32_t(height);
    for (interval.index = 0; v4l2Ioctl(m_descriptor, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            intervals.push_back({ interval.discrete.numerator, interval.discrete.denominator });
            continue;
        }
        // A range of intervals, in microseconds to put both ends on one scale.
        auto micro = [](const v4l2_fract& f) { return f.denominator ? uint32_t(1e6 * f.numerator / f.denominator) : 0u; };
        const auto& range = interval.stepwise;
        // With no wanted rate, the range's shortest interval (its fastest rate) is used.
        const double wantedMicro = wantedRate > 0 ? 1e6 / wantedRate : micro(range.min);
        // Example: wanted 30 fps is 33333.3 µs. In a range starting at 33333 µs with step 1, that
        // rounds to 33333/1000000 s, about 30 fps.
        intervals.push_back({ intoRange(wantedMicro, micro(range.min), micro(range.max), micro(range.step)), 1'000'000 });
        intervals.push_back({ micro(range.min), 1'000'000 });
        break;
    }
    if (intervals.empty() && wantedRate > 0) // a driver that does not list rates: ask for the wanted one
        intervals.push_back({ 1000, uint32_t(std::lround(wantedRate * 1000)) });
    return intervals;
}

std::optional<V4L2Device::ActiveFormat> V4L2Device::setFormat(const V4L2FormatChooser::Choice& choice, std::string& error)
{
    v4l2_format format {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(choice.width);
    format.fmt.pix.height = uint32_t(choice.height);
    format.fmt.pix.pixelformat = v4l2FourCC(choice.format);
    // Asks for progressive frames.
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // S_FMT writes back the format the driver took, which may differ in size or even in pixel
    // format from the request.
    if (v4l2Ioctl(m_descriptor, VIDIOC_S_FMT, &format) < 0) {
        error = v4l2Failure(m_node, "setting the format", errno);
        return std::nullopt;
    }
    const auto& pix = format.fmt.pix;
    auto taken = v4l2PixelFormat(pix.pixelformat);
    // A reply in a format the kit cannot convert, or with a zero dimension, is refused rather than
    // streamed.
    if (!taken || pix.width == 0 || pix.height == 0) {
        error = m_node.string() + " would not take " + v4l2PixelFormatName(choice.format) + " frames";
        return std::nullopt;
    }
    // UVC cameras send limited-range YUV unless they say otherwise.
    bool fullRange = pix.quantization == V4L2_QUANTIZATION_FULL_RANGE;
    return ActiveFormat { *taken, int(pix.width), int(pix.height), pix.bytesperline, fullRange };
}

std::optional<double> V4L2Device::setFrameInterval(const V4L2FormatChooser::Interval& interval)
{
    v4l2_streamparm parameters {};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // G_PARM comes first to learn whether the rate may be set at all, and fills the rest of the
    // structure that S_PARM sends back.
    if (v4l2Ioctl(m_descriptor, VIDIOC_G_PARM, &parameters) < 0 || !(parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME))
        return std::nullopt;
    parameters.parm.capture.timeperframe = { interval.numerator, interval.denominator };
    if (v4l2Ioctl(m_descriptor, VIDIOC_S_PARM, &parameters) < 0)
        return std::nullopt;
    const auto& taken = parameters.parm.capture.timeperframe;
    if (taken.numerator == 0 || taken.denominator == 0)
        return std::nullopt;
    // The driver's interval is rewritten in place. Example: a reply of 1/30 s returns 30.
    return double(taken.denominator) / taken.numerator;
}

std::optional<V4L2ZoomControl> V4L2Device::zoomControl() const
{
    v4l2_queryctrl query {};
    query.id = V4L2_CID_ZOOM_ABSOLUTE;
    // A zoom that is disabled or read-only is reported as absent, so the caller never tries to set
    // it.
    if (v4l2Ioctl(m_descriptor, VIDIOC_QUERYCTRL, &query) < 0 || (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)))
        return std::nullopt;
    return V4L2ZoomControl(query.minimum, query.maximum, query.step);
}

bool V4L2Device::setZoom(int value)
{
    v4l2_control control {};
    control.id = V4L2_CID_ZOOM_ABSOLUTE;
    control.value = value;
    // Any refusal by the driver, for example a value out of range, gives false.
    return v4l2Ioctl(m_descriptor, VIDIOC_S_CTRL, &control) == 0;
}

}
