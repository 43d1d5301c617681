/*
 * Loads the Sample storyboard through the fixture's registry and checks what instantiation gives:
 * connected outlets, actions and properties, solved constraints, a view tree that matches a stored
 * dump, lookup by identifier only, a controller the view tree does not keep alive, and fatal
 * errors for programming mistakes. The helper show() puts a controller in a key, visible window
 * and lays it out. This is the point at which the view loads and frames become readable.
 */
#include "Tests/Storyboard/StoryboardTestSupport.hpp"

#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Storyboards/Storyboard.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <nlohmann/json.hpp>

using namespace kit;
using namespace kit::testing;

namespace {

// Sets the root controller, makes the window key and visible, then lays it out. After this call
// viewDidLoad has run and the constraints have been solved, so frames can be read.
std::shared_ptr<Window> show(const std::shared_ptr<ViewController>& controller)
{
    auto window = std::make_shared<Window>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

}

TEST_F(StoryboardTest, TheInitialSceneComesWithOutletsActionsAndPropertiesConnected)
{
    auto storyboard = Storyboard::named("Sample", sampleBundle, registry);
    ASSERT_TRUE(storyboard);
    auto controller = std::dynamic_pointer_cast<SampleViewController>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(controller);
    // Outlets are there at once; the view loads (and viewDidLoad runs) only when asked for.
    ASSERT_TRUE(controller->titleLabel.lock());
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_TRUE(controller->events.empty());
    // Showing the window is what loads the view, so viewDidLoad appears only now, and only once.
    auto window = show(controller);
    EXPECT_EQ(controller->events, std::vector<std::string> { "viewDidLoad" });
    EXPECT_EQ(controller->view()->identifier(), "root");

    auto label = controller->titleLabel.lock();
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->textColor().name, "accent");
    EXPECT_EQ(label->font(), Font::system(22, Font::Weight::bold));
    auto button = controller->recordButton.lock();
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->image(ControlState::normal));
    EXPECT_EQ(button->image(ControlState::normal)->name(), "record");
    EXPECT_EQ(button->image(ControlState::normal)->scale(), 2) << "only an @2x file ships; it serves scale 3 too";
    EXPECT_EQ(button->title(ControlState::selected), "Stop");
    EXPECT_EQ(button->layer().cornerRadius(), 32);
    // One image that cannot load is logged once, and the rest of the scene is still built.
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Could not load the image 'missing' used in storyboard 'Sample'" });

    // Constraints: box is 120 × 120, 30 from the left, 10 under the title.
    auto boxWidth = controller->boxWidth.lock();
    // A y of 100 means the title's bottom is at 90. Setting the width constant to 60 gives a 60 ×
    // 60 box, so the box's height follows its width.
    ASSERT_TRUE(boxWidth && boxWidth->isActive());
    EXPECT_EQ(controller->box->frame(), Rect::make(30, 100, 120, 120));
    boxWidth->setConstant(60);
    window->layoutIfNeeded();
    EXPECT_EQ(controller->box->frame(), Rect::make(30, 100, 60, 60));

    EXPECT_EQ(UserInput::tap(button), UserInput::Outcome::delivered);
    // Index 2 picks the thumbnail by its place among the root view's subviews, so this depends on
    // the storyboard's subview order.
    auto thumbnail = std::dynamic_pointer_cast<ImageView>(controller->view()->subviews().at(2));
    EXPECT_EQ(UserInput::tap(thumbnail), UserInput::Outcome::delivered);
    // The record action's entry carries its sender's identifier after a colon, while the
    // thumbnail's entry carries none.
    EXPECT_EQ(controller->events, (std::vector<std::string> { "viewDidLoad", "recordTapped:recordButton", "thumbnailTapped" }));
    EXPECT_EQ(button->actionNames(ControlEvent::touchUpInside), std::vector<std::string> { "recordTapped" });
}

