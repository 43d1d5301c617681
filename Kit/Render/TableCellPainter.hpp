#pragma once

#include <cairo.h>

namespace kit {

class TableViewCell;

// Draws what a table cell shows beyond its subviews: the grey of a selected or highlighted row
// (unless its selection style is none), and its accessory type's mark in the strip the cell
// leaves for it at the trailing edge: a grey chevron for a disclosure indicator, a checkmark in
// the tint colour, an info circle for a detail button (with the chevron for a detail disclosure
// button). An accessory view is a subview and draws itself.
//
// Thread contract: main thread, like the view.
class TableCellPainter {
public:
    static void draw(cairo_t* context, const TableViewCell& cell);
};

}
