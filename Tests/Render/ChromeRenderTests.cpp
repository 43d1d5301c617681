// What the renderer draws of its own for views that carry only a model: alerts and navigation bars.

#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"
#include "Kit/UI/Views/TableViewCell.hpp"
#include "Tests/Render/RenderTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

using namespace kit;
using namespace kit::testing;

namespace {

// Fixture with its own WindowRenderer per test; renderOnWhite and hasInk are meant to be used
// together, since hasInk reads pixels at scale 1, the scale renderOnWhite draws at.
class ChromeRenderTest : public KitTest {
protected:
    // The view on a white 390 × 844 ground, drawn at scale 1.
    std::shared_ptr<Bitmap> renderOnWhite(const std::shared_ptr<View>& view)
    {
        // The white ground under the view means a pixel that stays white is one the view did not
        // draw, which the "nothing drawn" checks rely on.
        auto ground = std::make_shared<View>(Rect::make(0, 0, 390, 844));
        ground->setBackgroundColor(color(white));
        ground->addSubview(view);
        // Scale 1 makes one point one pixel, so point rectangles and pixelAt(..., 1) address the
        // bitmap directly.
        return renderer.render(*ground, 1);
    }

    static bool hasInk(const Bitmap& bitmap, const Rect& rect, RGB ink)
    {
        // Scans every whole pixel of the rectangle, bounds cut to integers (a rect from 290 wide
        // 100 covers x 290 to 389), and stops at the first match; the tolerance of 40 lets
        // anti-aliased text edges, blended with the ground, still count.
        for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
            for (int x = int(rect.minX()); x < int(rect.maxX()); ++x)
                if (near(pixelAt(bitmap, { double(x), double(y) }, 1), ink, 40))
                    return true;
        // An empty rectangle scans nothing and so reports no ink.
        return false;
    }

