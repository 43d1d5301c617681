/*
 * Drives the window code without a screen: use selects SDL's offscreen video with a software
 * renderer through the environment, and drop clears those variables again. Mouse events are built
 * for the desktop window's ID, converted from screen to window points, and pushed onto SDL's
 * queue, where the window's next frame reads them.
 */
#include "Tests/Shell/OffscreenDesktop.hpp"

#include "Kit/Shell/DesktopWindow.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kit::testing {

void OffscreenDesktop::use()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

void OffscreenDesktop::drop()
{
    for (auto* name : { "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION" })
        unsetenv(name);
}

bool OffscreenDesktop::mouse(const DesktopWindow& desktop, uint32_t type, Point screenPoint)
{
    // SDL event coordinates are integers, so the window point is rounded: 10.6 becomes 11.
    auto at = desktop.windowPoint(screenPoint);
    SDL_Event event {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = desktop.windowID();
        event.motion.x = int(std::lround(at.x));
        event.motion.y = int(std::lround(at.y));
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.windowID = desktop.windowID();
        event.button.button = SDL_BUTTON_LEFT;
        // The press state follows the event type, so an up event says released.
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = int(std::lround(at.x));
        event.button.y = int(std::lround(at.y));
    }
    if (SDL_PushEvent(&event) == 1)
        return true;
    ADD_FAILURE() << "SDL refused the event: " << SDL_GetError();
    return false;
}

bool OffscreenDesktop::click(const DesktopWindow& desktop, Point screenPoint)
{
    // The up event is pushed only if the down event was queued.
    return mouse(desktop, SDL_MOUSEBUTTONDOWN, screenPoint) && mouse(desktop, SDL_MOUSEBUTTONUP, screenPoint);
}

}
