#include "Kit/Capture/X11/LetterboxScaler.hpp"

#include "Kit/Media/PixelBuffer.hpp"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace kit {

namespace {

// Opaque black as the frame's B, G, R, A bytes read as one little-endian word.
constexpr uint32_t opaqueBlack = 0xff000000;

void fillRow(PixelBuffer& frame, int row, int from, int to)
{
    auto* pixels = reinterpret_cast<uint32_t*>(frame.baseAddress() + size_t(row) * frame.bytesPerRow());
    std::fill(pixels + from, pixels + to, opaqueBlack);
}

}

LetterboxScaler::~LetterboxScaler()
{
    sws_freeContext(m_context);
}

bool LetterboxScaler::scale(const uint8_t* pixels, const ScreenFrameLayout& layout, PixelBuffer& frame)
{
    const auto& grab = layout.grab;
    const auto& picture = layout.picture;
    m_context = sws_getCachedContext(m_context, grab.width, grab.height, AV_PIX_FMT_BGR0, picture.width, picture.height, AV_PIX_FMT_BGRA,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_context)
        return false;
    frame.lockBaseAddress();
    const uint8_t* source[4] = { pixels, nullptr, nullptr, nullptr };
    const int sourceStride[4] = { grab.width * 4, 0, 0, 0 };
    uint8_t* destination[4] = { frame.baseAddress() + size_t(picture.y) * frame.bytesPerRow() + size_t(picture.x) * 4, nullptr, nullptr, nullptr };
    const int destinationStride[4] = { int(frame.bytesPerRow()), 0, 0, 0 };
    sws_scale(m_context, source, sourceStride, 0, grab.height, destination, destinationStride);
    paintBars(picture, frame);
    frame.unlockBaseAddress();
    return true;
}

// Every frame, since a pooled buffer may come back from a frame laid out another way.
void LetterboxScaler::paintBars(const ScreenFrameLayout::Rect& picture, PixelBuffer& frame)
{
    for (int row = 0; row < frame.height(); ++row) {
        if (row < picture.y || row >= picture.y + picture.height) {
            fillRow(frame, row, 0, frame.width());
            continue;
        }
        fillRow(frame, row, 0, picture.x);
        fillRow(frame, row, picture.x + picture.width, frame.width());
    }
}

}
