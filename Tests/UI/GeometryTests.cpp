/*
 * Tests View's coordinate conversion and its frame and bounds geometry. Each entry in a table of
 * view trees is built under a fresh 400 x 800 root and gives a rectangle with where it should land
 * in the root. The first test converts the rectangle there and round-trips points through the root
 * and through a turned sibling tree. The other tests check that resizing the bounds keeps the
 * centre, and that a turned view's frame is its bounding box.
 */
#include "Kit/UI/Views/View.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace kit;

namespace {

// An absolute tolerance per coordinate, since the turned cases go through sines and cosines of
// multiples of pi, which are not exact.
constexpr double tolerance = 1e-9;

void expectRectNear(const Rect& actual, const Rect& expected, const std::string& name)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance) << name;
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance) << name;
    EXPECT_NEAR(actual.width(), expected.width(), tolerance) << name;
    EXPECT_NEAR(actual.height(), expected.height(), tolerance) << name;
}

std::shared_ptr<View> child(const std::shared_ptr<View>& parent, Rect frame)
{
    auto view = std::make_shared<View>(frame);
    parent->addSubview(view);
    return view;
}

// A view tree under a 400 x 800 root, a view in it, and a rectangle in that view with where it
// lands in the root.
struct ConversionCase {
    const char* name;
    std::function<std::shared_ptr<View>(const std::shared_ptr<View>& root)> build;
    Rect rect;
    Rect expectedInRoot;
};

const double halfDiagonal = 50 * std::numbers::sqrt2;

const ConversionCase conversionCases[] = {
    { "nested offsets",
        [](auto& root) { return child(child(root, Rect::make(10, 20, 200, 200)), Rect::make(5, 7, 50, 50)); },
        Rect::make(1, 2, 3, 4), Rect::make(16, 29, 3, 4) },
    { "bounds origin scrolled",
        [](auto& root) {
            // A bounds origin of y 50 shifts content up by 50, so the child's y of 60 lands at 100
            // + 60 - 50 = 110 in the root.
            auto scrolled = child(root, Rect::make(0, 100, 300, 300));
            scrolled->setBounds(Rect::make(0, 50, 300, 300));
            return child(scrolled, Rect::make(10, 60, 20, 20));
        },
        Rect::make(0, 0, 20, 20), Rect::make(10, 110, 20, 20) },
    { "turned 90 degrees",
        [](auto& root) {
            // The view turns about its frame centre (200, 150). Relative to the bounds centre
            // (100, 50), the rectangle spans x -100..-90 and y -50..-30. Taking (x, y) to (-y, x)
            // gives x 30..50 and y -100..-90, and adding the centre gives (230, 50, 20, 10).
            auto turned = child(root, Rect::make(100, 100, 200, 100));
            turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
            return turned;
        },
        Rect::make(0, 0, 10, 20), Rect::make(230, 50, 20, 10) },
    { "inside a view turned 90 degrees",
        [](auto& root) {
            auto turned = child(root, Rect::make(100, 100, 200, 100));
            turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
            // A child covering the same part of the turned view's bounds must land where that
            // rectangle does in the case above.
            return child(turned, Rect::make(0, 0, 10, 20));
        },
        Rect::make(0, 0, 10, 20), Rect::make(230, 50, 20, 10) },
    { "turned 45 degrees",
        [](auto& root) {
            // A 100-unit square turned an eighth about (50, 50) reaches 50√2 ≈ 70.71 from its
            // centre along each axis.
            auto turned = child(root, Rect::make(0, 0, 100, 100));
            turned->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
            return turned;
        },
        Rect::make(0, 0, 100, 100), Rect::make(50 - halfDiagonal, 50 - halfDiagonal, 2 * halfDiagonal, 2 * halfDiagonal) },
    { "scaled",
        [](auto& root) {
            auto scaled = child(root, Rect::make(0, 0, 100, 100));
            // The view is scaled about its centre (50, 50): the width becomes 200, starting at x
            // -50, and the height becomes 50, starting at y 25.
            scaled->setTransform(AffineTransform::scale(2, 0.5));
            return scaled;
        },
        Rect::make(0, 0, 100, 100), Rect::make(-50, 25, 200, 50) },
    { "scrolled, then turned and scaled",
        [](auto& root) {
            auto scrolled = child(root, Rect::make(0, 0, 400, 400));
            // The bounds origin of 30 cancels the child's x of 30, which puts the child's centre
            // at (50, 50). The rectangle spans x -50..0 and y -50..50 about that centre. Halving
            // gives -25..0 and -25..25, and the half turn gives 0..25 and -25..25, so the result
            // is (50, 25, 25, 50).
            scrolled->setBounds(Rect::make(30, 0, 400, 400));
            auto turned = child(scrolled, Rect::make(30, 0, 100, 100));
            turned->setTransform(AffineTransform::rotation(std::numbers::pi).scaled(0.5, 0.5));
            return turned;
        },
        Rect::make(0, 0, 50, 100), Rect::make(50, 25, 25, 50) },
};

}

