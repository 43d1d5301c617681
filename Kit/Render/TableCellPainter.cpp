/*
 * Draws a table cell's own marks with Cairo: a selection fill across the bounds, then a vector
 * accessory symbol centred in the accessory strip. Each symbol is a fixed-size path in points
 * around a centre point. The chevron is always grey, while the checkmark and info circle use the
 * cell's tint or the default blue.
 */
#include "Kit/Render/TableCellPainter.hpp"

#include "Kit/UI/Views/TableViewCell.hpp"

#include <numbers>

namespace kit {

namespace {

const Color selectionGrey = Color::rgb(0.82, 0.82, 0.84);
const Color chevronGrey = Color::rgb(0.77, 0.77, 0.78);
const Color systemBlue = Color::rgb(0, 122 / 255.0, 1);

void setSource(cairo_t* context, const Color& color)
{
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

void chevron(cairo_t* context, double x, double midY)
{
    // The chevron runs from x-4 to x+3 and is 14 points tall, pointing toward the trailing edge.
    cairo_move_to(context, x - 4, midY - 7);
    cairo_line_to(context, x + 3, midY);
    cairo_line_to(context, x - 4, midY + 7);
    setSource(context, chevronGrey);
    cairo_set_line_width(context, 2);
    cairo_stroke(context);
}

void checkmark(cairo_t* context, double x, double midY, const Color& tint)
{
    cairo_move_to(context, x - 7, midY);
    cairo_line_to(context, x - 2, midY + 5);
    cairo_line_to(context, x + 7, midY - 6);
    setSource(context, tint);
    cairo_set_line_width(context, 2);
    cairo_stroke(context);
}

// A ring with an "i" of two strokes: the dot and the stem.
void infoCircle(cairo_t* context, double x, double midY, const Color& tint)
{
    setSource(context, tint);
    cairo_set_line_width(context, 1.5);
    cairo_new_sub_path(context);
    // Radius 10, so the ring spans 20 points. new_sub_path keeps the arc from being joined to any
    // earlier point of the path.
    cairo_arc(context, x, midY, 10, 0, 2 * std::numbers::pi);
    cairo_stroke(context);
    cairo_rectangle(context, x - 1, midY - 6, 2, 2);
    cairo_rectangle(context, x - 1, midY - 2, 2, 8);
    cairo_fill(context);
}

}

void TableCellPainter::draw(cairo_t* context, const TableViewCell& cell)
{
    Rect bounds = cell.bounds();
    cairo_save(context);
    if ((cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != TableViewCell::SelectionStyle::none) {
        setSource(context, selectionGrey);
        cairo_rectangle(context, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
        cairo_fill(context);
    }
    // An accessory view takes precedence: the type's mark is drawn only when the cell has no such
    // view.
    if (!cell.accessoryView() && cell.accessoryType() != TableViewCell::AccessoryType::none) {
        Color tint = cell.tintColor().value_or(systemBlue);
        // The centre sits mid-strip at the trailing edge: with bounds maxX 375 and accessory width
        // 40, the centre is 355.
        double centre = bounds.maxX() - cell.accessoryWidth() / 2, midY = bounds.midY();
        switch (cell.accessoryType()) {
        case TableViewCell::AccessoryType::disclosureIndicator:
            chevron(context, centre, midY);
            break;
        case TableViewCell::AccessoryType::checkmark:
            checkmark(context, centre, midY, tint);
            break;
        case TableViewCell::AccessoryType::detailButton:
            infoCircle(context, centre, midY, tint);
            break;
        case TableViewCell::AccessoryType::detailDisclosureButton:
            // A detail disclosure button puts the circle 12 points before the centre and the
            // chevron 12 after, 24 points apart.
            infoCircle(context, centre - 12, midY, tint);
            chevron(context, centre + 12, midY);
            break;
        case TableViewCell::AccessoryType::none:
            break;
        }
    }
    cairo_restore(context);
}

}
