/*
 * Feeds hand-written storyboard files into Storyboard::named and checks that each malformed one
 * gives no storyboard and one console line with an exact reason. One file, Bad.storyboard.json, is
 * overwritten for each case in a single bundle's storyboard folder, so the cases run in turn over
 * the same path. Further tests check that views nested ten thousand deep are refused with a single
 * line. They also check that names leaving the folder, and names with no file, give nothing.
 */
#include "Tests/Storyboard/StoryboardTestSupport.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/UI/Storyboards/Storyboard.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

// A scene that is sound on its own, for cases that break one thing around it.
const std::string goodScene = R"({ "id": "s", "viewController": "ViewController", "view": { "class": "View", "id": "v" } })";

// Wraps a scene in a minimal valid top level with format 1, so a case breaks only the scene. For
// example, withScene(goodScene) gives a file that passes every check listed here.
std::string withScene(const std::string& scene) { return R"({ "format": 1, "scenes": [ )" + scene + " ] }"; }

}

// Every malformed file gives no storyboard and exactly one console line, and never crashes.
TEST_F(StoryboardTest, MalformedFilesGiveNothingAndOneLine)
{
    struct Case {
        const char* name;
        std::string text;
        const char* reason; // what the line says after "Could not load storyboard 'Bad': "
    };
    // The reasons show the order of the checks. "no format" also has empty scenes but reports the
    // format, so the format is checked first. A view without a class is reported as "a view",
    // while one with a class is quoted by that class. A scene whose id is not a string is reported
    // as "scene:" with no id. Colour components must be 0 to 255 and alpha 0 to 1, so 300 fails.
    const Case cases[] = {
        { "empty file", "", "the file is not valid JSON" },
        { "truncated JSON", R"({ "format": 1, "scenes": [ )", "the file is not valid JSON" },
        { "binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "the file is not valid JSON" },
        { "not an object", "[1, 2, 3]", "the file is not a JSON object" },
        { "no format", R"({ "scenes": [] })", "'format' must be 1" },
        { "future format", R"({ "format": 2, "scenes": [] })", "'format' must be 1" },
        { "no scenes", R"({ "format": 1, "scenes": [] })", "'scenes' must be a non-empty array" },
        { "unknown top-level key", R"({ "format": 1, "scenes": [ )" + goodScene + R"( ], "extra": 1 })", "storyboard: unknown key 'extra'" },
        { "initial scene missing", R"({ "format": 1, "initialScene": "nope", "scenes": [ )" + goodScene + " ] }", "the initial scene 'nope' does not exist" },
        { "scene without class", withScene(R"({ "id": "s", "view": { "class": "View" } })"), "scene 's': 'viewController' must be a non-empty string" },
        { "scene without view", withScene(R"({ "id": "s", "viewController": "ViewController" })"), "scene 's': 'view' is missing" },
        { "two scenes, one id", R"({ "format": 1, "scenes": [ )" + goodScene + ", " + goodScene + " ] }", "two scenes have the id 's'" },
        { "view without class", withScene(R"({ "id": "s", "viewController": "V", "view": { "id": "v" } })"), "scene 's': a view: 'class' must be a non-empty string" },
        { "frame of three numbers", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "frame": [0, 0, 1] } })"),
            "scene 's': view 'View': 'frame' must be [x, y, width, height]" },
        { "negative size", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "frame": [0, 0, -1, 1] } })"),
            "scene 's': view 'View': a frame's size cannot be negative" },
        { "unknown property", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "colour": "main" } })"),
            "scene 's': view 'View': unknown property 'colour'" },
        { "alpha out of range", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "alpha": 2 } })"),
            "scene 's': view 'View': 'alpha' must be a number from 0 to 1" },
        { "hidden as text", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "hidden": "yes" } })"),
            "scene 's': view 'View': 'hidden' must be true or false" },
        { "colour component too big", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "backgroundColor": [300, 0, 0] } })"),
            "scene 's': view 'View': 'backgroundColor': colour components are 0 to 255 and alpha 0 to 1" },
        { "unknown control state", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "Button", "titles": { "pressed": "x" } } })"),
            "scene 's': view 'Button': 'titles': unknown control state 'pressed'" },
        { "duplicate view id", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "id": "a", "subviews": [ { "class": "View", "id": "a" } ] } })"),
            "scene 's': two objects have the id 'a'" },
        { "outlet to nothing", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "id": "v" }, "outlets": { "label": "ghost" } })"),
            "scene 's': outlet 'label' does not name a view or constraint of the scene" },
        { "action from nothing", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View" }, "actions": [ { "sender": "ghost", "event": "touchUpInside", "action": "go" } ] })"),
            "scene 's': action 'go' is sent by 'ghost', which is no view of the scene" },
        { "unknown event", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "id": "b" }, "actions": [ { "sender": "b", "event": "swipe", "action": "go" } ] })"),
            "scene 's': action 'go' has an unknown event" },
        { "constraint across axes", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "id": "v" }, "constraints": [ { "first": "v.top", "second": "v.left" } ] })"),
            "scene 's': constraint 'v.top': its anchors lie on different axes" },
        { "constraint to a missing view", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "id": "v" }, "constraints": [ { "first": "w.width", "constant": 3 } ] })"),
            "scene 's': constraint 'w.width': no view has the id 'w'" },
        { "position equal to a constant", withScene(R"({ "id": "s", "viewController": "V", "view": { "class": "View", "id": "v" }, "constraints": [ { "first": "v.top", "constant": 3 } ] })"),
            "scene 's': constraint 'v.top': only a width or height may equal a constant alone" },
        { "number as id", withScene(R"({ "id": 5, "viewController": "V", "view": { "class": "View" } })"), "scene: 'id' must be a non-empty string" },
    };
    // One empty bundle serves every case.
    Bundle bundle(emptyBundleRoot("Bundle"));
    // The storyboard folder is created before the first write, since each case writes its file
    // inside it.
    auto folder = bundle.resourceDirectory() / Storyboard::folderName;
    ASSERT_TRUE(FileManager::createDirectory(folder));
    // The console is cleared before the first case, so that case sees only its own line.
    console().clear();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The same file is overwritten for each case, and each case expects a different reason, so
        // every call to named must read the current contents.
        ASSERT_TRUE(FileManager::writeAtomically(folder / "Bad.storyboard.json", std::string_view(entry.text)));
        EXPECT_FALSE(Storyboard::named("Bad", bundle, registry));
        // Exactly one line must appear, with the fixed prefix followed by this case's reason.
        EXPECT_EQ(consoleLines(), std::vector<std::string> { "Could not load storyboard 'Bad': " + std::string(entry.reason) });
        console().clear();
    }
}

