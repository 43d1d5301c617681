/*
 * Checks Button's titles, images and title colours for each state, its intrinsic size and layout,
 * Control's target-action dispatch and removal, Label's text-size estimate and ImageView's content
 * modes. A button resolves each value for the current enabled, selected and highlighted flags and
 * falls back to the normal state's value. Its title label and image view mirror what is resolved.
 */
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Makes an image of the given size at scale 1; the name is how tests tell which image is showing.
std::shared_ptr<const Image> namedImage(const std::string& name, int width = 20, int height = 10)
{
    return Image::create(Bitmap::create(width, height), 1, ImageOrientation::up, name);
}

// What each state shows when only some states were given a title.
TEST(ButtonTests, StatesWithoutAValueShowTheNormalOne)
{
    auto button = std::make_shared<Button>(Button::Type::custom);
    button->setTitle("normal");
    button->setTitle("selected", ControlState::selected);
    button->setImage(namedImage("off"));
    button->setImage(namedImage("on"), ControlState::highlighted);

    struct Case {
        const char* name;
        bool enabled, selected, highlighted;
        const char* title;
        const char* image;
    };
    Case cases[] = {
        { "normal", true, false, false, "normal", "off" },
        { "selected", true, true, false, "selected", "off" },
        { "highlighted", true, false, true, "normal", "on" },
        { "disabled falls back to normal", false, false, false, "normal", "off" },
        // No borrowing from the selected state: the combination falls back to normal.
        { "selected and highlighted", true, true, true, "normal", "off" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->currentTitle(), c.title);
        ASSERT_TRUE(button->currentImage());
        EXPECT_EQ(button->currentImage()->name(), c.image);
        // The subviews show the same.
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->imageView()->image(), button->currentImage());
    }

    // Clearing the normal title and dropping the flags left over from the last case leaves no
    // title to show, so the label is hidden.
    button->setTitle(std::nullopt);
    button->setSelected(false);
    button->setHighlighted(false);
    button->setEnabled(true);
    EXPECT_EQ(button->currentTitle(), std::nullopt);
    EXPECT_TRUE(button->titleLabel()->isHidden());
}

TEST(ButtonTests, TitleColourDefaultsByType)
{
    auto system = std::make_shared<Button>(Button::Type::system);
    // A system button with no tint of its own shows the default blue, then takes its superview's
    // tint once added. An explicit normal colour wins over the tint, even while the button is
    // disabled.
    EXPECT_TRUE(system->currentTitleColor().sameComponents(Color::rgb(0, 122 / 255.0, 1)));
    auto parent = std::make_shared<View>();
    parent->setTintColor(Color::rgb(1, 0, 0));
    parent->addSubview(system);
    EXPECT_TRUE(system->currentTitleColor().sameComponents(Color::rgb(1, 0, 0)));
    system->setTitleColor(Color::black(), ControlState::normal);
    system->setEnabled(false);
    EXPECT_TRUE(system->currentTitleColor().sameComponents(Color::black()));
    // A button made with no arguments defaults to a white title.
    EXPECT_TRUE(std::make_shared<Button>()->currentTitleColor().sameComponents(Color::white()));
}

TEST(ButtonTests, IntrinsicSizeIsImageAndTitleWithInsets)
{
    auto button = std::make_shared<Button>();
    button->setImage(namedImage("icon", 20, 10));
    button->setFont(Font::system(10));
    button->setTitle("ab"); // 2 × 5.5 → 11 wide, 12 high
    button->setContentEdgeInsets({ 1, 2, 3, 4 });
    // Width 37 is image 20 + title 11 + left 2 + right 4; height 16 is the taller 12 + top 1 +
    // bottom 3.
    EXPECT_EQ(button->intrinsicContentSize(), (Size { 20 + 11 + 6, 12 + 4 }));
    button->setFrame(Rect::make(0, 0, 100, 40));
    button->layoutSubviews();
    EXPECT_EQ(button->imageView()->frame().maxX(), button->titleLabel()->frame().minX());
}

// One target method takes any Control and one takes Button, so addTarget is used with a sender
// type narrower than Control.
class Receiver {
public:
    void tapped(Control& sender) { senders.push_back(&sender); }
    void buttonTapped(Button& sender) { buttons.push_back(&sender); }
    std::vector<Control*> senders;
    std::vector<Button*> buttons;
};

