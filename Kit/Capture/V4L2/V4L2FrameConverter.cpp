/*
 * Turns one captured frame into a BGRA picture in a pooled pixel buffer. convert takes a free
 * buffer, then either points m_input at the frame's own YUYV or NV12 bytes or decodes MJPEG into
 * it. It then crops the centre for digital zoom, works out a placement that keeps the picture's
 * proportions, and scales into that area with a cached swscale context, painting the bars black.
 * configure must succeed before the first convert. m_input is reused from frame to frame, and when
 * it wraps the device's bytes it is only valid while those bytes are.
 */
#include "Kit/Capture/V4L2/V4L2FrameConverter.hpp"

#include "Kit/Capture/V4L2/V4L2MjpegDecoder.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace kit {

namespace {

// The smallest crop digital zoom goes down to: beyond it nothing is left to see.
constexpr int smallestCrop = 8;

// The colour description cameras give their frames, as the other camera sources do.
Attachments colourDescription()
{
    return { { AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { AttachmentKey::transferFunction, "ITU_R_709_2" } };
}

int evenDown(int value)
{
    // Clears the low bit: 7 becomes 6, 6 stays 6.
    return value & ~1;
}

// JPEG's full-range formats as the plain ones, with the range said apart: swscale warns on each
// use of the former.
AVPixelFormat withoutJpegRange(int format, bool& fullRange)
{
    // fullRange is only ever set, never cleared, so the caller starts it at false.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return AVPixelFormat(format);
    }
}

// How many bytes a frame must hold, and the distance between its rows.
struct Layout {
    size_t stride;
    size_t size;
};

std::optional<Layout> layoutOf(const V4L2FrameConverter::Frame& frame)
{
    const auto width = size_t(frame.width), height = size_t(frame.height);
    if (frame.format == V4L2PixelFormat::yuyv) {
        // A bytesPerLine of 0 means tightly packed rows.
        size_t stride = frame.bytesPerLine ? frame.bytesPerLine : width * 2;
        if (stride < width * 2)
            return std::nullopt;
        // The last row needs only its own pixels, not a full stride. Example: 640x480 at stride
        // 1280 needs 1280 * 479 + 1280 = 614400 bytes.
        return Layout { stride, stride * (height - 1) + width * 2 };
    }
    size_t stride = frame.bytesPerLine ? frame.bytesPerLine : width;
    if (stride < width)
        return std::nullopt;
    // A luma plane plus half as many chroma rows, rounded up, at one stride. Example: 640x480 at
    // stride 640 needs 640 * 720 = 460800 bytes.
    return Layout { stride, stride * (height + (height + 1) / 2) };
}

void fillBlack(uint8_t* row, int pixels)
{
    // In BGRA byte order this is opaque black.
    static constexpr uint8_t black[4] = { 0, 0, 0, 255 };
    for (int x = 0; x < pixels; ++x)
        std::memcpy(row + size_t(x) * 4, black, 4);
}

}

// Where the picture lands in the buffer: the rest is bars.
struct V4L2FrameConverter::Placement {
    int x, y, width, height;
};

V4L2FrameConverter::V4L2FrameConverter()
    : m_input(av_frame_alloc())
{
    // Without this frame nothing can be converted, so a failed allocation stops the program.
    if (!m_input)
        fatalError("out of memory for a frame", "Kit/V4L2FrameConverter");
}

V4L2FrameConverter::~V4L2FrameConverter()
{
    sws_freeContext(m_scaler);
    av_frame_free(&m_input);
}

bool V4L2FrameConverter::configure(int width, int height, FourCharCode pixelFormat)
{
    // On failure the previous pool and size stay in effect.
    auto pool = PixelBufferPool::create({}, { pixelFormat, width, height, colourDescription() });
    if (!pool)
        return false; // the pool printed why
    m_pool = std::move(pool);
    m_width = width;
    m_height = height;
    return true;
}