TEST(ViewGeometry, ConvertsRectanglesAndPointsAcrossNestedAndTurnedViews)
{
    for (auto& testCase : conversionCases) {
        auto root = std::make_shared<View>(Rect::make(0, 0, 400, 800));
        auto view = testCase.build(root);
        expectRectNear(view->convert(testCase.rect, root.get()), testCase.expectedInRoot, testCase.name);
        // Null as the target is expected to give the same result as passing the root.
        expectRectNear(view->convert(testCase.rect, nullptr), testCase.expectedInRoot, std::string(testCase.name) + ", to the root by null");

        // Points come back where they started, through the root and through a sibling tree.
        auto other = child(child(root, Rect::make(50, 60, 100, 100)), Rect::make(3, 4, 10, 10));
        // The sibling tree's 0.3-radian turn makes the round trip through it non-trivial. The tree
        // is rebuilt under each case's fresh root.
        other->setTransform(AffineTransform::rotation(0.3));
        for (Point point : { Point { 0, 0 }, Point { 7, 3 }, Point { 40, 90 } }) {
            Point back = view->convertFrom(view->convert(point, root.get()), root.get());
            EXPECT_NEAR(back.x, point.x, tolerance) << testCase.name;
            EXPECT_NEAR(back.y, point.y, tolerance) << testCase.name;
            Point viaOther = other->convert(view->convert(point, other.get()), view.get());
            EXPECT_NEAR(viaOther.x, point.x, tolerance) << testCase.name;
            EXPECT_NEAR(viaOther.y, point.y, tolerance) << testCase.name;
        }
        // The rectangle's box, brought back, contains the rectangle (it is the same for axis turns).
        Rect back = view->convertFrom(testCase.expectedInRoot, root.get());
        // Only the x extent is checked: the box brought back may be larger than the rectangle, but
        // it must contain it.
        EXPECT_LE(back.minX(), testCase.rect.minX() + tolerance) << testCase.name;
        EXPECT_GE(back.maxX(), testCase.rect.maxX() - tolerance) << testCase.name;
    }
}

TEST(ViewGeometry, BoundsSizeChangeKeepsTheCentreAndAsksForLayout)
{
    auto root = std::make_shared<View>(Rect::make(0, 0, 400, 800));
    auto view = child(root, Rect::make(10, 10, 100, 50));
    // Lays out first, so that a later needsLayout of true can only come from setBounds.
    root->layoutIfNeeded();
    ASSERT_FALSE(view->needsLayout());

    view->setBounds(Rect::make(0, 0, 200, 100));
    // The frame (10, 10, 100, 50) has its centre at (60, 35). A 200 x 100 size about that centre
    // gives the origin (60 - 100, 35 - 50) = (-40, -15).
    EXPECT_EQ(view->center(), (Point { 60, 35 }));
    EXPECT_EQ(view->frame(), Rect::make(-40, -15, 200, 100));
    EXPECT_TRUE(view->needsLayout());

    // Scrolling (moving the bounds origin) is not a resize.
    root->layoutIfNeeded();
    view->setBounds(Rect::make(0, 30, 200, 100));
    EXPECT_FALSE(view->needsLayout());
    EXPECT_EQ(view->frame(), Rect::make(-40, -15, 200, 100));
}

TEST(ViewGeometry, FrameOfATurnedViewIsTheBoxAroundIt)
{
    auto view = std::make_shared<View>(Rect::make(0, 0, 100, 50));
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // A 100 x 50 view quarter-turned about its centre (50, 25) covers 50 x 100 starting at (25,
    // -25), while its bounds keep the unturned size.
    expectRectNear(view->frame(), Rect::make(25, -25, 50, 100), "quarter turn");
    EXPECT_EQ(view->bounds().size, (Size { 100, 50 }));

    view->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
    // At an eighth turn, each side of the box is (100 + 50) / √2 ≈ 106.07, centred on (50, 25).
    double side = 150 / std::numbers::sqrt2;
    expectRectNear(view->frame(), Rect::make(50 - side / 2, 25 - side / 2, side, side), "eighth turn");

    view->setTransform(AffineTransform::identity());
    EXPECT_EQ(view->frame(), Rect::make(0, 0, 100, 50));
}
