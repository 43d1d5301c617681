#include "Kit/Render/ViewPainter.hpp"

#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Render/AlertPainter.hpp"
#include "Kit/Render/DrawingRecord.hpp"
#include "Kit/Render/NavigationBarPainter.hpp"
#include "Kit/Render/PicturePainter.hpp"
#include "Kit/Render/ShadowPainter.hpp"
#include "Kit/Render/TableCellPainter.hpp"
#include "Kit/Render/TextPainter.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"
#include "Kit/UI/Views/View.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

const Color systemBlue = Color::rgb(0, 122 / 255.0, 1);

void setSource(cairo_t* context, const Color& color)
{
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

// Hidden, fully transparent (or NaN alpha) and nowhere placed views draw nothing.
bool isVisible(const View& view)
{
    Rect bounds = view.bounds();
    return !view.isHidden() && view.alpha() > 0 && std::isfinite(bounds.minX() + bounds.minY() + bounds.width() + bounds.height());
}

// A corner radius or border width that is not a number counts as none: Cairo would refuse the
// path for the rest of the drawing.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

// The smallest rectangle holding both; an empty one adds nothing.
Rect unionOf(const Rect& one, const Rect& other)
{
    if (other.isEmpty())
        return one;
    if (one.isEmpty())
        return other;
    double left = std::min(one.minX(), other.minX()), top = std::min(one.minY(), other.minY());
    return Rect::make(left, top, std::max(one.maxX(), other.maxX()) - left, std::max(one.maxY(), other.maxY()) - top);
}

// A template image takes the view's tint (the platform's blue without one); a system button's
// image view shows even automatic images as templates.
void drawImage(cairo_t* context, PicturePainter& pictures, const Image& image, const Rect& into, const View& view)
{
    auto upright = image.uprightBitmap();
    if (!upright)
        return;
    bool asTemplate = image.renderingMode() == ImageRenderingMode::alwaysTemplate;
    if (image.renderingMode() == ImageRenderingMode::automatic) {
        auto* button = dynamic_cast<const ImageView*>(&view) ? dynamic_cast<const Button*>(view.superview().get()) : nullptr;
        asTemplate = button && button->buttonType() == Button::Type::system;
    }
    std::optional<Color> tint;
    if (asTemplate)
        tint = view.tintColor().value_or(systemBlue);
    pictures.drawBitmap(context, *upright, into, tint);
}

}

ViewPainter::ViewPainter(cairo_t* context, TextPainter& text, PicturePainter& pictures, DrawingRecord* record)
    : m_context(context)
    , m_text(text)
    , m_pictures(pictures)
    , m_record(record)
{
}

// A point of the view's bounds reaches the superview as centre + transform(point - bounds' mid).
void ViewPainter::drawPlaced(const View& view)
{
    if (!isVisible(view))
        return;
    AffineTransform t = view.transform();
    Point centre = view.center();
    Rect bounds = view.bounds();
    // A flattened view covers no area, and a view placed at infinity or NaN is nowhere; Cairo
    // would also refuse such a matrix for the rest of the drawing.
    double determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0 || !std::isfinite(determinant) || !std::isfinite(t.tx + t.ty + centre.x + centre.y))
        return;
    cairo_save(m_context);
    cairo_translate(m_context, centre.x, centre.y);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_context, &matrix);
    cairo_translate(m_context, -bounds.midX(), -bounds.midY());
    drawCasting(view);
    cairo_restore(m_context);
}

void ViewPainter::drawUnplaced(const View& view)
{
    if (!isVisible(view))
        return;
    cairo_save(m_context);
    drawCasting(view);
    cairo_restore(m_context);
}

// The shadow's shape is what the view draws: its bounds and, where it does not clip, its
// subviews' frames hold it.
void ViewPainter::drawCasting(const View& view)
{
    if (!ShadowPainter::casts(view.layer())) {
        drawFaded(view);
        return;
    }
    Rect reach = view.bounds();
    if (!view.clipsToBounds() && !view.layer().masksToBounds()) {
        for (auto& child : view.subviews())
            reach = unionOf(reach, child->frame());
    }
    ShadowPainter::drawWithShadow(m_context, view.layer(), reach, [&] { drawFaded(view); });
}

