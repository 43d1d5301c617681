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

// The composed frame is read by someone else after the pass (the encoder, the photo), never by
// the kernel again: streamed past the caches, its rows are written without first being read in,
// a third less memory traffic than a plain copy. The pass ends with a store fence (see run).
void streamPixels(uint32_t* out, const uint32_t* in, size_t count)
{
#if defined(__SSE2__)
    size_t head = std::min(count, ((16 - reinterpret_cast<uintptr_t>(out) % 16) % 16) / 4);
    std::memcpy(out, in, head * 4);
    size_t i = head;
    for (; i + 16 <= count; i += 16) {
        auto* target = reinterpret_cast<__m128i*>(out + i);
        auto* source = reinterpret_cast<const __m128i*>(in + i);
        __m128i a = _mm_loadu_si128(source), b = _mm_loadu_si128(source + 1), c = _mm_loadu_si128(source + 2), d = _mm_loadu_si128(source + 3);
        _mm_stream_si128(target, a);
        _mm_stream_si128(target + 1, b);
        _mm_stream_si128(target + 2, c);
        _mm_stream_si128(target + 3, d);
    }
    std::memcpy(out + i, in + i, (count - i) * 4);
#else
    std::memcpy(out, in, count * 4);
#endif
}

void copySpan(uint32_t* out, const kit::Texture* full, int32_t y, int32_t begin, int32_t end)
{
    if (begin >= end)
        return;
    int32_t available = 0;
    if (full && y < int32_t(full->height()))
        available = std::clamp(int32_t(full->width()) - begin, 0, end - begin);
    if (available > 0)
        streamPixels(out + begin, full->row(size_t(y)) + begin, size_t(available));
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

#if defined(__SSE2__)

// The PiP frame's two source rows of one window row blended into one, across the columns the
// window samples, read from start to end (the taps, a few pixels apart, stalled on memory at
// every new cache line when they read the rows directly). The window's next row samples rows a
// few further down, where the hardware prefetcher does not look: those are fetched meanwhile.
void blendRows(uint32_t* out, const uint32_t* upper, const uint32_t* lower, size_t count, uint32_t lowerWeight, const uint32_t* nextUpper, const uint32_t* nextLower)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightB = _mm_set1_epi16(int16_t(lowerWeight));
    const __m128i weightA = _mm_set1_epi16(int16_t(weightOne - lowerWeight));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if (i % 16 == 0) {
            _mm_prefetch(reinterpret_cast<const char*>(nextUpper + i), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(nextLower + i), _MM_HINT_T0);
        }
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), weightA), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weightB));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), weightA), _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), weightB));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)));
    }
    for (; i < count; ++i)
        out[i] = blend(upper[i], lower[i], lowerWeight);
}

// The window row from the blended row: each output pixel from its two neighbours, which sit side
// by side, so one 8-byte load fetches both and all four channels are blended at once.
void drawPipRowFromBlend(uint32_t* out, const uint32_t* blended, size_t firstColumn, const ColumnTaps& columns)
{
    const __m128i zero = _mm_setzero_si128();
    auto* lanes = reinterpret_cast<const __m128i*>(columns.lanes.data());
    for (size_t i = 0; i < columns.taps.size(); ++i) {
        __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(blended + (size_t(columns.taps[i].first) - firstColumn))), zero);
        pair = _mm_mullo_epi16(pair, _mm_loadu_si128(lanes + i));
        __m128i pixel = _mm_srli_epi16(_mm_add_epi16(pair, _mm_srli_si128(pair, 8)), 8);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, zero)));
    }
}

#endif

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
    auto rowTap = [&](int32_t y) { return tapAt(sourceCoordinate(y, placement.centreY, placement.scale, pip->height()), int32_t(pip->height())); };
#if defined(__SSE2__)
    // The source columns the window samples, and their two rows blended.
    bool paired = pip && pip->width() > 1;
    size_t firstColumn = 0;
    std::vector<uint32_t> blended;
    if (bandHasPip && paired) {
        firstColumn = size_t(columns.taps.front().first);
        blended.resize(size_t(columns.taps.back().second) + 1 - firstColumn);
    }
#endif

    for (int32_t y = yBegin; y < yEnd; ++y) {
        uint32_t* out = output->row(size_t(y));
        bool rowHasPip = bandHasPip && y >= placement.top && y < placement.bottom;
        if (!rowHasPip) {
            copySpan(out, full, y, xBegin, xEnd);
            continue;
        }
        copySpan(out, full, y, xBegin, pipBegin);
        Tap row = rowTap(y);
        const uint32_t* upper = pip->row(size_t(row.first));
        const uint32_t* lower = pip->row(size_t(row.second));
#if defined(__SSE2__)
        if (paired) {
            Tap next = y + 1 < placement.bottom ? rowTap(y + 1) : row;
            blendRows(blended.data(), upper + firstColumn, lower + firstColumn, blended.size(), row.weight,
                pip->row(size_t(next.first)) + firstColumn, pip->row(size_t(next.second)) + firstColumn);
            drawPipRowFromBlend(out + pipBegin, blended.data(), firstColumn, columns);
        } else {
            drawPipRowSingle(out + pipBegin, upper, lower, columns, row.weight);
        }
#else
        drawPipRowSingle(out + pipBegin, upper, lower, columns, row.weight);
#endif
        copySpan(out, full, y, pipEnd, xEnd);
    }
#if defined(__SSE2__)
    // Streamed stores are weakly ordered: they must all be out before the band is reported done.
    _mm_sfence();
#endif
}