TEST_F(StoryboardTest, DeeplyNestedViewsAreRefusedWithoutRecursingForEver)
{
    // After the loop the scene holds 10001 nested views. The loader must stop at its depth limit
    // and log one line rather than descend through every level.
    std::string view = R"({ "class": "View" })";
    for (int depth = 0; depth < 10000; ++depth)
        view = R"({ "class": "View", "subviews": [ )" + view + " ] }";
    Bundle bundle(emptyBundleRoot("Bundle"));
    auto folder = bundle.resourceDirectory() / Storyboard::folderName;
    ASSERT_TRUE(FileManager::createDirectory(folder));
    ASSERT_TRUE(FileManager::writeAtomically(folder / "Deep.storyboard.json", withScene(R"({ "id": "s", "viewController": "V", "view": )" + view + " }")));
    EXPECT_FALSE(Storyboard::named("Deep", bundle, registry));
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Could not load storyboard 'Deep': scene 's': views are nested too deeply" });
}

TEST_F(StoryboardTest, NamesOutsideTheStoryboardFolderAndMissingFilesGiveNothing)
{
    struct Case {
        const char* name;
        const char* line;
    };
    // Names containing "..", a slash, or nothing are refused with a line that quotes them.
    // "Nowhere" is a plain name with no file, and its line goes on to name the searched place, so
    // only its start is compared.
    const Case cases[] = {
        { "../Sample", "Storyboard name is not a plain file name: '../Sample'" },
        { "Storyboards/Sample", "Storyboard name is not a plain file name: 'Storyboards/Sample'" },
        { "", "Storyboard name is not a plain file name: ''" },
        { "Nowhere", nullptr },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        console().clear();
        EXPECT_FALSE(Storyboard::named(entry.name, sampleBundle, registry));
        // ASSERT is used here, so reading index 0 below is valid.
        ASSERT_EQ(consoleLines().size(), 1u);
        if (entry.line)
            EXPECT_EQ(consoleLines()[0], entry.line);
        else
            EXPECT_TRUE(consoleLines()[0].starts_with("Could not find storyboard 'Nowhere' in ")) << consoleLines()[0];
    }
}
