#include "Kit/Writer/VideoEncoderProbe.hpp"

#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Writer/FFmpegLog.hpp"
#include "Kit/Writer/VideoEncoder.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kit {

namespace {

// Distinct pictures, cycled: more than the most reference frames of any preset, so that no frame
// finds its own grain again.
constexpr int pictureCount = 5;
constexpr int lumaGrain = 9;
constexpr int chromaGrain = 3;
constexpr double textureDepth = 14;

uint32_t nextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A lit gradient with a bright box that moves a little in every picture, under grain.
std::shared_ptr<PixelBuffer> drawPicture(int width, int height, int index, uint32_t& random)
{
    auto buffer = PixelBuffer::create(PixelFormat::bgra, width, height);
    if (!buffer)
        return nullptr;
    buffer->lockBaseAddress();
    int boxX = width / 4 + index * width / 64, boxY = height / 3 + index * height / 96;
    // Fine texture of a few pixels (fabric, foliage in focus), shifted in every picture as a
    // sensor's pattern is: separable, so it costs two sines a row and a column.
    std::vector<double> textureX(static_cast<size_t>(width)), textureY(static_cast<size_t>(height));
    double phaseX = nextRandom(random) % 628 / 100.0, phaseY = nextRandom(random) % 628 / 100.0;
    for (int x = 0; x < width; ++x)
        textureX[size_t(x)] = std::sin(x * 0.9 + phaseX);
    for (int y = 0; y < height; ++y)
        textureY[size_t(y)] = textureDepth * std::sin(y * 0.7 + phaseY);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            bool inBox = x >= boxX && x < boxX + width / 5 && y >= boxY && y < boxY + width / 5;
            int base[3] = { inBox ? 230 : 60 + 120 * y / height, inBox ? 230 : 40 + 150 * x / width, inBox ? 230 : 140 };
            // One random draw gives the pixel's grain: luma from its low bits, chroma from the rest.
            uint32_t grain = nextRandom(random);
            int luma = int(grain % (2 * lumaGrain + 1)) - lumaGrain + int(textureX[size_t(x)] * textureY[size_t(y)]);
            for (int channel = 0; channel < 3; ++channel) {
                grain >>= 8;
                int chroma = int(grain % (2 * chromaGrain + 1)) - chromaGrain;
                row[x * 4 + channel] = uint8_t(std::clamp(base[channel] + luma + chroma, 0, 255));
            }
            row[x * 4 + 3] = 255;
        }
    }
    buffer->unlockBaseAddress();
    return buffer;
}

VideoEncoderSettings probeSettings(int width, int height, double frameRate)
{
    VideoEncoderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.expectedFrameRate = frameRate;
    settings.maxKeyFrameInterval = int(std::lround(frameRate));
    // What the capture output recommends: 10.5 Mbit/s at 1080 x 1920 and 30 frames a second.
    settings.averageBitRate = std::llround(width * double(height) * frameRate * 10'500'000.0 / (1080 * 1920 * 30));
    return settings;
}

// Pixels a second at this preset, or nothing when the encoder would not open.
std::optional<double> measure(VideoEncoderPreset preset, const VideoEncoderSettings& settings, const std::vector<std::shared_ptr<PixelBuffer>>& pictures,
    const std::function<void()>& beforeEachFrame)
{
    std::string error;
    auto encoder = VideoEncoder::create(settings, { preset, true, false }, error);
    if (!encoder)
        return std::nullopt;
    PacketList packets;
    double seconds = 0;
    for (int frame = 0; frame < VideoEncoderProbe::warmUpFrames + VideoEncoderProbe::measuredFrames; ++frame) {
        if (beforeEachFrame)
            beforeEachFrame();
        if (!encoder->encode(*pictures[size_t(frame % pictureCount)], frame * 3000, packets, error))
            return std::nullopt;
        packets.clear();
        if (frame >= VideoEncoderProbe::warmUpFrames)
            seconds += encoder->lastEncodeSeconds();
    }
    return seconds > 0 ? std::optional(VideoEncoderProbe::measuredFrames * double(settings.width) * settings.height / seconds) : std::nullopt;
}

}

VideoEncoderPresetChooser::Speeds VideoEncoderProbe::run(int width, int height, double frameRate, double headroom, const std::function<void()>& beforeEachFrame)
{
    FFmpegLog::install();
    // This thread's priority, which the encoder's own threads inherit.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    VideoEncoderPresetChooser::Speeds speeds {};
    uint32_t random = 0x9E3779B9u;
    std::vector<std::shared_ptr<PixelBuffer>> pictures;
    for (int index = 0; index < pictureCount; ++index) {
        auto picture = drawPicture(width, height, index, random);
        if (!picture)
            return speeds;
        pictures.push_back(std::move(picture));
    }
    auto settings = probeSettings(width, height, frameRate);
    for (auto preset : videoEncoderPresets) {
        auto speed = measure(preset, settings, pictures, beforeEachFrame);
        if (!speed)
            break;
        speeds[size_t(preset)] = speed;
        if (*speed < headroom * frameRate * width * height)
            break;
    }
    return speeds;
}

}
