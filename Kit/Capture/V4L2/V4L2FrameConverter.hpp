#pragma once

#include "Kit/Capture/V4L2/V4L2PixelFormat.hpp"
#include "Kit/Foundation/FourCharCode.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct AVFrame;
struct SwsContext;

namespace kit {

class PixelBuffer;
class PixelBufferPool;
class V4L2MjpegDecoder;

// Turns one frame as a webcam gave it (YUYV, NV12 or motion JPEG bytes) into a BGRA buffer of the
// configured size. Digital zoom keeps the centre 1 / factor of the frame; what remains is fitted
// into the buffer keeping its proportions, with black bars where they differ (a 4:3 camera in a
// 16:9 frame shows the whole picture, narrower, rather than losing its top and bottom). libswscale
// scales and converts colour; motion JPEG is decoded by libavcodec first.
//
// Uncompressed frames are taken as BT.601, limited range unless the frame says full (what UVC
// cameras send); JPEG pictures carry their own range.
//
// Thread contract: thread-bound to its owner (the capture thread); the buffers it hands out may
// be released on any thread.
class V4L2FrameConverter {
public:
    // Buffers the converter owns: a consumer holding them all makes it drop frames.
    static constexpr int bufferCount = 6;

    struct Frame {
        V4L2PixelFormat format { V4L2PixelFormat::yuyv };
        int width { 0 };
        int height { 0 };
        // The distance between rows of the (first) plane; 0 for rows without padding.
        size_t bytesPerLine { 0 };
        bool fullRange { false };
        std::span<const uint8_t> bytes;
    };
    struct Result {
        enum class Status { converted, noBuffer, badFrame };
        Status status { Status::converted };
        std::shared_ptr<PixelBuffer> buffer; // null unless converted
        std::string error;                   // why, unless converted
    };

    V4L2FrameConverter();
    ~V4L2FrameConverter();
    V4L2FrameConverter(const V4L2FrameConverter&) = delete;
    V4L2FrameConverter& operator=(const V4L2FrameConverter&) = delete;

    // The buffers to make: one of the 32-bit BGRA formats, a size a pixel buffer can have. False
    // (and one console line) otherwise.
    bool configure(int width, int height, FourCharCode pixelFormat);
    // `zoomFactor` below 1 counts as 1. A programming error before a successful configure.
    Result convert(const Frame& frame, double zoomFactor);

private:
    struct Placement;

    bool wrap(const Frame& frame, std::string& error);
    bool decode(const Frame& frame, std::string& error);
    void crop(double zoomFactor);
    Placement place() const;
    bool prepareScaler(const Placement& placement, bool fullRange);
    bool scale(const Placement& placement, PixelBuffer& buffer, bool fullRange);

    std::shared_ptr<PixelBufferPool> m_pool;
    int m_width { 0 };
    int m_height { 0 };
    std::unique_ptr<V4L2MjpegDecoder> m_decoder;
    // The frame being converted: the device's bytes wrapped, or the decoded picture referenced.
    AVFrame* m_input { nullptr };
    SwsContext* m_scaler { nullptr };
    // What m_scaler was made for, to make it again only when the picture, its range, the zoom's
    // crop or the configured size change.
    struct ScalerKey {
        int width = 0, height = 0, format = -1;
        bool fullRange = false;
        int outputWidth = 0, outputHeight = 0;
        bool operator==(const ScalerKey&) const = default;
    } m_scalerKey;
};

}
