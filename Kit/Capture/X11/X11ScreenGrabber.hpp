#pragma once

#include "Kit/Capture/X11/ScreenFrameLayout.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace kit {

// One X display's screen, read into a shared-memory segment the X server writes into directly
// (MIT-SHM), so that a grab costs the server one copy and the client none. Only screens whose
// pixels are 32 bits with blue first in memory (depth 24 or 32 TrueColor, the usual ones, and
// what Xvfb gives) are accepted; what is read is then pixman's x8r8g8b8.
//
// Thread contract: thread-bound to whoever owns it (opened on the owner's thread, then handed to
// the screen source's grab thread).
class X11ScreenGrabber {
public:
    // Connects to `displayName` (":0", ":1.0") and prepares a segment for the whole screen.
    // Nothing, with the reason in `error`, when the display is missing or unsuitable.
    static std::unique_ptr<X11ScreenGrabber> open(const std::string& displayName, std::string& error);

    ~X11ScreenGrabber();
    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Reads `rect` of the screen. Its pixels, rows of rect.width * 4 bytes one after the other,
    // valid until the next grab; null, with the reason in `error`, when the server refused,
    // answered nothing within `timeout` or went away.
    const uint8_t* grab(const ScreenFrameLayout::Rect& rect, std::chrono::milliseconds timeout, std::string& error);

private:
    X11ScreenGrabber(xcb_connection_t* connection, uint32_t root, int width, int height);
    bool attachSegment(std::string& error);
    bool waitForReply(unsigned int sequence, std::chrono::milliseconds timeout, std::string& error);

    xcb_connection_t* const m_connection;
    const uint32_t m_root;
    const int m_width;
    const int m_height;
    int m_segmentId { -1 };
    uint8_t* m_memory { nullptr };
    uint32_t m_segment { 0 };
};

}