    WindowRenderer renderer;
};

// The controller owns its view, which only holds it weakly.
std::shared_ptr<AlertController> makeAlert(AlertController::Style style, std::vector<AlertAction> actions)
{
    auto alert = std::make_shared<AlertController>(std::string("Allow access?"), std::string("The camera films."), style);
    for (auto& action : actions)
        alert->addAction(std::move(action));
    // The full 390 × 844 frame makes the alert cover the whole ground, so the corner probe at (2,
    // 2) lands on the dimmed screen.
    alert->view()->setFrame(Rect::make(0, 0, 390, 844));
    // The caller must keep the returned controller alive: once it is released, the view loses it
    // and draws nothing, as the test below shows.
    return alert;
}

struct AlertCase {
    const char* name;
    AlertController::Style style;
    std::vector<AlertAction> actions;
    // Compared index by index with layout->buttons(), so the order here is the layout's, not the
    // order the actions were added in.
    std::vector<std::string> titlesInOrder; // top to bottom, left to right
};

// Every button is drawn where the layout says, in the order the platform shows them, and a point
// in it names its action.
TEST_F(ChromeRenderTest, AlertButtonsSitWhereTheLayoutSaysInThePlatformsOrder)
{
    const RGB systemBlue { 0, 122, 255 };
    // In the pair, OK is added first and Cancel second, yet Cancel is expected first; its button's
    // actionIndex is still 1, its place in actions.
    const AlertCase cases[] = {
        { "a pair: cancel on the left", AlertController::Style::alert,
            { AlertAction("OK", AlertAction::Style::defaultStyle), AlertAction("Cancel", AlertAction::Style::cancel) }, { "Cancel", "OK" } },
        { "a stack: cancel last", AlertController::Style::alert,
            { AlertAction("Cancel", AlertAction::Style::cancel), AlertAction("One", AlertAction::Style::defaultStyle), AlertAction("Two", AlertAction::Style::defaultStyle) },
            { "One", "Two", "Cancel" } },
        { "a sheet: cancel in its own box at the bottom", AlertController::Style::actionSheet,
            { AlertAction("Cancel", AlertAction::Style::cancel), AlertAction("One", AlertAction::Style::defaultStyle) }, { "One", "Cancel" } },
    };
    for (auto& c : cases) {
        // The actions are passed by value, so c.actions keeps every action for the actionIndex
        // lookup below.
        auto alert = makeAlert(c.style, c.actions);
        auto view = std::static_pointer_cast<AlertView>(alert->view());
        auto layout = renderer.alertLayout(*view);
        // An ASSERT failing here ends the whole test, not just this case.
        ASSERT_TRUE(layout) << c.name;
        ASSERT_EQ(layout->buttons().size(), c.titlesInOrder.size()) << c.name;
        auto bitmap = renderOnWhite(view);
        for (size_t i = 0; i < layout->buttons().size(); ++i) {
            auto& button = layout->buttons()[i];
            EXPECT_EQ(button.title.text, c.titlesInOrder[i]) << c.name;
            EXPECT_EQ(c.actions[button.actionIndex].title(), c.titlesInOrder[i]) << c.name;
            // The centre of each button's frame must hit-test back to that button's own action.
            EXPECT_EQ(layout->actionAt({ button.frame.midX(), button.frame.midY() }), button.actionIndex) << c.name;
            EXPECT_TRUE(hasInk(*bitmap, button.frame, systemBlue)) << c.name << ": " << button.title.text;
            if (i > 0) {
                auto& previous = layout->buttons()[i - 1].frame;
                // Each button lies wholly below or wholly right of the one before, which fits both
                // the side-by-side pair and the stacks.
                EXPECT_TRUE(button.frame.minY() >= previous.maxY() || button.frame.minX() >= previous.maxX()) << c.name;
            }
        }
        // A point in the dimmed corner, outside every box, hits no action.
        EXPECT_FALSE(layout->actionAt({ 2, 2 })) << c.name;
        EXPECT_TRUE(near(pixelAt(*bitmap, { 2, 2 }, 1), { 204, 204, 204 })) << c.name << ": the screen dimmed";
        // Four points inside the first box's left edge at mid height, away from titles, reads the
        // box's own fill.
        EXPECT_TRUE(near(pixelAt(*bitmap, { layout->boxes()[0].minX() + 4, layout->boxes()[0].midY() }, 1), { 242, 242, 242 })) << c.name << ": the box";
    }
}

TEST_F(ChromeRenderTest, AlertWhoseControllerIsGoneDrawsNothing)
{
    auto alert = makeAlert(AlertController::Style::alert, { AlertAction("OK", AlertAction::Style::defaultStyle) });
    auto view = std::static_pointer_cast<AlertView>(alert->view());
    // Dropping the last strong reference leaves the view's weak one expired, so no layout can be
    // built from it.
    alert.reset();
    EXPECT_FALSE(renderer.alertLayout(*view));
    // The screen's centre, where the box would be, stays the ground's white.
    EXPECT_TRUE(near(pixelAt(*renderOnWhite(view), { 195, 422 }, 1), white));
}

TEST_F(ChromeRenderTest, NavigationBarShowsItsColourTitleAndButtons)
{
    auto bar = std::make_shared<NavigationBar>(Rect::make(0, 0, 390, 44));
    bar->setBarTintColor(color(yellow));
    auto back = std::make_shared<NavigationItem>();
    back->setTitle("Back");
    auto top = std::make_shared<NavigationItem>();
    top->setTitle("Privacy");
    top->setRightBarButtonItem(std::make_shared<BarButtonItem>("Done", BarButtonItem::Style::done));
    // The last item is the top one, whose title and right button are drawn; the item before it
    // gives the back button.
    bar->setItems({ back, top });
    bar->setTintColor(color(red));
    auto bitmap = renderOnWhite(bar);
    EXPECT_TRUE(near(pixelAt(*bitmap, { 195, 2 }, 1), yellow)) << "bar tint";
    // Sixteen points under the 44-point bar the ground shows, so the bar tint does not spill.
    EXPECT_TRUE(near(pixelAt(*bitmap, { 195, 60 }, 1), white)) << "below the bar";
    // The probed region leaves out both ends, where the buttons sit, so the ink counted is the
    // title's alone.
    Ink title = inkIn(*bitmap, Rect::make(120, 0, 150, 43), 1);
    EXPECT_EQ(title.lines, 1);
    // The centre of the title's inked columns must be within 4 points of 195, half the bar's
    // width.
    EXPECT_NEAR((title.minX + title.maxX) / 2, 195, 4) << "title centred";
    EXPECT_TRUE(hasInk(*bitmap, Rect::make(290, 0, 100, 44), red)) << "right button in the tint";
    EXPECT_TRUE(hasInk(*bitmap, Rect::make(0, 0, 100, 44), red)) << "back button in the tint";
}

struct AccessoryCase {
    const char* name;
    TableViewCell::AccessoryType type;
    std::optional<RGB> markInk; // in the trailing strip; nothing: the strip stays white
};

// A cell's accessory mark sits in the strip it leaves at the trailing edge, in its colour; a
// selected cell turns grey behind its content.
TEST_F(ChromeRenderTest, TableCellShowsItsAccessoryMarkAndSelection)
{
    const RGB chevronGrey { 196, 196, 199 };
    const AccessoryCase cases[] = {
        { "disclosure: a grey chevron", TableViewCell::AccessoryType::disclosureIndicator, chevronGrey },
        { "checkmark: in the tint", TableViewCell::AccessoryType::checkmark, red },
        { "detail button: in the tint", TableViewCell::AccessoryType::detailButton, red },
        { "none", TableViewCell::AccessoryType::none, std::nullopt },
    };
    for (auto& c : cases) {
        auto cell = std::make_shared<TableViewCell>();
        cell->setFrame(Rect::make(0, 0, 390, 44));
        cell->setTintColor(color(red));
        cell->textLabel()->setText("Camera");
        cell->setAccessoryType(c.type);
        cell->layoutIfNeeded();
        auto bitmap = renderOnWhite(cell);
        // The trailing 34 points, x from 356 to 390, where the accessory mark is expected.
        Rect strip = Rect::make(390 - 34, 0, 34, 44);
        if (c.markInk)
            EXPECT_TRUE(hasInk(*bitmap, strip, *c.markInk)) << c.name;
        else
            EXPECT_FALSE(hasInk(*bitmap, strip, black)) << c.name;
        // Ink reaching past x = 16 in the left 200 points shows the label's text was still laid
        // out beside the accessory.
        EXPECT_GT(inkIn(*bitmap, Rect::make(0, 0, 200, 44), 1).maxX, 16) << c.name << ": the text is drawn";
    }

    auto cell = std::make_shared<TableViewCell>();
    cell->setFrame(Rect::make(0, 0, 390, 44));
    cell->setSelected(true);
    // The probe at (300, 22) is far right of any text, so it reads only the selection background.
    EXPECT_TRUE(near(pixelAt(*renderOnWhite(cell), { 300, 22 }, 1), { 209, 209, 214 })) << "selected";
    cell->setSelectionStyle(TableViewCell::SelectionStyle::none);
    // The same selected cell, with its selection style set to none, leaves the ground white.
    EXPECT_TRUE(near(pixelAt(*renderOnWhite(cell), { 300, 22 }, 1), white)) << "selected, without a selection style";
}

}
