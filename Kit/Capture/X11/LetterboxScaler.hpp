#pragma once

#include "Kit/Capture/X11/ScreenFrameLayout.hpp"

#include <cstdint>

struct SwsContext;

namespace kit {

class PixelBuffer;

// Puts a part of the screen into a camera frame in one pass: swscale reads the grabbed pixels
// (BGR0, as X11ScreenGrabber gives them) and writes the converted, scaled picture straight into
// the frame's picture rectangle; only the black bars around it are painted apart. The swscale
// context is kept while the sizes stay the same (sws_getCachedContext), so a steady stream
// prepares it once.
//
// Thread contract: thread-bound to its user (the screen source's grab thread).
class LetterboxScaler {
public:
    LetterboxScaler() = default;
    ~LetterboxScaler();
    LetterboxScaler(const LetterboxScaler&) = delete;
    LetterboxScaler& operator=(const LetterboxScaler&) = delete;

    // `pixels`: layout.grab's rows, layout.grab.width * 4 bytes each, one after the other. False
    // when swscale cannot make a context for the sizes (the frame is then left as it was).
    bool scale(const uint8_t* pixels, const ScreenFrameLayout& layout, PixelBuffer& frame);

private:
    static void paintBars(const ScreenFrameLayout::Rect& picture, PixelBuffer& frame);

    SwsContext* m_context { nullptr };
};

}
