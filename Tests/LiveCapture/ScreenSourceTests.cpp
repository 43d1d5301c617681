/*
 * Runs the X11 screen source against the test's own virtual X server, whose screen is painted with
 * a background and rectangles. Frames are gathered through a FrameCollector and checked pixel by
 * pixel. Tests cover fitting the screen into frames of different shapes with black bars, a moved
 * rectangle and grab timing, zoom, frames lost while a consumer holds every buffer, probing, and
 * refusals with a reason, including a display that goes away. onFrame maps screen points into a
 * frame assuming a 1920 x 1080 screen, and colours are compared with a small tolerance for
 * scaling.
 */
#include "Kit/Capture/X11/ScreenFrameLayout.hpp"
#include "Kit/Capture/X11/X11ScreenSource.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Tests/LiveCapture/FrameCollector.hpp"
#include "Tests/Support/ScreenPainter.hpp"
#include "Tests/Support/ConsoleCapture.hpp"
#include "Tests/Support/XvfbServer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kit::testing {
namespace {

using namespace std::chrono_literals;
using Rect = ScreenFrameLayout::Rect;

constexpr uint32_t backgroundColour = 0x1e5ac8;
constexpr uint32_t rectangleColour = 0xe6b428;
constexpr uint32_t black = 0x000000;

// The colour at (x, y), as 0xRRGGBB, when the pixel is opaque; anything else reads as not a colour.
uint32_t colourAt(const PixelBuffer& buffer, int x, int y)
{
    // Reads four bytes a pixel, as for the bgra format these tests configure: byte 0 is blue, 1
    // green, 2 red and 3 alpha.
    const uint8_t* pixel = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow() + size_t(x) * 4;
    // A pixel that is not opaque returns a value above 0xffffff, which no 0xRRGGBB colour equals
    // and which isColour rejects.
    if (pixel[3] != 255)
        return 0xff000000;
    return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

// Scaling leaves flat areas as they were, give or take rounding.
bool isColour(const PixelBuffer& buffer, int x, int y, uint32_t expected)
{
    uint32_t got = colourAt(buffer, x, y);
    if (got > 0xffffff)
        return false;
    // Each of the blue, green and red bytes may differ by at most 3.
    for (int shift : { 0, 8, 16 }) {
        if (std::abs(int((got >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 3)
            return false;
    }
    return true;
}

// Where a point of the 1920 x 1080 screen lands in a frame whose picture is `picture`.
struct FramePoint {
    int x, y;
};
FramePoint onFrame(const Rect& picture, double screenX, double screenY)
{
    // One scale serves both axes because the picture keeps the screen's proportions. With a
    // 960-wide picture the scale is 0.5, so screen point (400, 300) lands at picture.x + 200,
    // picture.y + 150.
    double scale = picture.width / 1920.0;
    return { picture.x + int(screenX * scale), picture.y + int(screenY * scale) };
}

class ScreenSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.failure();
        // The painter connects only after the server is running. Painting the background gives
        // every test a known colour everywhere.
        m_painter = std::make_unique<ScreenPainter>(m_server.displayName());
        ASSERT_TRUE(m_painter->isConnected());
        m_painter->paintBackground(backgroundColour);
    }

    // Configures before starting, since start refuses a source with no frame format. The 30 passed
    // to start matches the 30-a-second beat the timing test checks.
    std::unique_ptr<X11ScreenSource> startedSource(int width, int height)
    {
        auto source = std::make_unique<X11ScreenSource>(m_server.displayName());
        std::string error;
        EXPECT_TRUE(source->configure(width, height, PixelFormat::bgra));
        EXPECT_TRUE(source->start(30, m_frames.handler(), error)) << error;
        return source;
    }

    // Declared before the painter, so the painter is destroyed first.
    XvfbServer m_server;
    std::unique_ptr<ScreenPainter> m_painter;
    // Declared before any source a test makes, so it outlives the source's thread.
    FrameCollector m_frames;
};

// The rectangle (400, 300) 240 x 120 on the screen, checked 20 screen pixels inside and outside
// each edge, so that a picture placed or scaled wrongly by more than a few pixels shows.
bool showsRectangleWhereExpected(const PixelBuffer& frame, const Rect& picture)
{
    // Points inside lie 20 screen pixels within the rectangle's edges (420 = 400 + 20), points
    // outside lie 20 beyond them (660 = 640 + 20), and (1700, 900) is background far away.
    auto inside = [&](double x, double y) { auto p = onFrame(picture, x, y); return isColour(frame, p.x, p.y, rectangleColour); };
    auto outside = [&](double x, double y) { auto p = onFrame(picture, x, y); return isColour(frame, p.x, p.y, backgroundColour); };
    return inside(420, 320) && inside(620, 400) && inside(520, 360) && outside(380, 360) && outside(660, 360) && outside(520, 280) && outside(520, 440)
        && outside(1700, 900);
}

TEST_F(ScreenSourceTest, FitsTheScreenIntoFramesOfAnyShapeWithBlackBars)
{
    struct Case {
        const char* name;
        int width, height;
        Rect picture;
    };
    // In the portrait case the screen scaled to 1080 wide is 1080 * 1080 / 1920 = 607.5, taken as
    // 608 high, with (1920 - 608) / 2 = 656 above. In the wide case it is 800 * 1920 / 1080 ≈ 1422
    // wide, with (1920 - 1422) / 2 = 249 at the left.
    const Case cases[] = {
        { "same shape, half the size", 960, 540, { 0, 0, 960, 540 } },
        { "portrait: bars above and below", 1080, 1920, { 0, 656, 1080, 608 } },
        { "wider than the screen: bars left and right", 1920, 800, { 249, 0, 1422, 800 } },
    };
    m_painter->addRectangle(400, 300, 240, 120, rectangleColour);
    // A single source is reconfigured for each case rather than started anew.
    auto source = startedSource(cases[0].width, cases[0].height);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A running source takes a new format from its next frame.
        ASSERT_TRUE(source->configure(c.width, c.height, PixelFormat::bgra));
        // Frames are matched by size, so only one made in the new format is checked.
        auto frame = m_frames.waitForFrame([&](const auto& f) { return f.buffer->width() == c.width && f.buffer->height() == c.height; });
        ASSERT_TRUE(frame);
        const PixelBuffer& pixels = *frame->buffer;
        EXPECT_TRUE(showsRectangleWhereExpected(pixels, c.picture));
        // Bars are checked at the frame's edge and at the row or column just outside the picture,
        // so a bar one pixel short shows.
        if (c.picture.y > 0) {
            EXPECT_TRUE(isColour(pixels, c.width / 2, 0, black));
            EXPECT_TRUE(isColour(pixels, c.width / 2, c.picture.y - 1, black));
            EXPECT_TRUE(isColour(pixels, c.width / 2, c.height - 1, black));
        }
        if (c.picture.x > 0) {
            EXPECT_TRUE(isColour(pixels, 0, c.height / 2, black));
            EXPECT_TRUE(isColour(pixels, c.picture.x - 1, c.height / 2, black));
            EXPECT_TRUE(isColour(pixels, c.width - 1, c.height / 2, black));
        }
    }
}

TEST_F(ScreenSourceTest, ShowsAMovingRectangleMovedAndTimesEachGrab)
{
    auto rectangle = m_painter->addRectangle(200, 200, 200, 100, rectangleColour);
    auto source = startedSource(960, 540);
    // A 960 x 540 frame is the screen at half scale. (150, 125) is screen (300, 250), inside the
    // rectangle spanning (200, 200) to (400, 300). (750, 425) is screen (1500, 850), inside it
    // once it is moved to (1400, 800).
    auto atFirstPlace = [](const auto& f) { return isColour(*f.buffer, 150, 125, rectangleColour) && isColour(*f.buffer, 750, 425, backgroundColour); };
    auto atSecondPlace = [](const auto& f) { return isColour(*f.buffer, 150, 125, backgroundColour) && isColour(*f.buffer, 750, 425, rectangleColour); };
    ASSERT_TRUE(m_frames.waitForFrame(atFirstPlace));
    m_painter->move(rectangle, 1400, 800);
    ASSERT_TRUE(m_frames.waitForFrame(atSecondPlace));
    // The count is of all frames since the source started, including those already matched above.
    ASSERT_TRUE(m_frames.waitForCount(45));
    // Stopped before the arrivals are read, so the list is final.
    source->stop();

    auto arrivals = m_frames.arrivals();
    int ticks = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        EXPECT_LE(arrivals[i].captureTime, arrivals[i].receivedTime);
        EXPECT_LT(arrivals[i].receivedTime - arrivals[i].captureTime, 1s);
        if (i > 0) {
            EXPECT_GT(arrivals[i].captureTime, arrivals[i - 1].captureTime);
            // Each gap between delivered frames is one tick plus the ticks lost before the later
            // frame, so `ticks` counts the beat intervals over the whole span.
            ticks += 1 + arrivals[i].lostBefore;
        }
    }
    // Frames come on a steady 30 per second beat, lost ones counted: the times span the ticks.
    double seconds = std::chrono::duration<double>(arrivals.back().captureTime - arrivals.front().captureTime).count();
    // The span times 30 is the number of 1/30 s intervals the capture times cover. It must match
    // the counted ticks within 20%.
    EXPECT_NEAR(seconds * 30 / ticks, 1, 0.2) << ticks << " ticks in " << seconds << " s";
}

TEST_F(ScreenSourceTest, ZoomFillsTheFrameWithTheScreensCentre)
{
    // A rectangle about the centre of the screen: at zoom 2 it shows at full size in a half-size frame.
    m_painter->addRectangle(860, 490, 200, 100, rectangleColour);
    auto source = startedSource(960, 540);
    // At zoom 1 and half scale, the rectangle at screen (860, 490) to (1060, 590) shows at (430,
    // 245) to (530, 295). At zoom 2 the grab is 960 x 540 from screen (480, 270) at full scale, so
    // the rectangle spans (380, 220) to (580, 320) and covers (395, 230) and (570, 310), but not
    // (370, 210).
    auto unzoomed = [](const auto& f) { return isColour(*f.buffer, 480, 270, rectangleColour) && isColour(*f.buffer, 395, 230, backgroundColour) && isColour(*f.buffer, 570, 310, backgroundColour); };
    auto zoomedTwice = [](const auto& f) { return isColour(*f.buffer, 395, 230, rectangleColour) && isColour(*f.buffer, 570, 310, rectangleColour) && isColour(*f.buffer, 370, 210, backgroundColour); };
    EXPECT_TRUE(m_frames.waitForFrame(unzoomed));
    source->setZoomFactor(2);
    EXPECT_TRUE(m_frames.waitForFrame(zoomedTwice));
    // A zoom below 1 is read back as 1, so the frame goes back to the whole screen.
    source->setZoomFactor(0.5);
    EXPECT_EQ(source->zoomFactor(), 1);
    EXPECT_TRUE(m_frames.waitForFrame(unzoomed));
}

TEST_F(ScreenSourceTest, AConsumerHoldingEveryBufferLosesFramesThatAreCounted)
{
    // The handler keeps every frame, and so its buffer, until the test releases them. Once
    // bufferCount frames are held, the source has no buffer to grab into.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LiveVideoSource::Frame> held; // guarded by mutex
    int lostAfterRelease = -1;                // guarded by mutex
    bool released = false;                    // guarded by mutex
    X11ScreenSource source(m_server.displayName());
    ASSERT_TRUE(source.configure(640, 360, PixelFormat::bgra));
    std::string error;
    ASSERT_TRUE(source.start(30, [&](LiveVideoSource::Frame frame) {
        std::lock_guard lock(mutex);
        if (released && lostAfterRelease < 0)
            lostAfterRelease = frame.lostBefore;
        else if (!released)
            held.push_back(std::move(frame));
        changed.notify_all();
    }, error)) << error;
    std::unique_lock lock(mutex);
    // Waits until every buffer is held by the test.
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return held.size() == size_t(X11ScreenSource::bufferCount); }));
    lock.unlock();
    // Real time has to pass for ticks to go by without a buffer.
    std::this_thread::sleep_for(300ms);
    lock.lock();
    // Clearing `held` gives the buffers back. The first frame after that reports in lostBefore the
    // ticks that passed with no buffer. About 300 ms at 30 a second is 9 ticks, so at least 3 are
    // required.
    held.clear();
    released = true;
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return lostAfterRelease >= 0; }));
    EXPECT_GE(lostAfterRelease, 3);
    lock.unlock();
    source.stop();
}

