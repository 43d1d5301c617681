/*
 * Covers an X screen with one override-redirect window and paints it with solid rectangles through
 * a single graphics context, with colours built from the true-colour root visual's masks. Every
 * public paint ends in drawn(), which flushes, makes a round trip and drains the event queue, then
 * reports whether the connection still works. With motion, paintScene lays the background, title
 * bars and both content areas. paintMotion repaints only the two content areas, because nothing
 * else changes between flashes.
 */
#include "Tools/ScreenFlashClick/ScreenFlasher.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Levels of the dark desktop (0..255): far enough apart to be told apart, dark enough that the
// whole screen's mean stays well under a flash's.
constexpr int desktopLevel = 24;
constexpr int titleBarLevel = 90;
constexpr int playerLevel = 40;
constexpr int documentLevel = 56;
constexpr int textLevel = 150;

// What a desktop's animations look like: a box crossing a window in a couple of seconds, text
// scrolling at a reading pace.
constexpr double boxPixelsPerSecond = 420;
constexpr double scrollPixelsPerSecond = 90;
constexpr int lineSpacing = 28;
constexpr int lineThickness = 10;

// `value` (0..255) spread over a true-colour mask.
uint32_t channel(int value, uint32_t mask)
{
    if (!mask)
        return 0;
    // For example, a 5-bit mask 0xf800 gives shift 11 and maximum 31, so value 150 becomes
    // round(150 × 31 / 255) = 18, shifted to 18 << 11.
    int shift = std::countr_zero(mask);
    uint32_t maximum = mask >> shift;
    return (uint32_t(std::lround(double(std::clamp(value, 0, 255)) * maximum / 255)) << shift) & mask;
}

// Back and forth over `span`: a triangle wave.
int bounce(double travelled, int span)
{
    if (span <= 0)
        return 0;
    // The period is 2 × span. With span 100, travelled 130 gives 70 on the way back, and 250 gives
    // 50 on the way out.
    int position = int(std::fmod(travelled, 2.0 * span));
    return position < span ? position : 2 * span - position;
}

}

std::unique_ptr<ScreenFlasher> ScreenFlasher::create(const std::string& displayName, bool motion, std::string& error)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    // The name used in messages: the given one, else DISPLAY, else empty.
    std::string name = displayName.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : displayName;
    // xcb_connect returns a connection object even on failure, and it still has to be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = "cannot open the X display \"" + name + "\"";
        return nullptr;
    }
    std::unique_ptr<ScreenFlasher> flasher(new ScreenFlasher(connection, name, motion));
    // On failure, the unique_ptr's destructor destroys any window and disconnects.
    if (!flasher->open(screenNumber, error))
        return nullptr;
    return flasher;
}

ScreenFlasher::ScreenFlasher(xcb_connection_t* connection, std::string displayName, bool motion)
    : m_connection(connection)
    , m_displayName(std::move(displayName))
    , m_motion(motion)
{
}

ScreenFlasher::~ScreenFlasher()
{
    // Zero only when open returned before creating the window.
    if (m_window)
        xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

bool ScreenFlasher::open(int screenNumber, std::string& error)
{
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Walks to the requested screen, stopping early if the display has fewer.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        error = "the X display " + m_displayName + " has no screen " + std::to_string(screenNumber);
        return false;
    }
    const xcb_screen_t& screen = *screens.data;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            // The masks are set only for a true-colour root visual, so a zero red mask afterwards
            // means there was none.
            if (visuals.data->visual_id == screen.root_visual && visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                m_redMask = visuals.data->red_mask;
                m_greenMask = visuals.data->green_mask;
                m_blueMask = visuals.data->blue_mask;
            }
        }
    }
    if (!m_redMask) {
        error = "the X display " + m_displayName + " has no true-colour screen";
        return false;
    }
    m_width = screen.width_in_pixels;
    m_height = screen.height_in_pixels;
    // For 1920 × 1080, the player area is at (153, 162), 864 × 507, and the document area is at
    // (1113, 248), 652 × 615.
    m_player = { m_width * 8 / 100, m_height * 15 / 100, m_width * 45 / 100, m_height * 47 / 100 };
    m_document = { m_width * 58 / 100, m_height * 23 / 100, m_width * 34 / 100, m_height * 57 / 100 };

    m_window = xcb_generate_id(m_connection);
    // Values follow the mask's bit order: background pixel, then override-redirect on.
    uint32_t windowValues[] = { screen.black_pixel, 1 };
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen.root, 0, 0, uint16_t(m_width), uint16_t(m_height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, windowValues);
    m_gc = xcb_generate_id(m_connection);
    // Foreground black, with graphics exposures off.
    uint32_t gcValues[] = { screen.black_pixel, 0 };
    xcb_create_gc(m_connection, m_gc, m_window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    xcb_map_window(m_connection, m_window);
    // The first paint shows the scene on the mapped window; if it fails, the connection broke.
    if (!paintScene(0)) {
        error = "the X display " + m_displayName + " went away";
        return false;
    }
    return true;
}

