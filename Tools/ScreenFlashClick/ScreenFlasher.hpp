#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct xcb_connection_t;

// A window over the whole of an X screen (override-redirect, so no window manager moves it)
// that shows a dark scene or, for a flash, flat white. Each paint waits for a round trip, so when
// it returns the server has drawn it (Xvfb has no vertical blank to wait for; a real screen shows
// it at its next refresh).
//
// The scene is flat black, or with motion a dark desktop: two windows on a grey background, a box
// bouncing in one and lines of text scrolling in the other, so that a grab of the screen changes
// from frame to frame the way a desktop's does. Its mean brightness stays far below a flash's.
//
// Thread contract: thread-bound to the thread that created it.
class ScreenFlasher {
public:
    // `displayName` as X writes it (":99"); empty for the one in DISPLAY. Nothing, with the
    // reason in `error`, when the display cannot be opened or has no true-colour screen.
    static std::unique_ptr<ScreenFlasher> create(const std::string& displayName, bool motion, std::string& error);
    ~ScreenFlasher();
    ScreenFlasher(const ScreenFlasher&) = delete;
    ScreenFlasher& operator=(const ScreenFlasher&) = delete;

    // ":99 (1920 × 1080)".
    std::string description() const;

    // Each is false once the display went away.
    bool paintFlash();
    // The whole scene, as at `seconds` into the run.
    bool paintScene(double seconds);
    // Only the moving parts, as at `seconds`: a motion frame between flashes.
    bool paintMotion(double seconds);

private:
    struct Rect {
        int x { 0 }, y { 0 }, width { 0 }, height { 0 };
    };

    ScreenFlasher(xcb_connection_t* connection, std::string displayName, bool motion);

    bool open(int screenNumber, std::string& error);
    uint32_t colour(int red, int green, int blue) const;
    uint32_t grey(int level) const { return colour(level, level, level); }
    void fill(uint32_t pixel, const Rect& rect);
    void paintWindowFrame(const Rect& frame);
    void paintBouncingBox(double seconds);
    void paintScrollingText(double seconds);
    bool drawn();

    xcb_connection_t* m_connection;
    const std::string m_displayName;
    const bool m_motion;
    uint32_t m_window { 0 };
    uint32_t m_gc { 0 };
    int m_width { 0 };
    int m_height { 0 };
    uint32_t m_redMask { 0 }, m_greenMask { 0 }, m_blueMask { 0 };
    Rect m_player, m_document; // the two desktop windows' content areas
};
