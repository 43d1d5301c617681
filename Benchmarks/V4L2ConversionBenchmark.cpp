// What a webcam's frame costs to become a 1920 x 1080 BGRA buffer (V4L2FrameConverter): YUYV and
// NV12 converted by swscale, motion JPEG decoded by libavcodec first. The JPEG is a textured
// picture at a webcam's usual quality, so decoding costs what a real scene's would. Each buffer
// is released at once, so the pool never runs dry.

#include "Kit/Capture/V4L2/V4L2FrameConverter.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/JPEGCodec.hpp"
#include "Kit/Media/PixelBuffer.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using kit::V4L2FrameConverter;
using kit::V4L2PixelFormat;

constexpr int outputWidth = 1920;
constexpr int outputHeight = 1080;

// Gradients under fine noise: detail everywhere, as a sensor's picture has.
std::vector<uint8_t> texturedJpeg(int width, int height)
{
    auto bitmap = kit::Bitmap::create(width, height);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525 + 1013904223;
            int grain = int(noise >> 28) - 8;
            auto channel = [grain](int value) { return uint8_t(std::clamp(value + grain, 0, 255)); };
            bitmap->setPixel(x, y, { channel(x * 255 / width), channel(y * 255 / height), channel((x + y) * 255 / (width + height)), 255 });
        }
    }
    return kit::JPEGCodec::encode(*bitmap, kit::ImageOrientation::up, 0.8).bytes.value();
}

std::vector<uint8_t> uncompressed(V4L2PixelFormat format, int width, int height)
{
    size_t size = format == V4L2PixelFormat::yuyv ? size_t(width) * height * 2 : size_t(width) * height * 3 / 2;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + i / 4096);
    return bytes;
}

void convert(benchmark::State& state, V4L2PixelFormat format, int width, int height, double zoom)
{
    auto bytes = format == V4L2PixelFormat::mjpeg ? texturedJpeg(width, height) : uncompressed(format, width, height);
    V4L2FrameConverter converter;
    if (!converter.configure(outputWidth, outputHeight, kit::PixelFormat::lossyBGRA)) {
        state.SkipWithError("configure failed");
        return;
    }
    const V4L2FrameConverter::Frame frame { format, width, height, 0, false, bytes };
    for (auto _ : state) {
        auto result = converter.convert(frame, zoom);
        if (!result.buffer) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.buffer->baseAddress());
    }
    state.counters["jpegKilobytes"] = format == V4L2PixelFormat::mjpeg ? double(bytes.size()) / 1024 : 0;
}

BENCHMARK_CAPTURE(convert, YUYV_1080p, V4L2PixelFormat::yuyv, 1920, 1080, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, NV12_1080p, V4L2PixelFormat::nv12, 1920, 1080, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, MJPEG_1080p, V4L2PixelFormat::mjpeg, 1920, 1080, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, MJPEG_1080p_zoom2, V4L2PixelFormat::mjpeg, 1920, 1080, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, YUYV_640x480_to_1080p, V4L2PixelFormat::yuyv, 640, 480, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convert, MJPEG_720p_to_1080p, V4L2PixelFormat::mjpeg, 1280, 720, 1.0)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