TEST(ControlTests, ActionsRunForTheirEventsInOrderAndNotOnceTheTargetIsGone)
{
    auto button = std::make_shared<Button>();
    auto receiver = std::make_shared<Receiver>();
    std::vector<std::string> order;
    button->addAction([&](Control&) { order.push_back("closure"); }, ControlEvent::touchUpInside);
    button->addTarget(std::weak_ptr(receiver), &Receiver::tapped, ControlEvent::touchUpInside | ControlEvent::valueChanged, "tapped:");
    button->addTarget(std::weak_ptr(receiver), &Receiver::buttonTapped, ControlEvent::touchUpInside);
    int changed = button->addAction([&](Control&) { order.push_back("changed"); }, ControlEvent::valueChanged);

    // touchUpInside holds the closure and both target methods; the valueChanged closure must not
    // run.
    button->sendActions(ControlEvent::touchUpInside);
    EXPECT_EQ(order, std::vector<std::string> { "closure" });
    EXPECT_EQ(receiver->senders, std::vector<Control*> { button.get() });
    EXPECT_EQ(receiver->buttons, std::vector<Button*> { button.get() });
    // Names come back in the order they were added, with an empty name for the closure that was
    // added without one.
    EXPECT_EQ(button->actionNames(ControlEvent::valueChanged), (std::vector<std::string> { "tapped:", "" }));

    button->removeAction(changed);
    button->sendActions(ControlEvent::valueChanged);
    EXPECT_EQ(receiver->senders.size(), 2u);
    EXPECT_EQ(order.size(), 1u);

    // The control does not keep its target alive, and a gone target is skipped.
    std::weak_ptr<Receiver> weak = receiver;
    receiver.reset();
    EXPECT_TRUE(weak.expired());
    button->sendActions(ControlEvent::touchUpInside);
    EXPECT_EQ(order.size(), 2u);
    // Of the three touchUpInside actions only the closure remains: actions whose target has
    // expired are no longer counted.
    EXPECT_EQ(button->actionCount(ControlEvent::touchUpInside), 1u);
}

TEST(ControlTests, RemoveTargetLeavesOtherActions)
{
    auto control = std::make_shared<Control>();
    auto receiver = std::make_shared<Receiver>();
    int closures = 0;
    control->addTarget(std::weak_ptr(receiver), &Receiver::tapped, ControlEvent::touchUpInside);
    control->addAction([&](Control&) { ++closures; }, ControlEvent::touchUpInside);
    // Removing by target drops only that target's action; the closure on the same event still runs
    // once.
    control->removeTarget(receiver.get());
    control->sendActions(ControlEvent::touchUpInside);
    EXPECT_TRUE(receiver->senders.empty());
    EXPECT_EQ(closures, 1);
}

TEST(LabelTests, SizeEstimateFollowsTheDocumentedMetric)
{
    struct Case {
        const char* name;
        std::string text;
        Font font;
        int lines;
        double maxWidth;
        Size expected;
    };
    // At size 10 each code point is 5.5 wide (6 in bold) and each line is 12 high, with 16.5 and
    // 27.5 coming out as 17 and 28. A maxWidth of 0 means no wrapping, and 0 lines means no limit.
    // At width 30, five characters (27.5) fit on each line.
    Case cases[] = {
        { "empty", "", Font::system(10), 1, 0, { 0, 0 } },
        { "one line", "abcd", Font::system(10), 1, 0, { 22, 12 } },
        { "code points, not bytes", "\xc3\xa9t\xc3\xa9", Font::system(10), 1, 0, { 17, 12 } },
        { "bold is wider", "abcd", Font::system(10, Font::Weight::bold), 1, 0, { 24, 12 } },
        { "wraps at the width", "abcdefghij", Font::system(10), 0, 30, { 28, 24 } }, // 5 per line → 2 lines
        { "line breaks", "ab\ncdef", Font::system(10), 0, 0, { 22, 24 } },
        { "line limit", "abcdefghij", Font::system(10), 1, 30, { 28, 12 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Label::estimatedTextSize(c.text, c.font, c.maxWidth, c.lines), c.expected);
    }
}

TEST(ImageViewTests, ContentModesPlaceTheImage)
{
    // Made from a 40×20 image, the view takes the image's size as its frame.
    auto view = std::make_shared<ImageView>(namedImage("wide", 40, 20));
    EXPECT_EQ(view->frame(), Rect::make(0, 0, 40, 20));
    view->setFrame(Rect::make(0, 0, 100, 100));
    view->setContentMode(ContentMode::scaleAspectFit);
    // Fit scales by the smaller ratio, 100/40 = 2.5, to 100×50 and centres it. Fill scales by the
    // larger ratio, 5, to 200×100, spilling 50 past each side. bottomRight keeps 40×20 against the
    // corner.
    EXPECT_EQ(view->imageRect(), Rect::make(0, 25, 100, 50));
    view->setContentMode(ContentMode::scaleAspectFill);
    EXPECT_EQ(view->imageRect(), Rect::make(-50, 0, 200, 100));
    view->setContentMode(ContentMode::bottomRight);
    EXPECT_EQ(view->imageRect(), Rect::make(60, 80, 40, 20));
}

}
}
