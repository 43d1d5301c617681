#include "Tests/Support/SyntheticPicture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::testing {

namespace {

using Layout = SyntheticCameraSource::Layout;

// Limited-range luma: black 16, white 235. A block is read only when it is clearly either.
constexpr double lumaMiddle = 125.5;
constexpr double lumaMargin = 50;
// The marker is white; the brightest other thing near a corner, the bar, is a tint at about 163
// and never covers a whole marker square.
constexpr double markerLuma = 190;

// A sample is of a colour's hue when it points within this angle of it in the Cb-Cr plane and
// is at least this share of its saturation.
constexpr double hueAngleDegrees = 25;
constexpr double minimumSaturationShare = 0.35;
// Samples looked at in a rectangle for its hue, at most: enough for a share to the percent.
constexpr double hueSamples = 20000;

}

std::string describe(SyntheticCamera camera)
{
    switch (camera) {
    case SyntheticCamera::back:
        return "back";
    case SyntheticCamera::front:
        return "front";
    case SyntheticCamera::unknown:
        break;
    }
    return "unknown";
}

SyntheticPicture::SyntheticPicture(const ProbedFrame& frame)
    : m_width(frame.width)
    , m_height(frame.height)
    , m_luma(frame.luma)
    , m_cb(size_t(frame.width) * size_t(frame.height))
    , m_cr(m_cb.size())
{
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            auto sample = frame.at(x, y);
            m_cb[size_t(y) * size_t(m_width) + size_t(x)] = uint8_t(sample.cb);
            m_cr[size_t(y) * size_t(m_width) + size_t(x)] = uint8_t(sample.cr);
        }
    }
}

void SyntheticPicture::loadBGRA(const uint8_t* pixels, int width, int height, size_t bytesPerRow)
{
    m_width = width;
    m_height = height;
    size_t count = size_t(width) * size_t(height);
    m_luma.resize(count);
    m_cb.resize(count);
    m_cr.resize(count);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            auto sample = bt709(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
            size_t i = size_t(y) * size_t(width) + size_t(x);
            m_luma[i] = uint8_t(sample.y);
            m_cb[i] = uint8_t(sample.cb);
            m_cr[i] = uint8_t(sample.cr);
        }
    }
}

YCbCr SyntheticPicture::at(int x, int y) const
{
    size_t i = size_t(y) * size_t(m_width) + size_t(x);
    return { m_luma[i], m_cb[i], m_cr[i] };
}

double SyntheticPicture::meanLuma(PictureRect region) const
{
    int left = std::max(region.x, 0), top = std::max(region.y, 0);
    int right = std::min(region.x + region.width, m_width), bottom = std::min(region.y + region.height, m_height);
    if (left >= right || top >= bottom)
        return 0;
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            sum += m_luma[size_t(y) * size_t(m_width) + size_t(x)];
    return sum / (double(right - left) * double(bottom - top));
}

double SyntheticPicture::shareOf(SyntheticCameraSource::Colour colour, PictureRect region) const
{
    auto reference = bt709(colour.red, colour.green, colour.blue);
    double referenceCb = reference.cb - 128, referenceCr = reference.cr - 128;
    double referenceLength = std::hypot(referenceCb, referenceCr);
    double minimumCosine = std::cos(hueAngleDegrees * std::numbers::pi / 180);

    int left = std::max(region.x, 0), top = std::max(region.y, 0);
    int right = std::min(region.x + region.width, m_width), bottom = std::min(region.y + region.height, m_height);
    if (left >= right || top >= bottom || referenceLength == 0)
        return 0;
    int step = std::max(1, int(std::sqrt(double(right - left) * double(bottom - top) / hueSamples)));
    int matching = 0, total = 0;
    for (int y = top; y < bottom; y += step) {
        for (int x = left; x < right; x += step) {
            auto sample = at(x, y);
            double cb = sample.cb - 128, cr = sample.cr - 128;
            double length = std::hypot(cb, cr);
            bool saturated = length >= minimumSaturationShare * referenceLength;
            matching += saturated && cb * referenceCb + cr * referenceCr >= minimumCosine * length * referenceLength;
            ++total;
        }
    }
    return double(matching) / total;
}

SyntheticCamera SyntheticPicture::camera(PictureRect region) const
{
    if (shareOf(SyntheticCameraSource::backColour, region) > 0.5)
        return SyntheticCamera::back;
    if (shareOf(SyntheticCameraSource::frontColour, region) > 0.5)
        return SyntheticCamera::front;
    return SyntheticCamera::unknown;
}

int SyntheticReading::quarterTurnsClockwise() const
{
    // Without a transposition, both flips are a half turn and the vertical flip alone is a
    // mirror and a half turn. With it, (y, x) flipped across the width is a clockwise quarter
    // turn, across the height an anticlockwise one; flipped both ways or neither, a mirror first
    // makes them the clockwise and the anticlockwise turn.
    if (!transposed)
        return flippedVertically ? 2 : 0;
    return flippedHorizontally ? 1 : 3;
}

namespace {

// The middle half of a square run of blocks, in the region's pixels, where the source drew it
// and then turned as `orientation` says: the middle stays clear of the coding's smearing at
// block edges.
PictureRect blockRect(PictureRect region, const SyntheticReading& orientation, int column, int row, int blocks)
{
    int sensorWidth = orientation.transposed ? region.height : region.width;
    int block = Layout::blockSize(sensorWidth);
    int margin = block / 4;
    PictureRect rect { column * block + margin, row * block + margin, blocks * block - 2 * margin, blocks * block - 2 * margin };
    if (orientation.transposed)
        rect = { rect.y, rect.x, rect.height, rect.width };
    if (orientation.flippedHorizontally)
        rect.x = region.width - rect.x - rect.width;
    if (orientation.flippedVertically)
        rect.y = region.height - rect.y - rect.height;
    rect.x += region.x;
    rect.y += region.y;
    return rect;
}

}

std::optional<int> SyntheticPicture::readBits(PictureRect region, const SyntheticReading& orientation, int column, int row, int bits) const
{
    int value = 0;
    for (int bit = 0; bit < bits; ++bit) {
        double luma = meanLuma(blockRect(region, orientation, column + bit, row, 1));
        if (std::abs(luma - lumaMiddle) < lumaMargin)
            return std::nullopt;
        value = value << 1 | (luma > lumaMiddle);
    }
    return value;
}

std::optional<SyntheticReading> SyntheticPicture::readAs(PictureRect region, SyntheticReading orientation) const
{
    if (meanLuma(blockRect(region, orientation, Layout::markerColumn, Layout::markerRow, Layout::markerBlocks)) < markerLuma)
        return std::nullopt;
    auto counter = readBits(region, orientation, Layout::counterColumn, Layout::counterRow, Layout::counterBits);
    auto identity = readBits(region, orientation, Layout::identityColumn, Layout::identityRow, Layout::identityBits);
    if (!counter || !identity)
        return std::nullopt;
    orientation.counter = *counter;
    orientation.identity = *identity;
    return orientation;
}

std::optional<SyntheticReading> SyntheticPicture::read(PictureRect region) const
{
    std::optional<SyntheticReading> found;
    for (int way = 0; way < 8; ++way) {
        SyntheticReading orientation;
        orientation.transposed = way & 4;
        orientation.flippedHorizontally = way & 1;
        orientation.flippedVertically = way & 2;
        auto reading = readAs(region, orientation);
        if (!reading)
            continue;
        if (found)
            return std::nullopt; // read more than one way: not a synthetic picture
        found = reading;
    }
    return found;
}

}
