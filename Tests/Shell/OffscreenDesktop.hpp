#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <cstdint>

namespace kit {
class DesktopWindow;
}

namespace kit::testing {

// The window path without a screen, for the window tests: SDL's offscreen video driver with its
// software renderer, and the desktop's mouse as SDL reports it, pushed onto SDL's event queue for
// the window's next frame() to read.
//
// SDL's software renderer draws into a plain framebuffer: the GL driver an accelerated renderer (or
// an accelerated framebuffer) would set up keeps allocations for the process's life and is
// unloaded at SDL_Quit, so LeakSanitizer can neither name nor excuse them. What the host draws is
// the same either way.
class OffscreenDesktop {
public:
    static void use();
    static void drop();

    // A button event (SDL_MOUSEBUTTONDOWN or UP) or a motion with the button held, at a point of the
    // screen. False (with SDL's reason in the test's output) when SDL refuses the event.
    static bool mouse(const DesktopWindow& desktop, uint32_t type, Point screenPoint);
    // The button going down and up at the point.
    static bool click(const DesktopWindow& desktop, Point screenPoint);
};

}
