#pragma once

#include "Kit/UI/Views/AlertLayout.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace kit {

class AlertView;
class Bitmap;
class DrawingRecord;
class PicturePainter;
class TextPainter;
class View;
class Window;

// Draws view trees into bitmaps with Cairo and Pango: what the screen shows, and screenshots.
// Geometry is in points and a bitmap has points × scale pixels. The tree is drawn as it stands:
// lay it out first (View::layoutIfNeeded), as the platform does before it draws. See ViewPainter
// for what each view draws.
//
// Thread contract: thread-bound to the main thread, like the views it reads. A camera preview's
// frame, which another thread hands over, is read through Layer::contentsPixelBuffer(), which the
// layer guards itself.
class WindowRenderer {
public:
    WindowRenderer();
    ~WindowRenderer();
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    // The main screen showing the window: the screen's bounds at its scale, opaque, black where no
    // view draws (all of it while the window is hidden). Nothing when the bitmap cannot be made.
    std::shared_ptr<Bitmap> render(const Window& window);
    // The same into a bitmap the caller keeps from frame to frame (a host's frame buffer), which
    // must have the screen's size in pixels; false when it has not or Cairo fails. With a record,
    // notes there what the picture shows (reset when drawing fails), for needsDisplay.
    bool render(const Window& window, Bitmap& screen, DrawingRecord* record = nullptr);
    // The same at `scale` pixels a point, the bitmap the screen's size at that scale: a desktop
    // window showing the phone smaller than the phone's own pixels draws no more than it shows.
    bool render(const Window& window, Bitmap& screen, double scale, DrawingRecord* record = nullptr);
    // A view and its subviews in its own bounds, without its own centre and transform, at `scale`
    // pixels per point; transparent where nothing draws. Nothing for a scale that is not positive
    // or a size beyond Bitmap's limits. A record as above.
    std::shared_ptr<Bitmap> render(const View& root, double scale, DrawingRecord* record = nullptr);

    // Whether drawing the window on the main screen (or a view at a scale) now would change the
    // picture `record` was noted for: something it draws was marked (View::setNeedsDisplay), a
    // layer it drew has new contents, the screen changed, or the record is of something else.
    // A host that keeps its picture skips drawing (and showing) frames for which this is false.
    static bool needsDisplay(const Window& window, const DrawingRecord& record);
    static bool needsDisplay(const Window& window, double scale, const DrawingRecord& record);
    static bool needsDisplay(const View& root, double scale, const DrawingRecord& record);

    // render(window) written as a PNG file (replaced atomically). False, with one console line
    // naming the file, when drawing, encoding or writing fails.
    bool writeScreenshot(const Window& window, const std::filesystem::path& path);

    // Where an alert view's boxes and buttons are drawn, in its own coordinates, so that a host can
    // tell which button a click lands on. Nothing once the alert's controller is gone.
    std::optional<AlertLayout> alertLayout(const AlertView& view);

    // The pixel size of `points` at `scale`: whole pixels, rounded up.
    static int pixels(double points, double scale);

private:
    std::unique_ptr<TextPainter> m_text;
    std::unique_ptr<PicturePainter> m_pictures;
};

}