TEST_F(StoryboardTest, TheSampleSceneDumpsAsExpected)
{
    auto storyboard = Storyboard::named("Sample", sampleBundle, registry);
    ASSERT_TRUE(storyboard);
    auto controller = storyboard->instantiateViewController("SampleViewController");
    ASSERT_TRUE(controller);
    auto window = show(controller);
    // The expected tree is stored as JSON and compared structurally; on a mismatch the dump is
    // printed with an indent of 2.
    auto expectedText = FileManager::contentsOfFile(std::filesystem::path(STORYBOARD_TEST_RESOURCES) / "SampleDump.json");
    ASSERT_TRUE(expectedText);
    auto dump = ViewTreeDump::dump(*controller->view());
    EXPECT_EQ(dump, nlohmann::json::parse(*expectedText)) << dump.dump(2);
}

TEST_F(StoryboardTest, ScenesAreFoundByIdentifierOnly)
{
    auto storyboard = Storyboard::named("Sample", sampleBundle, registry);
    ASSERT_TRUE(storyboard);
    auto plain = storyboard->instantiateViewController("PlainViewController");
    ASSERT_TRUE(plain);
    // A scene found by an identifier can build a plain ViewController, and viewControllerClassName
    // reports that class.
    EXPECT_EQ(plain->className(), "ViewController");
    EXPECT_EQ(storyboard->viewControllerClassName("PlainViewController"), "ViewController");
    EXPECT_FALSE(storyboard->instantiateViewController("NoSuchScene"));
    // "main" is a scene id, and lookups match only identifiers.
    EXPECT_FALSE(storyboard->instantiateViewController("main")) << "a scene id is not an identifier";
    EXPECT_FALSE(storyboard->viewControllerClassName("NoSuchScene"));
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(StoryboardTest, TheViewTreeDoesNotKeepItsControllerAlive)
{
    auto storyboard = Storyboard::named("Sample", sampleBundle, registry);
    ASSERT_TRUE(storyboard);
    auto controller = std::dynamic_pointer_cast<SampleViewController>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(controller);
    auto button = controller->recordButton.lock();
    // Once the only strong pointer is reset, the weak pointer expires, so the button the test
    // still holds keeps no strong reference to its controller.
    std::weak_ptr<SampleViewController> weakController = controller;
    controller.reset();
    EXPECT_TRUE(weakController.expired());
    // Sending the action after the controller is gone must simply do nothing.
    button->sendActions(ControlEvent::touchUpInside); // a message to nobody: nothing happens
}

using StoryboardDeathTest = StoryboardTest;

TEST_F(StoryboardDeathTest, ProgrammingErrorsInAStoryboardEndTheProgram)
{
    // The threadsafe style runs each death test in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* identifier;
        const char* message;
    };
    // Each message is a regular expression for EXPECT_DEATH, so its parentheses are escaped.
    const Case cases[] = {
        { "Unconnected", "The required outlet 'titleLabel' of 'SampleViewController' is not connected \\(scene 'unconnected' of storyboard 'Sample'\\)" },
        { "UnknownView", "Unknown view class 'FancyView' \\(scene 'unknownView' of storyboard 'Sample'\\)" },
        { "WrongProperty", "The view class 'View' has no property 'text'" },
    };
    auto storyboard = Storyboard::named("Sample", sampleBundle, registry);
    ASSERT_TRUE(storyboard);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.identifier);
        EXPECT_DEATH(storyboard->instantiateViewController(entry.identifier), entry.message);
    }
    // This registry holds only Kit's classes. The storyboard still loads, because the controller
    // class is looked up only when a scene is instantiated.
    ClassRegistry bare; // no SampleViewController
    bare.registerKitClasses();
    auto unregistered = Storyboard::named("Sample", sampleBundle, bare);
    ASSERT_TRUE(unregistered);
    EXPECT_DEATH(unregistered->instantiateInitialViewController(), "Kit/Storyboard: Fatal error: Unknown view controller class 'SampleViewController'");
}
