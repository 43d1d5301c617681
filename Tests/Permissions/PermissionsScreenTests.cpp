/*
 * Checks the permissions screen as PermissionsTest builds it: its laid-out view tree, the button's
 * pulse, the looping animation, the pause in the background and the required outlets. collect
 * walks the JSON dump of the window, adding each node's frame origin to its parent's to get window
 * coordinates, and keeps only views that have an identifier. animationView finds the AnimationView
 * as the single subview of the controller's animation host, and samePixels compares two frames'
 * bitmaps byte by byte. The outlet test copies the bundle's resources, removes one outlet from the
 * storyboard and expects building the screen to end the program.
 */
#include "Tests/Permissions/PermissionsTest.hpp"

#include "Classes/Animation/AnimationView.hpp"
#include "Classes/Generated/R.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace kit;
using namespace kit::testing;

namespace {

// What the user reads and sees of each named view in the dump, in tree order, with its frame in
// window coordinates.
void collect(const nlohmann::json& node, double x, double y, nlohmann::json& out)
{
    // Frames in the dump are relative to the parent, so offsets carry down: the camera image at
    // 0,12 inside the row at 32,478 lands at 32,490.
    double left = x + node["frame"][0].get<double>(), top = y + node["frame"][1].get<double>();
    // Views without an identifier are not listed, but their children still are, with the offset
    // added.
    if (node.contains("identifier")) {
        nlohmann::json entry { { "id", node["identifier"] }, { "class", node["class"] },
            { "frame", { left, top, node["frame"][2], node["frame"][3] } } };
        // Only the keys that the node actually carries are copied.
        for (auto key : { "text", "image", "animation" })
            if (node.contains(key))
                entry[key] = node[key];
        out.push_back(entry);
    }
    for (auto& child : node["children"])
        collect(child, left, top, out);
}

std::shared_ptr<AnimationView> animationView(const PermissionsViewController& controller)
{
    auto host = controller.topAnimationView.lock();
    // Returns null unless the host has exactly one subview, and null as well if that subview is
    // not an AnimationView.
    if (!host || host->subviews().size() != 1)
        return nullptr;
    return std::dynamic_pointer_cast<AnimationView>(host->subviews().front());
}

bool samePixels(const std::shared_ptr<const Image>& a, const std::shared_ptr<const Image>& b)
{
    // The sizes are compared before memcmp, so it never reads past the shorter buffer; a null
    // image never counts as the same.
    return a && b && a->bitmap()->dataSize() == b->bitmap()->dataSize()
        && std::memcmp(a->bitmap()->data(), b->bitmap()->data(), a->bitmap()->dataSize()) == 0;
}

}

TEST_F(PermissionsTest, TheLaidOutScreenShowsTheAnimationTheTextsAndTheButtonClearOfTheBars)
{
    show();
    window->layoutIfNeeded();
    nlohmann::json shown = nlohmann::json::array();
    // Origins start at 0,0, the window's own.
    collect(ViewTreeDump::dump(*window), 0, 0, shown);
    auto expected = nlohmann::json::parse(R"([
      { "id": "view", "class": "View", "frame": [0, 0, 390, 844] },
      { "id": "topAnimationView", "class": "View", "frame": [95, 145, 200, 160] },
      { "id": "titleLabel", "class": "Label", "frame": [24, 384, 342, 34], "text": "Film with both cameras" },
      { "id": "subtitleLabel", "class": "Label", "frame": [24, 420, 342, 40], "text": "Duvik needs a few permissions to record." },
      { "id": "cameraRow", "class": "View", "frame": [32, 478, 326, 56] },
      { "id": "cameraImageView", "class": "ImageView", "frame": [32, 490, 32, 32], "image": "camera" },
      { "id": "cameraTitleLabel", "class": "Label", "frame": [80, 484, 278, 22], "text": "Camera" },
      { "id": "cameraDetailLabel", "class": "Label", "frame": [80, 508, 278, 20], "text": "To film with the back and the front camera" },
      { "id": "micRow", "class": "View", "frame": [32, 542, 326, 56] },
      { "id": "micImageView", "class": "ImageView", "frame": [32, 554, 32, 32], "image": "mic" },
      { "id": "micTitleLabel", "class": "Label", "frame": [80, 548, 278, 22], "text": "Microphone" },
      { "id": "micDetailLabel", "class": "Label", "frame": [80, 572, 278, 20], "text": "To record the sound of your movies" },
      { "id": "notificationsRow", "class": "View", "frame": [32, 606, 326, 56] },
      { "id": "notificationsImageView", "class": "ImageView", "frame": [32, 618, 32, 32], "image": "bell.badge" },
      { "id": "notificationsTitleLabel", "class": "Label", "frame": [80, 612, 278, 22], "text": "Notifications" },
      { "id": "notificationsDetailLabel", "class": "Label", "frame": [80, 636, 278, 20], "text": "To hear about new features" },
      { "id": "continueButton", "class": "Button", "frame": [163, 718, 64, 64], "image": "continueImage" }
    ])");
    // On failure the collected list is printed for comparison.
    EXPECT_EQ(shown, expected) << shown.dump(1);

    // The phone's bars: the status bar and the navigation bar above, the home indicator below.
    auto& screen = Screen::main();
    // The top limit sits 44 points for the navigation bar below the safe area's top inset; the
    // bottom limit is the screen height less the bottom inset.
    double top = screen.safeAreaInsets().top + 44, bottom = screen.bounds().height() - screen.safeAreaInsets().bottom;
    auto animation = animationView(*controller);
    ASSERT_TRUE(animation);
    auto animationFrame = animation->convert(animation->bounds(), nullptr);
    // The host is 200 by 160 at 95,145, so growing it by 50 on every side gives 300 by 260 at
    // 45,95.
    EXPECT_EQ(animationFrame, Rect::make(45, 95, 300, 260)) << "50 points over its host on each side";
    EXPECT_GE(animationFrame.minY(), top);
    EXPECT_LE(controller->continueButton.lock()->convert(controller->continueButton.lock()->bounds(), nullptr).maxY(), bottom);
}

