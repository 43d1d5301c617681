/*
 * Tests the V4L2 camera listing, device lookup, node opening and source lifecycle without any real
 * camera. A fixture builds a fake root whose /dev and sysfs are plain files, and the listing,
 * directory and open calls are pointed at it. The tests check that nothing there counts as a
 * camera and that ids join a bus path and a serial. They also check that opening explains each
 * failure and that a source refuses to start, with a stated reason, until configured and
 * connected, never calling its handler. The zoom factor is set from another thread and held at 1
 * or above.
 */
#include "Kit/Capture/V4L2/V4L2CameraSource.hpp"
#include "Kit/Capture/V4L2/V4L2Device.hpp"
#include "Kit/Capture/V4L2/V4L2DeviceDirectory.hpp"

#include "Kit/Media/PixelFormat.hpp"
#include "Tests/Support/ConsoleCapture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using kit::V4L2CameraSource;
using kit::V4L2DeviceDirectory;

// A machine's root with no camera: a /dev holding a plain file named like a video node and other
// names that are not, and a sysfs entry for the plain file. No V4L2 device can be faked by files,
// so these check that the scan passes over what is not a camera.
class V4L2FakeRootTest : public ::testing::Test {
protected:
    // The folder name carries the process id and the test's name, so concurrent runs and separate
    // tests each get their own tree.
    V4L2FakeRootTest()
        : m_root(std::filesystem::temp_directory_path() / ("duvik-v4l2-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(m_root / "dev");
        std::filesystem::create_directories(m_root / "sys/class/video4linux/video0/device");
        for (const char* name : { "dev/video0", "dev/videoX", "dev/video", "dev/null" })
            std::ofstream(m_root / name) << "not a camera";
        // Only video0 gets a sysfs entry, and it carries a serial that an id can name.
        std::ofstream(m_root / "sys/class/video4linux/video0/device/serial") << "EXAMPLE1\n";
    }
    // Removes the whole fake tree after each test, whatever the test left in it.
    ~V4L2FakeRootTest() override { std::filesystem::remove_all(m_root); }

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

TEST_F(V4L2FakeRootTest, ListingFindsNoCameraWhereThereIsNone)
{
    EXPECT_TRUE(V4L2CameraSource::list(root()).empty());
    // A root with no /dev must give an empty list rather than an error.
    EXPECT_TRUE(V4L2CameraSource::list(root() / "nowhere").empty()) << "no /dev at all";
    EXPECT_TRUE(V4L2DeviceDirectory(root()).cameras().empty());
    // Even an id carrying the serial written into the fake sysfs must find nothing, since the node
    // behind it is a plain file.
    EXPECT_FALSE(V4L2DeviceDirectory(root()).find("v4l2:usb-0000:00:14.0-1/EXAMPLE1"));
}

TEST(V4L2CameraSourceTest, ListingThisMachineGivesOnlyCameras)
{
    // No camera on a build machine; a developer's webcam must come out well formed.
    for (const auto& device : V4L2CameraSource::list()) {
        // rfind from position 0 is a prefix test: it returns 0 only when the id starts with
        // "v4l2:".
        EXPECT_EQ(device.id.rfind("v4l2:", 0), 0u) << device.id;
        EXPECT_EQ(device.kind, kit::LiveDevice::Kind::camera);
        EXPECT_GE(device.maxZoomFactor, 1);
    }
}

TEST(V4L2DeviceDirectoryTest, IdentityIsTheBusPathAndTheSerial)
{
    EXPECT_EQ(V4L2DeviceDirectory::identity("usb-0000:00:14.0-1", "EXAMPLE1"), "v4l2:usb-0000:00:14.0-1/EXAMPLE1");
    // An empty serial drops the slash as well as the serial.
    EXPECT_EQ(V4L2DeviceDirectory::identity("usb-0000:00:14.0-1", ""), "v4l2:usb-0000:00:14.0-1");
    // An id without the v4l2 prefix is not looked up as a camera.
    EXPECT_FALSE(V4L2DeviceDirectory().find("screen :0")) << "another kind of id";
}

TEST_F(V4L2FakeRootTest, OpeningANodeSaysWhyItIsNoCamera)
{
    struct Case {
        const char* name;
        std::filesystem::path node;
        std::string reason;
    };
    // Three different failures: a path that does not exist, a file that opens but is not V4L2, and
    // a folder whose open fails with the system's error text.
    const Case cases[] {
        { "missing", root() / "dev/video7", "there is no " + (root() / "dev/video7").string() },
        { "a plain file", root() / "dev/video0", (root() / "dev/video0").string() + " is not a V4L2 device" },
        { "a folder", root() / "dev", (root() / "dev").string() + ": opening failed (Is a directory)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(kit::V4L2Device::open(c.node, error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST_F(V4L2FakeRootTest, StartRefusesWithAReasonAndNeverCallsTheHandler)
{
    const std::string id = "v4l2:usb-0000:00:14.0-9/EXAMPLE1";
    V4L2CameraSource source(id, root());
    std::atomic<int> frames { 0 };
    auto handler = [&](kit::LiveVideoSource::Frame) { ++frames; };
    std::string error;

    EXPECT_FALSE(source.start(30, handler, error));
    // Start is checked before configure, so this reason comes first.
    EXPECT_EQ(error, id + " was started before a format was configured");

    // Collects console output so the log lines of the two refused configures can be compared.
    kit::testing::ConsoleCapture console;
    EXPECT_FALSE(source.configure(1280, 720, kit::fourCharCode("420v")));
    EXPECT_FALSE(source.configure(0, 720, kit::PixelFormat::bgra));
    // The 0x720 line shows that a zero width is refused even with an accepted pixel format.
    EXPECT_EQ(console.lines(), (std::vector<std::string> { "V4L2CameraSource " + id + ": cannot make 1280x720 '420v' frames", "V4L2CameraSource " + id + ": cannot make 0x720 'BGRA' frames" }));
    ASSERT_TRUE(source.configure(1280, 720, kit::PixelFormat::bgra));

    EXPECT_FALSE(source.start(0, handler, error));
    // The rate is printed with six decimals, as std::to_string formats a double.
    EXPECT_EQ(error, id + " cannot run at 0.000000 frames per second");
    // Two rounds with a stop between them show that a failed start followed by stop leaves the
    // source failing the same way again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(source.start(30, handler, error));
        EXPECT_EQ(error, id + " is not connected");
        source.stop();
    }
    EXPECT_EQ(source.description(), "camera " + id);
    EXPECT_EQ(frames, 0);
}

TEST(V4L2CameraSourceTest, ZoomFactorIsSetFromAnyThreadAndNeverBelowOne)
{
    V4L2CameraSource source("v4l2:usb-0000:00:14.0-9");
    EXPECT_EQ(source.zoomFactor(), 1);
    // Joining before reading makes sure the other thread's write has finished.
    std::thread([&] { source.setZoomFactor(2.5); }).join();
    EXPECT_EQ(source.zoomFactor(), 2.5);
    source.setZoomFactor(0.3);
    // 0.3 is raised to 1.
    EXPECT_EQ(source.zoomFactor(), 1);
}

}
