/*
 * Tests two style helpers. The colorFromRGBString table records which three numbers the parser
 * reads from each text, and it shows that failing to find three numbers stops the process.
 * styleNavigationBar is checked on a real navigation bar inside a shown navigation controller, and
 * again outside any navigation controller.
 */
#include "Tests/UIControllers/ControllerTestSupport.hpp"

#include "Classes/Presentation/Style/ColorFromRGBString.hpp"
#include "Classes/Presentation/Style/StyleNavigationBar.hpp"
#include "Classes/Presentation/ViewControllers/BaseViewController.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"

using namespace kit;
using namespace kit::testing;

class HelperTest : public ControllerTest { };

TEST_F(HelperTest, ColorFromRGBStringReadsTheTextsCallersWrite)
{
    struct Case {
        const char* text;
        double red, green, blue;
    };
    // Each case pairs a text with the expected channels on a 0 to 255 scale; for example
    // "RGB(65,82,91)" reads red as 0 and "12px, 7 apples, x" reads blue as 0.
    const Case cases[] = {
        { "65 82 91", 65, 82, 91 },
        { "\t 65   82 91 \n", 65, 82, 91 },
        { "rgb 65 82 91", 65, 82, 91 },
        { "RGB65,82,91", 65, 82, 91 },
        { "65, 82 ,91", 65, 82, 91 },
        { "65,,82,91", 65, 82, 91 },
        { "255.0.128", 255, 0, 128 },
        { "10/20/30", 10, 20, 30 },
        { "10|20|30|40", 10, 20, 30 },
        { "12px, 7 apples, x", 12, 7, 0 },
        { "RGB(65,82,91)", 0, 82, 91 },
        { "1e2 -5 +7", 100, -5, 7 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        Color color = colorFromRGBString(c.text);
        // Channels are stored as fractions of 255, so 65 comes back as 65/255 and is multiplied
        // back to 65 for comparison.
        EXPECT_DOUBLE_EQ(color.red * 255, c.red);
        EXPECT_DOUBLE_EQ(color.green * 255, c.green);
        EXPECT_DOUBLE_EQ(color.blue * 255, c.blue);
        // Alpha defaults to 1 when the second argument is left out; the 0.25 call shows it is
        // passed through.
        EXPECT_EQ(color.alpha, 1);
    }
    EXPECT_EQ(colorFromRGBString("0 0 0", 0.25).alpha, 0.25);
}

TEST_F(HelperTest, ColorFromRGBStringWithoutThreeNumbersIsAProgrammingError)
{
    // Two numbers, or none at all, end the program with a message matching the pattern.
    EXPECT_DEATH(colorFromRGBString("65 82"), "Duvik/ColorFromRGBString");
    EXPECT_DEATH(colorFromRGBString("RGB"), "Duvik/ColorFromRGBString");
}

TEST_F(HelperTest, StyleNavigationBarStylesTheBarOfTheNavigationController)
{
    const Color slate = colorFromRGBString("65 82 91");
    auto root = std::make_shared<BaseViewController>();
    // The closure captures root weakly, because root owns the closure and a strong capture would
    // keep it alive forever.
    root->setOnViewDidLoad([weak = std::weak_ptr(root)] {
        // At load time root is already inside the navigation controller, so the helper can reach
        // its bar.
        if (auto self = weak.lock())
            styleNavigationBar(*self);
    });
    auto navigation = std::make_shared<NavigationController>(root);
    auto window = show(navigation);
    auto& bar = *navigation->navigationBar();
    EXPECT_FALSE(bar.showsShadow());
    EXPECT_EQ(bar.barTintColor(), Color::white());
    EXPECT_EQ(bar.tintColor(), Color::white());
    EXPECT_EQ(bar.titleTextAttributes().foregroundColor, slate);
    EXPECT_EQ(bar.standardAppearance().background, NavigationBarAppearance::Background::opaque);
    EXPECT_EQ(bar.standardAppearance().backgroundColor, Color::white());
    // Scroll-edge appearance is set equal to the standard one, opaque white.
    EXPECT_EQ(bar.scrollEdgeAppearance(), bar.standardAppearance());
    // The helper also sets the process-wide appearance tint to slate, which the fixture clears
    // after the test.
    EXPECT_EQ(NavigationBar::appearanceTintColor(), slate);

    auto other = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    // A bar created after styling has no tint of its own and falls back to the appearance tint.
    EXPECT_EQ(other->navigationBar()->effectiveTintColor(), slate) << "every other bar takes the appearance tint";
    EXPECT_EQ(bar.effectiveTintColor(), Color::white()) << "a bar's own tint wins";
}

TEST_F(HelperTest, StyleNavigationBarOutsideANavigationControllerDoesNothing)
{
    auto controller = std::make_shared<ViewController>();
    auto window = show(controller);
    styleNavigationBar(*controller);
    // Without a navigation controller even the process-wide tint is left unset.
    EXPECT_EQ(NavigationBar::appearanceTintColor(), std::nullopt);
}