V4L2FrameConverter::Result V4L2FrameConverter::convert(const Frame& frame, double zoomFactor)
{
    if (!m_pool)
        fatalError("convert before a successful configure", "Kit/V4L2FrameConverter");
    Result result;
    // The frame is dropped before any decoding when all bufferCount buffers are out.
    auto buffer = m_pool->createPixelBuffer(size_t(bufferCount)).buffer;
    if (!buffer) {
        result.status = Result::Status::noBuffer;
        result.error = "all " + std::to_string(bufferCount) + " buffers are in use";
        return result;
    }
    // For YUYV and NV12 the device's format decides the range; for MJPEG the decoded picture's
    // colour range overrides it below.
    bool fullRange = frame.fullRange;
    bool ready = frame.format == V4L2PixelFormat::mjpeg ? decode(frame, result.error) : wrap(frame, result.error);
    if (!ready) {
        result.status = Result::Status::badFrame;
        return result;
    }
    if (frame.format == V4L2PixelFormat::mjpeg)
        fullRange = m_input->color_range == AVCOL_RANGE_JPEG;
    crop(zoomFactor);
    if (!scale(place(), *buffer, fullRange)) {
        result.status = Result::Status::badFrame;
        result.error = "swscale cannot convert " + std::to_string(m_input->width) + "x" + std::to_string(m_input->height) + " pictures";
        return result;
    }
    result.buffer = std::move(buffer);
    return result;
}

// The device's bytes as a picture, without a copy.
bool V4L2FrameConverter::wrap(const Frame& frame, std::string& error)
{
    const char* name = v4l2PixelFormatName(frame.format);
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
    // The width must be even because two neighbouring pixels share their chroma samples.
    if (frame.width < 2 || frame.height < 2 || frame.width > PixelBuffer::maximumDimension || frame.height > PixelBuffer::maximumDimension || frame.width % 2) {
        error = "a " + std::string(name) + " frame of a size that cannot be: " + size;
        return false;
    }
    auto layout = layoutOf(frame);
    // linesize is an int, so a larger stride cannot be passed on.
    if (!layout || layout->stride > size_t(INT_MAX)) {
        error = "a " + std::string(name) + " frame whose rows are " + std::to_string(frame.bytesPerLine) + " bytes apart at " + size;
        return false;
    }
    if (frame.bytes.size() < layout->size) {
        error = "a short " + std::string(name) + " frame: " + std::to_string(frame.bytes.size()) + " of " + std::to_string(layout->size) + " bytes at " + size;
        return false;
    }
    // This drops any reference to the previous decoded picture before pointing at the device's
    // bytes.
    av_frame_unref(m_input);
    // The pointers are only moved by cropping and read by swscale, which takes them as non-const.
    auto* bytes = const_cast<uint8_t*>(frame.bytes.data());
    m_input->width = frame.width;
    m_input->height = frame.height;
    m_input->data[0] = bytes;
    m_input->linesize[0] = int(layout->stride);
    if (frame.format == V4L2PixelFormat::yuyv) {
        m_input->format = AV_PIX_FMT_YUYV422;
    } else {
        m_input->format = AV_PIX_FMT_NV12;
        // The interleaved chroma plane starts right after the height rows of luma, at the same
        // stride.
        m_input->data[1] = bytes + layout->stride * size_t(frame.height);
        m_input->linesize[1] = int(layout->stride);
    }
    return true;
}

bool V4L2FrameConverter::decode(const Frame& frame, std::string& error)
{
    // The decoder is made on the first MJPEG frame; when that fails it stays null, and the next
    // frame tries again.
    if (!m_decoder && !(m_decoder = V4L2MjpegDecoder::create(error)))
        return false;
    const AVFrame* picture = m_decoder->decode(frame.bytes, error);
    if (!picture)
        return false;
    av_frame_unref(m_input);
    // m_input takes its own reference to the decoded picture's buffers.
    if (av_frame_ref(m_input, picture) < 0) {
        error = "out of memory";
        return false;
    }
    return true;
}

