#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace kit::testing {

// Draws on an X display for a test: the root window's colour, and rectangles (plain windows of
// one colour) that it can move. Colours are 0xRRGGBB, as a 24-bit TrueColor screen takes them.
// Each call returns once the server has drawn.
//
// Thread contract: thread-bound to the test.
class ScreenPainter {
public:
    explicit ScreenPainter(const std::string& displayName);
    ~ScreenPainter();
    ScreenPainter(const ScreenPainter&) = delete;
    ScreenPainter& operator=(const ScreenPainter&) = delete;

    bool isConnected() const;

    void paintBackground(uint32_t colour);
    // The rectangle's window.
    uint32_t addRectangle(int x, int y, int width, int height, uint32_t colour);
    void move(uint32_t rectangle, int x, int y);

private:
    void sync();

    xcb_connection_t* m_connection;
    uint32_t m_root { 0 };
    uint32_t m_rootVisual { 0 };
};

}