std::string ScreenFlasher::description() const
{
    return m_displayName + " (" + std::to_string(m_width) + " × " + std::to_string(m_height) + ")";
}

uint32_t ScreenFlasher::colour(int red, int green, int blue) const
{
    return channel(red, m_redMask) | channel(green, m_greenMask) | channel(blue, m_blueMask);
}

void ScreenFlasher::fill(uint32_t pixel, const Rect& rect)
{
    xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &pixel);
    // Negative sizes become zero; coordinates are narrowed to X's 16-bit fields.
    xcb_rectangle_t rectangle { int16_t(rect.x), int16_t(rect.y), uint16_t(std::max(rect.width, 0)), uint16_t(std::max(rect.height, 0)) };
    xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &rectangle);
}

bool ScreenFlasher::drawn()
{
    // A round trip: the server answers only after it has carried out every request before it.
    xcb_flush(m_connection);
    // The reply is only a marker and is freed at once; it is null if the request failed.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Nothing here asks for events; errors and stray events are read and let go.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        free(event);
    return !xcb_connection_has_error(m_connection);
}

bool ScreenFlasher::paintFlash()
{
    fill(grey(255), { 0, 0, m_width, m_height });
    return drawn();
}

bool ScreenFlasher::paintScene(double seconds)
{
    if (!m_motion) {
        fill(grey(0), { 0, 0, m_width, m_height });
        return drawn();
    }
    fill(grey(desktopLevel), { 0, 0, m_width, m_height });
    paintWindowFrame(m_player);
    paintWindowFrame(m_document);
    paintBouncingBox(seconds);
    paintScrollingText(seconds);
    return drawn();
}

bool ScreenFlasher::paintMotion(double seconds)
{
    // Without motion there is nothing to change between flashes, so there is nothing to wait for.
    if (!m_motion)
        return true;
    paintBouncingBox(seconds);
    paintScrollingText(seconds);
    return drawn();
}

void ScreenFlasher::paintWindowFrame(const Rect& content)
{
    // 3% of the height, at least 4 pixels, drawn just above the content area: 32 pixels at 1080.
    int titleHeight = std::max(m_height * 3 / 100, 4);
    fill(grey(titleBarLevel), { content.x, content.y - titleHeight, content.width, titleHeight });
}

void ScreenFlasher::paintBouncingBox(double seconds)
{
    const Rect& area = m_player;
    // Repainting the whole area erases the box's previous position.
    fill(grey(playerLevel), area);
    int width = area.width / 5, height = area.height / 4;
    double travelled = seconds * boxPixelsPerSecond;
    // Across at full speed and up and down at a third of it, so the box sweeps the whole window.
    Rect box { area.x + bounce(travelled, area.width - width), area.y + bounce(travelled / 3, area.height - height), width, height };
    fill(colour(200, 90, 40), box);
}

void ScreenFlasher::paintScrollingText(double seconds)
{
    const Rect& area = m_document;
    fill(grey(documentLevel), area);
    // For example, at 10 s the page has scrolled 900 pixels.
    int scrolled = int(seconds * scrollPixelsPerSecond);
    // Line n of an endless page sits at n * spacing - scrolled; its length varies as prose does.
    int firstLine = scrolled / lineSpacing;
    int margin = area.width / 12;
    for (int line = firstLine;; ++line) {
        int y = area.y + line * lineSpacing - scrolled + lineSpacing / 2;
        if (y + lineThickness > area.y + area.height)
            break;
        // A line only partly scrolled past the top is skipped, not clipped.
        if (y < area.y)
            continue;
        int length = (area.width - 2 * margin) * (55 + (line * 37) % 45) / 100;
        fill(grey(textLevel), { area.x + margin, y, length, lineThickness });
    }
}
