/*
 * Connects to an X display, checks that its root window's pixels are 32-bit TrueColor with red,
 * green and blue in the low bytes and that the server offers MIT-SHM, then shares one System V
 * segment sized for the whole screen with the server. open() makes those checks in order and
 * disconnects on each failure; only then does it build the grabber and attach the segment. Each
 * grab asks the server to write a rectangle of the root window at the segment's start and polls
 * for the answer up to a timeout, so the next grab overwrites what the last returned.
 */
#include "Kit/Capture/X11/X11ScreenGrabber.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace kit {

namespace {

// Any code not listed gets the general text.
std::string connectionErrorText(int code, const std::string& displayName)
{
    switch (code) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "\"" + displayName + "\" is not an X display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "X display " + displayName + " has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory connecting to X display " + displayName;
    default:
        return "cannot connect to X display " + displayName + " (is it running, and may we use it?)";
    }
}

// Steps the setup's screen list forward `number` times; a number past the end gives null instead
// of reading beyond the list.
xcb_screen_t* screenOf(xcb_connection_t* connection, int number)
{
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; screens.rem && i < number; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data : nullptr;
}

// Searches the visual list of every allowed depth for the root visual's id; null when no depth
// lists it.
const xcb_visualtype_t* rootVisual(const xcb_screen_t& screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// The pixmap format gives the bits a pixel takes in an image, which may exceed the depth (24-bit
// screens are usually stored in 32); 0 when no format matches, which then fails the 32-bit test.
int bitsPerPixel(const xcb_setup_t& setup, int depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(&setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

// Pixels that are pixman's x8r8g8b8: 32 bits, red, green and blue in the low three bytes, least
// significant byte first in memory.
bool hasBGR0Pixels(const xcb_setup_t& setup, const xcb_screen_t& screen)
{
    const xcb_visualtype_t* visual = rootVisual(screen);
    // The byte order test matters because with MSB-first images the same masks would put blue last
    // in memory.
    return (screen.root_depth == 24 || screen.root_depth == 32) && visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR
        && visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff
        && bitsPerPixel(setup, screen.root_depth) == 32 && setup.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

bool hasSharedMemory(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    return extension && extension->present;
}

}

std::unique_ptr<X11ScreenGrabber> X11ScreenGrabber::open(const std::string& displayName, std::string& error)
{
    int screenNumber = 0;
    // xcb_connect does not return null; a failure shows as an error code on the connection it
    // returns, which must still be disconnected.
    xcb_connection_t* connection = xcb_connect(displayName.c_str(), &screenNumber);
    if (int code = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = connectionErrorText(code, displayName);
        return nullptr;
    }
    // screenNumber comes from the display name (1 for ":0.1") and may name a screen the server
    // lacks.
    const xcb_screen_t* screen = screenOf(connection, screenNumber);
    if (!screen) {
        xcb_disconnect(connection);
        error = connectionErrorText(XCB_CONN_CLOSED_INVALID_SCREEN, displayName);
        return nullptr;
    }
    if (!hasBGR0Pixels(*xcb_get_setup(connection), *screen)) {
        // Built before the disconnect, since `screen` points into the connection's setup data and
        // goes with it.
        error = "the screen of X display " + displayName + " is " + std::to_string(screen->root_depth)
            + "-bit; only 24- and 32-bit TrueColor screens can be read";
        xcb_disconnect(connection);
        return nullptr;
    }
    if (!hasSharedMemory(connection)) {
        xcb_disconnect(connection);
        error = "X display " + displayName + " offers no shared memory (MIT-SHM); a remote display cannot be read";
        return nullptr;
    }
    // The grabber owns the connection from here; its destructor disconnects, so the attachSegment
    // failure path needs no disconnect of its own.
    std::unique_ptr<X11ScreenGrabber> grabber(new X11ScreenGrabber(connection, screen->root, screen->width_in_pixels, screen->height_in_pixels));
    if (!grabber->attachSegment(error))
        return nullptr;
    return grabber;
}

X11ScreenGrabber::X11ScreenGrabber(xcb_connection_t* connection, uint32_t root, int width, int height)
    : m_connection(connection)
    , m_root(root)
    , m_width(width)
    , m_height(height)
{
}

X11ScreenGrabber::~X11ScreenGrabber()
{
    // The server lets go of the segment when the connection closes.
    xcb_disconnect(m_connection);
    // Null when shmget or shmat failed, leaving nothing to detach.
    if (m_memory)
        shmdt(m_memory);
}

bool X11ScreenGrabber::attachSegment(std::string& error)
{
    // Four bytes a pixel, as hasBGR0Pixels required; X sizes go up to 65535, and 65535 x 65535 x 4
    // is far past int, hence size_t.
    size_t size = size_t(m_width) * size_t(m_height) * 4;
    m_segmentId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (m_segmentId < 0) {
        error = "no shared memory for the screen (" + std::to_string(size) + " bytes): " + std::strerror(errno);
        return false;
    }
    void* memory = shmat(m_segmentId, nullptr, 0);
    // shmat reports failure as (void*)-1, not null; mapping it to null lets one test cover both
    // the unmapped and the failed case.
    m_memory = memory == reinterpret_cast<void*>(-1) ? nullptr : static_cast<uint8_t*>(memory);
    xcb_generic_error_t* refused = nullptr;
    if (m_memory) {
        m_segment = xcb_generate_id(m_connection);
        // The checked request, waited on by xcb_request_check, makes a refusal show here rather
        // than at the first grab; the last argument 0 attaches it read-write, so the server can
        // write into it.
        refused = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, uint32_t(m_segmentId), 0));
    }
    // Marked for removal once both sides hold it, so that it goes with the last of them, even when
    // this process dies.
    shmctl(m_segmentId, IPC_RMID, nullptr);
    // The removal mark comes before both returns, so neither failure leaves the segment behind.
    if (!m_memory) {
        error = std::string("cannot map shared memory for the screen: ") + std::strerror(errno);
        return false;
    }
    if (refused) {
        // The error from xcb_request_check is the caller's to free; the mapping itself is undone
        // by the destructor when open() drops the grabber.
        std::free(refused);
        error = "the X server could not attach the screen's shared memory";
        return false;
    }
    return true;
}

const uint8_t* X11ScreenGrabber::grab(const ScreenFrameLayout::Rect& rect, std::chrono::milliseconds timeout, std::string& error)
{
    // ~0u reads every bit plane, and Z_PIXMAP gives packed rows of rect.width * 4 bytes at offset
    // 0. The coordinates narrow to X's 16-bit fields, so `rect` has to lie within the screen, as
    // fit()'s grab does.
    auto cookie = xcb_shm_get_image(m_connection, m_root, int16_t(rect.x), int16_t(rect.y), uint16_t(rect.width), uint16_t(rect.height), ~0u,
        XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0);
    // Without the flush the request may wait in xcb's output buffer and its answer never come.
    xcb_flush(m_connection);
    return waitForReply(cookie.sequence, timeout, error) ? m_memory : nullptr;
}

// Polls instead of blocking in xcb_wait_for_reply, so that a server that hangs costs the grab
// thread a timeout instead of the thread.
bool X11ScreenGrabber::waitForReply(unsigned int sequence, std::chrono::milliseconds timeout, std::string& error)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    void* reply = nullptr;
    xcb_generic_error_t* refused = nullptr;
    // xcb_poll_for_reply returns 1 once the sequence is answered, with reply or refused set, or
    // with both null when the connection broke.
    while (!xcb_poll_for_reply(m_connection, sequence, &reply, &refused)) {
        // duration_cast truncates, so a remainder under 1 ms counts as 0 and ends the wait; the +
        // 1 below keeps poll from waking just short of the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "the X server answered no grab within " + std::to_string(timeout.count()) + " ms";
            return false;
        }
        pollfd descriptor { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        poll(&descriptor, 1, int(left.count()) + 1);
    }
    // Only the answer's arrival matters, since the pixels are already in the segment; the reply
    // body is freed unread, and free of null does nothing.
    std::free(reply);
    if (refused) {
        error = "the X server refused the grab (X error " + std::to_string(refused->error_code) + ")";
        std::free(refused);
        return false;
    }
    // Neither a reply nor an error: the connection broke while waiting.
    if (!reply) {
        error = "the X display went away";
        return false;
    }
    return true;
}

}