// From the moment the view has loaded, before any tap: the button pulses and the animation loops.
TEST_F(PermissionsTest, TheButtonPulsesAndTheAnimationLoopsFromTheStart)
{
    show();
    auto& layer = controller->continueButton.lock()->layer();
    // Exactly one animation is on the button's layer, and it is read through its key.
    ASSERT_EQ(layer.animationKeys().size(), 1u);
    auto* pulse = layer.animation(layer.animationKeys().front());
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath, "transform.scale");
    EXPECT_EQ(std::any_cast<double>(pulse->fromValue), 0.8);
    EXPECT_EQ(std::any_cast<double>(pulse->toValue), 1.0);
    EXPECT_EQ(pulse->durationSeconds, 2.0);
    EXPECT_TRUE(pulse->autoreverses);
    EXPECT_EQ(pulse->repeatCount, std::numeric_limits<double>::infinity());

    auto animation = animationView(*controller);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->contentMode(), ContentMode::scaleAspectFit);
    EXPECT_EQ(animation->loopMode(), AnimationLoopMode::loop);
    EXPECT_TRUE(animation->isAnimationPlaying());
    auto first = animation->image();
    ASSERT_TRUE(first);
    EXPECT_EQ(animation->currentFrame(), 0u);

    advanceSeconds(0.5);
    // At 30 frames per second, half a second reaches frame 15.
    EXPECT_EQ(animation->currentFrame(), 15u);
    EXPECT_FALSE(samePixels(first, animation->image())) << "frames differ over time";

    advanceSeconds(1.5); // the animation's two seconds
    // Two seconds in total equals the 60-frame length, so the loop lands back on frame 0 with the
    // same pixels as the first frame.
    EXPECT_EQ(animation->currentFrame(), 0u) << "it loops";
    EXPECT_TRUE(samePixels(first, animation->image()));
    EXPECT_TRUE(animation->isAnimationPlaying());
    EXPECT_TRUE(consoleLines().empty());
}

// The background pauses the animation on its frame; coming back picks the playback up again.
TEST_F(PermissionsTest, TheAnimationPausesInTheBackgroundAndResumesInTheForeground)
{
    show();
    auto animation = animationView(*controller);
    ASSERT_TRUE(animation);
    advanceSeconds(0.2);
    // Posting the background notification pauses playback at once, without a turn of the run loop.
    NotificationCenter::defaultCenter().post(Application::didEnterBackgroundNotification);
    EXPECT_FALSE(animation->isAnimationPlaying());
    auto paused = animation->currentFrame();
    advanceSeconds(1);
    EXPECT_EQ(animation->currentFrame(), paused);

    NotificationCenter::defaultCenter().post(Application::willEnterForegroundNotification);
    EXPECT_TRUE(animation->isAnimationPlaying());
    advanceSeconds(0.5);
    // Half a second after resuming adds 15 frames to the paused one, so time spent in the
    // background is not counted.
    EXPECT_EQ(animation->currentFrame(), *paused + 15) << "on from where it stood";
}

// The screen cannot run without its button or its animation host: a storyboard that does not
// connect them ends the program as the screen is made.
TEST_F(PermissionsTest, AScreenWithoutItsButtonOrAnimationHostEndsTheProgram)
{
    // With the threadsafe style, each death check re-executes the test binary to run this test
    // alone instead of forking the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (auto outletName : { "continueButton", "topAnimationView" }) {
        SCOPED_TRACE(outletName);
        // Each outlet gets its own copy of the resources, so removing one does not affect the
        // other case.
        auto root = sandboxRoot() / "Resources" / outletName;
        std::filesystem::create_directories(root);
        std::filesystem::copy(Bundle::main().resourceDirectory(), root, std::filesystem::copy_options::recursive);
        auto path = root / "Storyboards" / "Permissions.storyboard.json";
        auto document = nlohmann::json::parse(*FileManager::contentsOfFile(path));
        // Only the first scene's entry for this outlet is removed; the rest of the storyboard
        // stays as copied.
        document["scenes"][0]["outlets"].erase(outletName);
        ASSERT_TRUE(FileManager::writeAtomically(path, std::string_view(document.dump())));
        Bundle bundle(root);
        // Instantiating the screen from the edited bundle ends the program with a message naming
        // the outlet and the controller class.
        EXPECT_DEATH(R::storyboard::Permissions(bundle).permissionsViewController.instantiate(),
            std::string("The required outlet '") + outletName + "' of 'PermissionsViewController' is not connected");
    }
}
