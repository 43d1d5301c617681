#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <cairo.h>

namespace kit {

class DrawingRecord;
class Layer;
class PicturePainter;
class TextPainter;
class View;

// Draws a view tree back to front on a Cairo context whose user space is in points, as the
// platform composites layers: each view turned and scaled about its centre, its subtree faded as
// one group by its alpha, its background and border on its corner radius (the border inside the
// bounds and above the subviews), its shadow under it all (ShadowPainter), its contents and subviews clipped to the rounded bounds when it
// clips. Hidden and fully transparent views draw nothing, nor does anything under them.
// Contents: a layer's pixel buffer (a camera preview) with its gravity, a button's background
// image, an image view's image with its content mode, a label's text, an alert (AlertPainter), a
// navigation bar's background, title and buttons (NavigationBarPainter), a table cell's selection
// and accessory mark (TableCellPainter). With a record, each layer whose contents it draws is noted
// there with its contents generation.
//
// Thread contract: used on the main thread, like the views it reads.
class ViewPainter {
public:
    ViewPainter(cairo_t* context, TextPainter& text, PicturePainter& pictures, DrawingRecord* record = nullptr);

    // The view where its centre and transform put it in the current user space, which is its
    // superview's bounds (a window: the screen).
    void drawPlaced(const View& view);
    // The view in the current user space taken as its own bounds' coordinates.
    void drawUnplaced(const View& view);

private:
    void drawCasting(const View& view);
    void drawFaded(const View& view);
    void drawBody(const View& view);
    void drawContents(const View& view, const Layer& layer);
    void drawBorder(const View& view, const Layer& layer, double radius);
    void addRoundedRect(const Rect& rect, double radius);

    cairo_t* m_context;
    TextPainter& m_text;
    PicturePainter& m_pictures;
    DrawingRecord* m_record;
};

}
