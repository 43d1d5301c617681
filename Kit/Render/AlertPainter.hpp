#pragma once

#include <cairo.h>

namespace kit {

class AlertView;
class TextPainter;

// Draws an alert view as the platform shows an alert or an action sheet: the screen dimmed, the
// rounded boxes of AlertLayout with the title, the message and a button per action, hairlines
// between them.
//
// Thread contract: main thread, like the view.
class AlertPainter {
public:
    static void draw(cairo_t* context, TextPainter& text, const AlertView& view);
};

}
