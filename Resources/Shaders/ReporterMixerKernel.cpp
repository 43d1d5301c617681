#include "Resources/Shaders/ReporterMixerKernel.hpp"

#include "Kit/Compute/Texture.hpp"
#include "Resources/Shaders/MixerParameters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Fixed-point weights: 8 fractional bits, so a weight runs from 0 to 256.
constexpr uint32_t weightOne = 256;

// Blends two BGRA pixels, two channels at a time in 16-bit lanes of one 32-bit word.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weightB)
{
    uint32_t weightA = weightOne - weightB;
    uint32_t redBlue = ((a & 0x00FF00FFu) * weightA + (b & 0x00FF00FFu) * weightB) >> 8;
    uint32_t alphaGreen = ((a >> 8) & 0x00FF00FFu) * weightA + ((b >> 8) & 0x00FF00FFu) * weightB;
    return (redBlue & 0x00FF00FFu) | (alphaGreen & 0xFF00FF00u);
}

// Where one output column or row samples the PiP frame: two neighbouring source indices and the
// weight of the second.
struct Tap {
    int32_t first;
    int32_t second;
    uint32_t weight;
};

Tap tapAt(double sourceCoordinate, int32_t sourceSize)
{
    double floored = std::floor(sourceCoordinate);
    if (floored < 0)
        return { 0, 0, 0 };
    if (floored >= sourceSize - 1)
        return { sourceSize - 1, sourceSize - 1, 0 };
    auto first = int32_t(floored);
    auto weight = uint32_t(std::lround((sourceCoordinate - floored) * weightOne));
    return { first, first + 1, weight };
}

// The PiP rectangle in whole output pixels, and how it maps onto the PiP frame: scaled to cover
// the rectangle and centred, the overflow cropped.
struct Placement {
    int32_t left = 0, top = 0, right = 0, bottom = 0; // [left, right) × [top, bottom), clipped
    double centreX = 0, centreY = 0, scale = 1;
    bool isEmpty() const { return left >= right || top >= bottom; }
};

int32_t clampedPixel(double value, int32_t limit)
{
    return int32_t(std::lround(std::clamp(value, 0.0, double(limit))));
}

Placement placementFor(const MixerParameters& p, const kit::Texture* pip, int32_t width, int32_t height)
{
    Placement placement;
    double x = p.pipPosition.x, y = p.pipPosition.y, w = p.pipSize.x, h = p.pipSize.y;
    if (!pip || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return placement;
    placement.left = clampedPixel(x, width);
    placement.right = clampedPixel(x + w, width);
    placement.top = clampedPixel(y, height);
    placement.bottom = clampedPixel(y + h, height);
    placement.centreX = x + w / 2;
    placement.centreY = y + h / 2;
    placement.scale = std::max(w / double(pip->width()), h / double(pip->height()));
    return placement;
}

// Source coordinate (in pixel-centre terms) that an output pixel's centre maps to.
double sourceCoordinate(int32_t outputPixel, double centre, double scale, size_t sourceSize)
{
    return (outputPixel + 0.5 - centre) / scale + double(sourceSize) / 2 - 0.5;
}

void copySpan(uint32_t* out, const kit::Texture* full, int32_t y, int32_t begin, int32_t end)
{
    if (begin >= end)
        return;
    int32_t available = 0;
    if (full && y < int32_t(full->height()))
        available = std::clamp(int32_t(full->width()) - begin, 0, end - begin);
    if (available > 0)
        std::memcpy(out + begin, full->row(size_t(y)) + begin, size_t(available) * 4);
    if (available < end - begin)
        std::memset(out + begin + available, 0, size_t(end - begin - available) * 4);
}

void drawPipSpan(uint32_t* out, const kit::Texture& pip, const Tap& rowTap, const std::vector<Tap>& columns, int32_t columnOffset, int32_t begin, int32_t end)
{
    const uint32_t* upper = pip.row(size_t(rowTap.first));
    const uint32_t* lower = pip.row(size_t(rowTap.second));
    uint32_t rowWeight = rowTap.weight;
    for (int32_t x = begin; x < end; ++x) {
        const Tap& c = columns[size_t(x - columnOffset)];
        uint32_t top = blend(upper[c.first], upper[c.second], c.weight);
        uint32_t bottom = blend(lower[c.first], lower[c.second], c.weight);
        out[x] = blend(top, bottom, rowWeight);
    }
}

}

kit::KernelDescriptor ReporterMixerKernel::descriptor()
{
    return { name, &ReporterMixerKernel::run, { 2 } };
}

void ReporterMixerKernel::run(const kit::KernelArguments& arguments, const kit::ThreadRegion& region)
{
    const kit::Texture* full = arguments.texture(0);
    const kit::Texture* pip = arguments.texture(1);
    const kit::Texture* output = arguments.texture(2);
    MixerParameters parameters;
    if (!output || !arguments.read(0, parameters))
        return;

    auto width = int32_t(output->width());
    auto height = int32_t(output->height());
    int32_t xBegin = std::min<int64_t>(region.xBegin, width);
    int32_t xEnd = std::min<int64_t>(region.xEnd, width);
    int32_t yBegin = std::min<int64_t>(region.yBegin, height);
    int32_t yEnd = std::min<int64_t>(region.yEnd, height);
    if (xBegin >= xEnd)
        return;

    Placement placement = placementFor(parameters, pip, width, height);
    int32_t pipBegin = std::clamp(placement.left, xBegin, xEnd);
    int32_t pipEnd = std::clamp(placement.right, pipBegin, xEnd);
    std::vector<Tap> columns;
    if (!placement.isEmpty()) {
        columns.reserve(size_t(pipEnd - pipBegin));
        for (int32_t x = pipBegin; x < pipEnd; ++x)
            columns.push_back(tapAt(sourceCoordinate(x, placement.centreX, placement.scale, pip->width()), int32_t(pip->width())));
    }

    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint32_t* out = output->row(size_t(y));
        bool rowHasPip = !placement.isEmpty() && y >= placement.top && y < placement.bottom && pipBegin < pipEnd;
        if (!rowHasPip) {
            copySpan(out, full, y, xBegin, xEnd);
            continue;
        }
        copySpan(out, full, y, xBegin, pipBegin);
        Tap rowTap = tapAt(sourceCoordinate(y, placement.centreY, placement.scale, pip->height()), int32_t(pip->height()));
        drawPipSpan(out, *pip, rowTap, columns, pipBegin, pipBegin, pipEnd);
        copySpan(out, full, y, pipEnd, xEnd);
    }
}
