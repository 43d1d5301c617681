#pragma once

#include <cairo.h>

namespace kit {

class NavigationBar;
class TextPainter;

// Draws a navigation bar's own parts: its background (the appearance's colour, else the bar
// tint, else the platform's light bar; none when transparent), the hairline under it, the top
// item's title centred, its bar buttons in the tint colour (the left one or a back button named
// after the item below) at the edges.
//
// Thread contract: main thread, like the view.
class NavigationBarPainter {
public:
    static void draw(cairo_t* context, TextPainter& text, const NavigationBar& bar);
};

}