// The centre 1 / zoomFactor of the picture, on even pixels so that every chroma layout stays whole.
void V4L2FrameConverter::crop(double zoomFactor)
{
    // Factors below 1 mean no zoom.
    if (!(zoomFactor >= 1)) // also NaN
        zoomFactor = 1;
    auto side = [zoomFactor](int whole) {
        // Example: a width of 1280 at zoom 2.5 keeps 512. At zoom 1000 the 1 kept rounds down to 0
        // and is clamped up to smallestCrop, 8.
        int kept = evenDown(int(std::lround(whole / zoomFactor)));
        return std::clamp(kept, std::min(smallestCrop, evenDown(whole)), evenDown(whole));
    };
    const int width = side(m_input->width), height = side(m_input->height);
    // The remainder is split with an even left part, and the right part takes the rest. Example:
    // (1280 - 512) / 2 gives 384 on each side.
    m_input->crop_left = size_t(evenDown((m_input->width - width) / 2));
    m_input->crop_right = size_t(m_input->width - width) - m_input->crop_left;
    m_input->crop_top = size_t(evenDown((m_input->height - height) / 2));
    m_input->crop_bottom = size_t(m_input->height - height) - m_input->crop_top;
    // Unaligned cropping crops exactly where asked instead of moving the left edge for alignment;
    // afterwards m_input's width and height are the cropped size.
    av_frame_apply_cropping(m_input, AV_FRAME_CROP_UNALIGNED);
}

// Fits the cropped picture into the buffer keeping its proportions, centred. The left edge is
// kept on 16 bytes, as swscale's vector code wants its rows; that moves the picture at most 3
// pixels off the middle.
V4L2FrameConverter::Placement V4L2FrameConverter::place() const
{
    // Proportions are compared by cross-multiplying in 64 bits, which avoids both division and
    // overflow.
    const int64_t pictureWide = int64_t(m_input->width) * m_height, bufferWide = int64_t(m_width) * m_input->height;
    Placement placement { 0, 0, m_width, m_height };
    if (pictureWide > bufferWide)
        placement.height = std::max(1, int(std::lround(double(m_width) * m_input->height / m_input->width)));
    else if (pictureWide < bufferWide)
        placement.width = std::max(1, int(std::lround(double(m_height) * m_input->width / m_input->height)));
    // Example: a 640x480 picture in a 1280x720 buffer gets width 960, x = 160 & ~3 = 160 and y =
    // 0; 4 bytes per pixel makes the left edge a multiple of 16 bytes.
    placement.x = ((m_width - placement.width) / 2) & ~3;
    placement.y = (m_height - placement.height) / 2;
    return placement;
}

bool V4L2FrameConverter::prepareScaler(const Placement& placement, bool fullRange)
{
    bool jpegRange = false;
    AVPixelFormat format = withoutJpegRange(m_input->format, jpegRange);
    ScalerKey key { m_input->width, m_input->height, format, fullRange || jpegRange, placement.width, placement.height };
    // The context is rebuilt only when the input size, format, range or placement size changes.
    if (m_scaler && key == m_scalerKey)
        return true;
    sws_freeContext(m_scaler);
    m_scaler = sws_getContext(key.width, key.height, format, key.outputWidth, key.outputHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The key is stored even on failure; m_scaler then stays null, so the next frame tries again.
    m_scalerKey = key;
    if (!m_scaler)
        return false;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // The input range follows fullRange and the output is full range; brightness 0, and contrast
    // and saturation of 1 << 16, are the neutral values in 16.16 fixed point.
    sws_setColorspaceDetails(m_scaler, coefficients, key.fullRange, coefficients, 1, 0, 1 << 16, 1 << 16);
    return true;
}

bool V4L2FrameConverter::scale(const Placement& placement, PixelBuffer& buffer, bool fullRange)
{
    if (!prepareScaler(placement, fullRange))
        return false;
    buffer.lockBaseAddress();
    uint8_t* base = buffer.baseAddress();
    const size_t stride = buffer.bytesPerRow();
    // Only the bars are painted, row by row; swscale writes the placement area afterwards.
    for (int y = 0; y < m_height; ++y) {
        if (y < placement.y || y >= placement.y + placement.height) {
            fillBlack(base + size_t(y) * stride, m_width);
        } else {
            fillBlack(base + size_t(y) * stride, placement.x);
            fillBlack(base + size_t(y) * stride + size_t(placement.x + placement.width) * 4, m_width - placement.x - placement.width);
        }
    }
    // BGRA has a single plane, so only the first pointer and stride are used, aimed at the
    // placement's top-left pixel.
    uint8_t* destination[4] = { base + size_t(placement.y) * stride + size_t(placement.x) * 4, nullptr, nullptr, nullptr };
    int destinationStride[4] = { int(stride), 0, 0, 0 };
    // The whole cropped picture goes through in one slice.
    sws_scale(m_scaler, m_input->data, m_input->linesize, 0, m_input->height, destination, destinationStride);
    buffer.unlockBaseAddress();
    return true;
}

}
