/*
 * Tests AnimationView over animation files read from a bundle. A broken or absent file gives a
 * view with no animation that never plays and prints one console line; a good file plays on the
 * run loop's clock. The fixture resets the main screen and builds a bundle in the sandbox holding
 * an Info.json and one file under Animations, so each case reads only what it wrote. The
 * played-once test checks frame counts against elapsed time, the held last frame, replay from the
 * start, and the completion values passed for a finished play and a stopped one.
 */
#include "Classes/Animation/AnimationView.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Tests/Support/KitTest.hpp"

#include <string>
#include <vector>

using namespace kit;
using namespace kit::testing;

namespace {

// A bundle in the sandbox whose Animations folder holds the files a test writes.
class AnimationViewTest : public KitTest {
protected:
    // Resets the screen so that the image scale checked below starts from a reset state.
    AnimationViewTest() { Screen::main().reset(); }

    Bundle bundleWith(const std::string& name, const std::string& text)
    {
        auto root = Sandbox::root() / "Bundle";
        // Every call reuses the same sandbox folder, so writing a file of the same name replaces
        // the previous case's file.
        EXPECT_TRUE(FileManager::createDirectory(root / "Animations"));
        EXPECT_TRUE(FileManager::writeAtomically(root / "Info.json", std::string_view("{}")));
        EXPECT_TRUE(FileManager::writeAtomically(root / "Animations" / (name + ".json"), std::string_view(text)));
        return Bundle(root);
    }
};

struct BrokenCase {
    const char* name;
    std::string text;
    std::string line;
};

// Builds an otherwise valid animation whose layers array holds depth nested empty arrays; for
// example, depth 2 gives layers [[[]]].
std::string nested(int depth)
{
    return R"({"fr":30,"ip":0,"op":10,"w":10,"h":10,"layers":[)" + std::string(size_t(depth), '[') + std::string(size_t(depth), ']') + "]}";
}

}

// A missing or malformed file gives a view that shows nothing, never plays, and says so once.
TEST_F(AnimationViewTest, AMissingOrMalformedAnimationShowsNothingAndPrintsOneLine)
{
    const BrokenCase cases[] = {
        { "notJSON", "{\"fr\": 30, \"ip\"", "AnimationView: animation 'broken' is malformed (not a JSON object)" },
        { "noFrames", R"({"fr":30,"ip":10,"op":10,"w":10,"h":10,"layers":[]})", "AnimationView: animation 'broken' is malformed (no frames to play)" },
        { "noLayers", R"({"fr":30,"ip":0,"op":10,"w":10,"h":10})", "AnimationView: animation 'broken' is malformed (no layers)" },
        { "hugeCanvas", R"({"fr":30,"ip":0,"op":10,"w":100000,"h":100000,"layers":[]})", "AnimationView: animation 'broken' is malformed (size out of range)" },
        { "nestedTooDeep", nested(10000), "AnimationView: animation 'broken' is malformed (nested too deep)" },
        { "layersRlottieCannotRead", R"({"fr":30,"ip":0,"op":10,"w":10,"h":10,"layers":[{"ty":"nonsense"}]})",
            "AnimationView: animation 'broken' is malformed (rlottie cannot play it)" },
    };
    // Each case clears the console first, so only the line from this load is counted.
    for (auto& broken : cases) {
        SCOPED_TRACE(broken.name);
        console().clear();
        auto view = AnimationView::named("broken", bundleWith("broken", broken.text));
        bool completed = true;
        // completed starts as true, so the check below passes only if the callback ran and passed
        // false.
        view->play([&](bool finished) { completed = finished; });
        advanceSeconds(1);
        EXPECT_FALSE(view->hasAnimation());
        EXPECT_FALSE(view->image());
        EXPECT_FALSE(view->isAnimationPlaying());
        EXPECT_FALSE(completed);
        EXPECT_EQ(consoleLines(), std::vector { broken.line });
    }

    console().clear();
    // A name the main bundle has no file for prints a different single line.
    auto missing = AnimationView::named("permissionsDog", Bundle::main());
    EXPECT_FALSE(missing->image());
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "AnimationView: no animation named 'permissionsDog'" });
}

// Played once, the animation runs on the run loop's clock to its last frame and holds it.
TEST_F(AnimationViewTest, PlayedOnceItHoldsTheLastFrameAndCompletes)
{
    auto view = AnimationView::named("permissionsCamera", Bundle::main());
    ASSERT_TRUE(view->hasAnimation());
    // 60 frames at 30 per second make a two-second animation.
    EXPECT_EQ(view->totalFrames(), 60u);
    EXPECT_EQ(view->frameRate(), 30);
    EXPECT_EQ(view->image()->size(), (Size { 240, 200 })) << "drawn at the composition's size, at the screen's scale";
    EXPECT_EQ(view->image()->scale(), Screen::main().scale());
    EXPECT_EQ(view->currentFrame(), 0u) << "the first frame before playing";

    std::vector<bool> completions;
    view->play([&](bool finished) { completions.push_back(finished); });
    advanceSeconds(1);
    // One second at 30 frames per second reaches frame 30.
    EXPECT_EQ(view->currentFrame(), 30u);
    advanceSeconds(1.5);
    // At 2.5 seconds the play has run past its end, so it stops on frame 59, the last of 60, and
    // completes once with true.
    EXPECT_EQ(view->currentFrame(), 59u);
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_EQ(completions, std::vector { true });
    auto last = view->image();
    advanceSeconds(2);
    EXPECT_EQ(view->image(), last) << "the last frame is held";

    // Playing again from the end restarts at frame 0; stopping then completes this second play
    // with false.
    view->play([&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view->currentFrame(), 0u) << "a finished animation plays again from the start";
    view->stop();
    EXPECT_EQ(completions, (std::vector { true, false }));
    EXPECT_TRUE(consoleLines().empty());
}