// Alpha fades the view and its subviews as one picture, so overlapping subviews do not show
// through each other. The group is cut to the bounds when the view clips anyway, to keep the
// intermediate surface small.
void ViewPainter::drawFaded(const View& view)
{
    double alpha = std::min(view.alpha(), 1.0);
    if (alpha >= 1) {
        drawBody(view);
        return;
    }
    if (view.clipsToBounds()) {
        Rect bounds = view.bounds();
        cairo_rectangle(m_context, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
        cairo_clip(m_context);
    }
    cairo_push_group(m_context);
    drawBody(view);
    cairo_pop_group_to_source(m_context);
    cairo_paint_with_alpha(m_context, alpha);
}

void ViewPainter::drawBody(const View& view)
{
    const Layer& layer = view.layer();
    Rect bounds = view.bounds();
    double radius = std::clamp(finiteOrZero(layer.cornerRadius()), 0.0, std::min(bounds.width(), bounds.height()) / 2);
    if (auto& background = view.backgroundColor(); background && background->alpha > 0) {
        addRoundedRect(bounds, radius);
        setSource(m_context, *background);
        cairo_fill(m_context);
    }
    cairo_save(m_context);
    if (layer.masksToBounds()) {
        addRoundedRect(bounds, radius);
        cairo_clip(m_context);
    }
    drawContents(view, layer);
    for (auto& child : view.subviews())
        drawPlaced(*child);
    cairo_restore(m_context);
    drawBorder(view, layer, radius);
}

void ViewPainter::drawContents(const View& view, const Layer& layer)
{
    // The generation first: a frame handed over between the two reads is drawn and then drawn
    // again, never missed. A layer still waiting for its first frame is noted too.
    auto generation = layer.contentsGeneration();
    if (generation && m_record)
        m_record->addContents(view.layerPointer(), *generation);
    if (auto buffer = layer.contentsPixelBuffer())
        m_pictures.drawPixelBuffer(m_context, *buffer, view.bounds(), layer.contentsGravity());
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        if (auto background = button->currentBackgroundImage())
            drawImage(m_context, m_pictures, *background, view.bounds(), view);
    } else if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        if (auto& image = imageView->currentImage())
            drawImage(m_context, m_pictures, *image, imageView->imageRect(), view);
    } else if (auto* label = dynamic_cast<const Label*>(&view)) {
        m_text.drawLabel(m_context, *label);
    } else if (auto* alert = dynamic_cast<const AlertView*>(&view)) {
        AlertPainter::draw(m_context, m_text, *alert);
    } else if (auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
        NavigationBarPainter::draw(m_context, m_text, *bar);
    } else if (auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
        TableCellPainter::draw(m_context, *cell);
    }
}

// The border lies inside the bounds: the ring between the rounded bounds and the same shape
// inset by the width, filled even-odd, so thick borders keep their inner curve.
void ViewPainter::drawBorder(const View& view, const Layer& layer, double radius)
{
    double width = finiteOrZero(layer.borderWidth());
    Rect bounds = view.bounds();
    if (width <= 0 || bounds.isEmpty())
        return;
    Color color = layer.borderColor().value_or(Color::black());
    if (color.alpha <= 0)
        return;
    cairo_save(m_context);
    addRoundedRect(bounds, radius);
    Rect inner = bounds.insetBy(width, width);
    if (!inner.isEmpty())
        addRoundedRect(inner, std::max(0.0, radius - width));
    cairo_set_fill_rule(m_context, CAIRO_FILL_RULE_EVEN_ODD);
    setSource(m_context, color);
    cairo_fill(m_context);
    cairo_restore(m_context);
}

void ViewPainter::addRoundedRect(const Rect& rect, double radius)
{
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (radius <= 0) {
        cairo_rectangle(m_context, rect.minX(), rect.minY(), rect.width(), rect.height());
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(m_context);
    cairo_arc(m_context, rect.maxX() - radius, rect.minY() + radius, radius, -quarter, 0);
    cairo_arc(m_context, rect.maxX() - radius, rect.maxY() - radius, radius, 0, quarter);
    cairo_arc(m_context, rect.minX() + radius, rect.maxY() - radius, radius, quarter, 2 * quarter);
    cairo_arc(m_context, rect.minX() + radius, rect.minY() + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(m_context);
}

}
