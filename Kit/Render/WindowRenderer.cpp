/*
 * Renders a window or a standalone view tree into a Bitmap through a CairoCanvas and a
 * ViewPainter. It also collects a DrawingRecord of what was drawn, which needsDisplay checks to
 * decide whether a redraw is due. Window renders require the target to match the main screen at
 * the given scale, and a caller's record is replaced only after a render succeeds. One text
 * painter and one picture painter serve every render, alert layout and screenshot.
 */
#include "Kit/Render/WindowRenderer.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/PNGCodec.hpp"
#include "Kit/Render/CairoCanvas.hpp"
#include "Kit/Render/DrawingRecord.hpp"
#include "Kit/Render/PicturePainter.hpp"
#include "Kit/Render/TextPainter.hpp"
#include "Kit/Render/ViewPainter.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

WindowRenderer::WindowRenderer()
    : m_text(std::make_unique<TextPainter>())
    , m_pictures(std::make_unique<PicturePainter>())
{
}

WindowRenderer::~WindowRenderer() = default;

// A hair under a whole pixel counts as that pixel, so 390 points at scale 3 stay 1170 pixels
// despite rounding in the product.
int WindowRenderer::pixels(double points, double scale)
{
    double product = points * scale;
    // NaN, infinite and non-positive sizes all give 0 pixels.
    if (!std::isfinite(product) || product <= 0)
        return 0;
    // Sizes are capped at one past Bitmap::maximumDimension, which keeps the int conversion in
    // range while still exceeding the limit.
    return int(std::min(std::ceil(product - 1e-6), double(Bitmap::maximumDimension + 1)));
}

namespace {

bool coversOpaquely(const View& view, const Rect& area)
{
    auto& background = view.backgroundColor();
    Rect frame = view.frame();
    // Counts only a shown, fully opaque, untransformed, square-cornered background whose frame
    // contains the whole area. Anything less could let the screen's black show through.
    return !view.isHidden() && view.alpha() >= 1 && view.transform().isIdentity() && background && background->alpha >= 1
        && view.layer().cornerRadius() <= 0 && frame.minX() <= area.minX() && frame.minY() <= area.minY()
        && frame.maxX() >= area.maxX() && frame.maxY() >= area.maxY();
}

}

std::shared_ptr<Bitmap> WindowRenderer::render(const Window& window)
{
    const Screen& screen = Screen::main();
    auto bitmap = Bitmap::create(pixels(screen.bounds().width(), screen.scale()), pixels(screen.bounds().height(), screen.scale()));
    // Returns null when the bitmap cannot be made or drawing fails, so a caller never gets a
    // half-drawn bitmap.
    if (!bitmap || !render(window, *bitmap))
        return nullptr;
    return bitmap;
}

bool WindowRenderer::needsDisplay(const Window& window, const DrawingRecord& record)
{
    return needsDisplay(window, Screen::main().scale(), record);
}

bool WindowRenderer::needsDisplay(const Window& window, double scale, const DrawingRecord& record)
{
    // The window is compared against the main screen's bounds, the same area that render draws.
    return !record.isCurrent(window, Screen::main().bounds(), scale);
}

bool WindowRenderer::needsDisplay(const View& root, double scale, const DrawingRecord& record)
{
    return !record.isCurrent(root, root.bounds(), scale);
}

bool WindowRenderer::render(const Window& window, Bitmap& target, DrawingRecord* record)
{
    return render(window, target, Screen::main().scale(), record);
}

bool WindowRenderer::render(const Window& window, Bitmap& target, double scale, DrawingRecord* record)
{
    const Screen& screen = Screen::main();
    // The record is reset before any check, so a failed render leaves it reset rather than as it
    // was.
    if (record)
        record->reset();
    // !(scale > 0) also rejects NaN. The target must match the screen at this scale exactly, as
    // pixels computes it.
    if (!(scale > 0) || target.width() != pixels(screen.bounds().width(), scale) || target.height() != pixels(screen.bounds().height(), scale))
        return false;
    auto canvas = CairoCanvas::create(target, scale);
    if (!canvas)
        return false;
    // Read before drawing: whatever is marked from here on is drawn next time.
    DrawingRecord drawn;
    drawn.begin(window, screen.bounds(), scale);
    // The screen's black only shows where the window leaves it; most windows cover it whole with
    // an opaque background, and one fill of the screen less is a good part of a frame.
    if (!coversOpaquely(window, screen.bounds()))
        canvas->fill(0, 0, 0, 1);
    // Moves the screen's origin to pixel 0, so a screen whose bounds do not start at zero still
    // fills the bitmap from its corner.
    cairo_translate(canvas->context(), -screen.bounds().minX(), -screen.bounds().minY());
    ViewPainter(canvas->context(), *m_text, *m_pictures, &drawn).drawPlaced(window);
    if (!canvas->finish())
        return false;
    // The record is handed over only after finish succeeds.
    if (record)
        *record = std::move(drawn);
    return true;
}

std::shared_ptr<Bitmap> WindowRenderer::render(const View& root, double scale, DrawingRecord* record)
{
    if (record)
        record->reset();
    if (!std::isfinite(scale) || scale <= 0)
        return nullptr;
    Rect bounds = root.bounds();
    DrawingRecord drawn;
    drawn.begin(root, bounds, scale);
    auto bitmap = Bitmap::create(pixels(bounds.width(), scale), pixels(bounds.height(), scale));
    if (!bitmap)
        return nullptr;
    auto canvas = CairoCanvas::create(*bitmap, scale);
    if (!canvas)
        return nullptr;
    cairo_translate(canvas->context(), -bounds.minX(), -bounds.minY());
    // The root is drawn in its own bounds' coordinates, and its centre and transform are not
    // applied.
    ViewPainter(canvas->context(), *m_text, *m_pictures, &drawn).drawUnplaced(root);
    if (!canvas->finish())
        return nullptr;
    if (record)
        *record = std::move(drawn);
    return bitmap;
}

std::optional<AlertLayout> WindowRenderer::alertLayout(const AlertView& view)
{
    auto alert = view.controller();
    if (!alert)
        return std::nullopt;
    // Text is measured in points, so any context will do; a one-pixel one costs nothing.
    auto scratch = Bitmap::create(1, 1);
    auto canvas = scratch ? CairoCanvas::create(*scratch, 1) : nullptr;
    if (!canvas)
        return std::nullopt;
    // The measuring lambda holds the canvas by reference, so it can only be called while this
    // function is running.
    return AlertLayout::make(*alert, view.bounds(), view.safeAreaInsets().bottom,
        [&](const std::string& text, const TextStyle& style, double width) { return m_text->measure(canvas->context(), text, style, width); });
}

bool WindowRenderer::writeScreenshot(const Window& window, const std::filesystem::path& path)
{
    // Each failure is printed with the path and returns false, and nothing is written unless
    // encoding succeeded.
    auto bitmap = render(window);
    if (!bitmap) {
        Console::print("Could not take a screenshot for " + path.string() + ": the screen could not be drawn");
        return false;
    }
    auto encoded = PNGCodec::encode(*bitmap);
    if (!encoded.bytes) {
        Console::print("Could not take a screenshot for " + path.string() + ": " + encoded.error);
        return false;
    }
    std::string error;
    if (!FileManager::writeAtomically(path, *encoded.bytes, &error)) {
        Console::print("Could not write the screenshot " + path.string() + ": " + error);
        return false;
    }
    return true;
}

}
