#include "Tests/Support/ScreenPainter.hpp"

#include <cstdlib>

#include <xcb/xcb.h>

namespace kit::testing {

ScreenPainter::ScreenPainter(const std::string& displayName)
    : m_connection(xcb_connect(displayName.c_str(), nullptr))
{
    if (!isConnected())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_rootVisual = screen->root_visual;
}

ScreenPainter::~ScreenPainter()
{
    xcb_disconnect(m_connection);
}

bool ScreenPainter::isConnected() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

void ScreenPainter::paintBackground(uint32_t colour)
{
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
    sync();
}

// override-redirect: no window manager gets a say in where it goes (there is none, but a
// developer may run the tests on a desktop's display).
uint32_t ScreenPainter::addRectangle(int x, int y, int width, int height, uint32_t colour)
{
    xcb_window_t window = xcb_generate_id(m_connection);
    const uint32_t values[] = { colour, 1 };
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, m_rootVisual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, window);
    sync();
    return window;
}

void ScreenPainter::move(uint32_t rectangle, int x, int y)
{
    const uint32_t values[] = { uint32_t(x), uint32_t(y) };
    xcb_configure_window(m_connection, rectangle, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    sync();
}

// A round trip: the server has handled (and drawn) everything sent before it.
void ScreenPainter::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

}
