/*
 * Checks how StackView lays out its arranged subviews for each distribution and alignment, on both
 * a horizontal and a vertical axis. The fixture stacks views 40, 60 and 80 wide (40, 45 and 50
 * high) with spacing 10 in a 300×100 stack. frames() reads their frames back in order after
 * layoutSubviews.
 */
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/StackView.hpp"

#include <gtest/gtest.h>

namespace kit {
namespace {

class StackViewTests : public ::testing::Test {
protected:
    StackViewTests()
    {
        for (double width : { 40.0, 60.0, 80.0 }) {
            // Height is 30 plus a quarter of the width: 40, 45 and 50.
            auto view = std::make_shared<View>(Rect::make(0, 0, width, 30 + width / 4));
            stack->addArrangedSubview(view);
            views.push_back(view);
        }
        stack->setSpacing(10);
    }
    std::vector<Rect> frames() const
    {
        std::vector<Rect> result;
        for (auto& view : views)
            result.push_back(view->frame());
        return result;
    }
    std::shared_ptr<StackView> stack = std::make_shared<StackView>(Rect::make(0, 0, 300, 100));
    std::vector<std::shared_ptr<View>> views;
};

TEST_F(StackViewTests, EqualSpacingSharesTheRoomBetweenTheGaps)
{
    stack->setDistribution(StackView::Distribution::equalSpacing);
    stack->setAlignment(StackView::Alignment::top);
    stack->layoutSubviews();
    // 300 - 180 of views = 120 over two gaps.
    EXPECT_EQ(frames(), (std::vector<Rect> { Rect::make(0, 0, 40, 40), Rect::make(100, 0, 60, 45), Rect::make(220, 0, 80, 50) }));

    // A hidden view takes no space; the room is shared again.
    views[1]->setHidden(true);
    stack->layoutSubviews();
    EXPECT_EQ(views[0]->frame(), Rect::make(0, 0, 40, 40));
    EXPECT_EQ(views[2]->frame(), Rect::make(220, 0, 80, 50));
    // Intrinsic size counts only the visible views: 40 + 10 + 80 wide and the taller 50 high.
    EXPECT_EQ(stack->intrinsicContentSize(), (Size { 130, 50 }));
}

TEST_F(StackViewTests, DistributionsAndAlignments)
{
    struct Case {
        const char* name;
        StackView::Distribution distribution;
        StackView::Alignment alignment;
        std::vector<Rect> expected;
    };
    using D = StackView::Distribution;
    using A = StackView::Alignment;
    // Fill keeps spacing 10 and gives the last view 300 - 40 - 60 - 20 = 180. fillEqually gives
    // each view (300 - 20) / 3, and proportional splits 280 as 40 : 60 : 80. Center puts y at (100
    // - h) / 2, and bottom puts it at 100 - h.
    Case cases[] = {
        { "fill: the last view takes the rest", D::fill, A::fill, { Rect::make(0, 0, 40, 100), Rect::make(50, 0, 60, 100), Rect::make(120, 0, 180, 100) } },
        { "fill equally", D::fillEqually, A::center, { Rect::make(0, 30, 280.0 / 3, 40), Rect::make(310.0 / 3, 27.5, 280.0 / 3, 45), Rect::make(620.0 / 3, 25, 280.0 / 3, 50) } },
        { "proportionally", D::fillProportionally, A::bottom, { Rect::make(0, 60, 280.0 / 180 * 40, 40), Rect::make(10 + 280.0 / 180 * 40, 55, 280.0 / 180 * 60, 45), Rect::make(20 + 280.0 / 180 * 100, 50, 280.0 / 180 * 80, 50) } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the views' own sizes.
        for (size_t i = 0; i < views.size(); ++i) {
            // Rebuilds the 40, 60 and 80 widths, because the previous case changed the widths and,
            // under fill alignment, the heights.
            double width = 40.0 + 20 * double(i);
            views[i]->setFrame(Rect::make(0, 0, width, 30 + width / 4));
        }
        stack->setDistribution(c.distribution);
        stack->setAlignment(c.alignment);
        stack->layoutSubviews();
        auto got = frames();
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].minX(), c.expected[i].minX(), 1e-9) << i;
            EXPECT_NEAR(got[i].minY(), c.expected[i].minY(), 1e-9) << i;
            EXPECT_NEAR(got[i].width(), c.expected[i].width(), 1e-9) << i;
            EXPECT_NEAR(got[i].height(), c.expected[i].height(), 1e-9) << i;
        }
    }
}

TEST(StackViewLabelTests, VerticalStackUsesIntrinsicSizesAndOverflowsWhenTooSmall)
{
    auto stack = std::make_shared<StackView>(Rect::make(0, 0, 100, 10));
    stack->setAxis(StackView::Axis::vertical);
    stack->setAlignment(StackView::Alignment::leading);
    stack->setSpacing(4);
    auto first = std::make_shared<Label>();
    first->setFont(Font::system(10));
    first->setText("abcd"); // 22 × 12
    auto second = std::make_shared<Label>();
    second->setFont(Font::system(10));
    second->setText("ab"); // 11 × 12
    stack->addArrangedSubview(first);
    stack->addArrangedSubview(second);
    stack->layoutSubviews();
    EXPECT_EQ(first->frame(), Rect::make(0, 0, 22, 12));
    // The stack is only 10 high, yet each label keeps its intrinsic height of 12. The second
    // starts at 12 + 4 = 16, running past the stack.
    EXPECT_EQ(second->frame(), Rect::make(0, 16, 11, 12));

    // A view taken out of the stack's subviews leaves the arrangement.
    second->removeFromSuperview();
    EXPECT_EQ(stack->arrangedSubviews().size(), 1u);
}

}
}