TEST_F(ScreenSourceTest, ProbeDescribesTheScreen)
{
    std::string error;
    auto device = X11ScreenSource::probe(m_server.displayName(), error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->id, "screen");
    EXPECT_EQ(device->kind, LiveDevice::Kind::screen);
    EXPECT_EQ(device->name, "screen " + m_server.displayName() + " (1920 × 1080)");
    EXPECT_EQ(device->width, 1920);
    EXPECT_EQ(device->height, 1080);
    EXPECT_EQ(device->frameRate, 30);
    EXPECT_EQ(X11ScreenSource(m_server.displayName()).description(), "screen " + m_server.displayName());

    // Probing a display no server runs fails with a reason that names the display.
    EXPECT_FALSE(X11ScreenSource::probe(":2047", error));
    EXPECT_EQ(error, "cannot connect to X display :2047 (is it running, and may we use it?)");
}

TEST_F(ScreenSourceTest, RefusesToStartWithAClearReason)
{
    struct Case {
        const char* name;
        std::string display; // empty: the test's own
        bool configured;
        std::string reason;
    };
    const Case cases[] = {
        { "a display nobody runs", ":2047", true, "cannot connect to X display :2047" },
        { "not a display name", "nonsense", true, "\"nonsense\" is not an X display name" },
        { "no frame format", "", false, "has no frame format: configure() first" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty display means the test's own, so the third case fails only for lacking a frame
        // format.
        X11ScreenSource source(c.display.empty() ? m_server.displayName() : c.display);
        if (c.configured) {
            ASSERT_TRUE(source.configure(320, 180, PixelFormat::bgra));
        }
        std::string error;
        EXPECT_FALSE(source.start(30, m_frames.handler(), error));
        // Only the expected text inside the reason is checked, not the whole message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(ScreenSourceTest, RefusesAScreenOfAnotherDepth)
{
    // A second virtual server with a 16-bit screen: configure accepts the format, and start must
    // refuse the screen.
    XvfbServer sixteenBit(640, 480, 16);
    ASSERT_TRUE(sixteenBit.isRunning()) << sixteenBit.failure();
    X11ScreenSource source(sixteenBit.displayName());
    ASSERT_TRUE(source.configure(320, 180, PixelFormat::bgra));
    std::string error;
    EXPECT_FALSE(source.start(30, m_frames.handler(), error));
    EXPECT_EQ(error, "the screen of X display " + sixteenBit.displayName() + " is 16-bit; only 24- and 32-bit TrueColor screens can be read");
}

TEST_F(ScreenSourceTest, ADisplayThatGoesAwayEndsDeliveryUntilItIsBack)
{
    ConsoleCapture console;
    auto source = startedSource(320, 180);
    ASSERT_TRUE(m_frames.waitForCount(3));
    std::string display = m_server.displayName();
    // The painter's own connection to the display is closed before the server stops.
    m_painter.reset();
    m_server.stop();
    // Loss of the display is reported as a console line, not through a return value.
    ASSERT_TRUE(console.waitForLine("screen " + display + ": the X display went away; no more frames", 20s));
    std::string error;
    // A restart with the display gone must fail at connecting, naming the display.
    EXPECT_FALSE(source->start(30, m_frames.handler(), error));
    EXPECT_EQ(error, "cannot connect to X display " + display + " (is it running, and may we use it?)");
    source->stop();
}

}
}
