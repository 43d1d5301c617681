#include "Resources/Shaders/ReporterMixerKernel.hpp"

#include "Kit/Compute/Texture.hpp"
#include "Resources/Shaders/MixerParameters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif

namespace {

// Fixed-point weights: 8 fractional bits, so a weight runs from 0 to 256.
constexpr uint32_t weightOne = 256;

// Where an output row or column samples the PiP frame: the source index of the first of two
// neighbours and the weight of the second. Taps at the edge are clamped into the frame.
struct Tap {
    int32_t first;
    int32_t second;
    uint32_t weight;
};

Tap tapAt(double sourceCoordinate, int32_t sourceSize)
{
    double floored = std::floor(sourceCoordinate);
    if (floored < 0)
        return { 0, std::min(1, sourceSize - 1), 0 };
    if (floored >= sourceSize - 1)
        return { std::max(0, sourceSize - 2), sourceSize - 1, sourceSize > 1 ? weightOne : 0 };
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

// Blends two BGRA pixels, two channels at a time in 16-bit lanes of one 32-bit word.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weightB)
{
    uint32_t weightA = weightOne - weightB;
    uint32_t redBlue = ((a & 0x00FF00FFu) * weightA + (b & 0x00FF00FFu) * weightB) >> 8;
    uint32_t alphaGreen = ((a >> 8) & 0x00FF00FFu) * weightA + ((b >> 8) & 0x00FF00FFu) * weightB;
    return (redBlue & 0x00FF00FFu) | (alphaGreen & 0xFF00FF00u);
}

// The window's columns, worked out once per band: where each samples the PiP frame, and its
// weights as eight 16-bit lanes (four for the first neighbour's channels, four for the second's).
struct ColumnTaps {
    std::vector<Tap> taps;
    std::vector<uint16_t> lanes;

    void reserve(size_t count)
    {
        taps.reserve(count);
        lanes.reserve(count * 8);
    }

    void add(Tap tap)
    {
        taps.push_back(tap);
        auto rest = uint16_t(weightOne - tap.weight);
        for (uint16_t lane : { rest, rest, rest, rest, uint16_t(tap.weight), uint16_t(tap.weight), uint16_t(tap.weight), uint16_t(tap.weight) })
            lanes.push_back(lane);
    }
};

// One output pixel from its four neighbours, two blends across and one down: for a PiP frame one
// pixel wide, where neighbours are not pairs, and where SSE2 is missing.
void drawPipRowSingle(uint32_t* out, const uint32_t* upper, const uint32_t* lower, const ColumnTaps& columns, uint32_t rowWeight)
{
    for (size_t i = 0; i < columns.taps.size(); ++i) {
        const Tap& c = columns.taps[i];
        out[i] = blend(blend(upper[c.first], upper[c.second], c.weight), blend(lower[c.first], lower[c.second], c.weight), rowWeight);
    }
}

// One output pixel from its four neighbours: the two neighbours of a row sit side by side, so
// one 8-byte load fetches both, and all four channels are blended at once in 16-bit lanes.
void drawPipRowPaired(uint32_t* out, const uint32_t* upper, const uint32_t* lower, const ColumnTaps& columns, uint32_t rowWeight)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowerWeight = _mm_set1_epi16(int16_t(rowWeight));
    const __m128i upperWeight = _mm_set1_epi16(int16_t(weightOne - rowWeight));
    auto* lanes = reinterpret_cast<const __m128i*>(columns.lanes.data());
    for (size_t i = 0; i < columns.taps.size(); ++i) {
        int32_t first = columns.taps[i].first;
        __m128i weights = _mm_loadu_si128(lanes + i);
        __m128i top = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + first)), zero), weights);
        __m128i bottom = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + first)), zero), weights);
        top = _mm_srli_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), 8);
        bottom = _mm_srli_epi16(_mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)), 8);
        __m128i pixel = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, upperWeight), _mm_mullo_epi16(bottom, lowerWeight)), 8);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, zero)));
    }
#else
    drawPipRowSingle(out, upper, lower, columns, rowWeight);
#endif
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
    // Only bands that cross the window need its columns.
    bool bandHasPip = !placement.isEmpty() && pipBegin < pipEnd && yBegin < placement.bottom && yEnd > placement.top;
    ColumnTaps columns;
    if (bandHasPip) {
        columns.reserve(size_t(pipEnd - pipBegin));
        for (int32_t x = pipBegin; x < pipEnd; ++x)
            columns.add(tapAt(sourceCoordinate(x, placement.centreX, placement.scale, pip->width()), int32_t(pip->width())));
    }
    auto drawPipRow = pip && pip->width() > 1 ? drawPipRowPaired : drawPipRowSingle;

    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint32_t* out = output->row(size_t(y));
        bool rowHasPip = bandHasPip && y >= placement.top && y < placement.bottom;
        if (!rowHasPip) {
            copySpan(out, full, y, xBegin, xEnd);
            continue;
        }
        copySpan(out, full, y, xBegin, pipBegin);
        Tap row = tapAt(sourceCoordinate(y, placement.centreY, placement.scale, pip->height()), int32_t(pip->height()));
        drawPipRow(out + pipBegin, pip->row(size_t(row.first)), pip->row(size_t(row.second)), columns, row.weight);
        copySpan(out, full, y, pipEnd, xEnd);
    }
}
