/*
 * Checks the constraint layout of View. Each test builds views under a 400 by 800 root, activates
 * constraints between their anchors and calls layoutIfNeeded, then compares the solved frames with
 * values worked out by hand. Activating a constraint installs it on a view, and a pass started
 * from any view of the tree solves the whole tree, running layoutSubviews parent first. Views that
 * translate their autoresizing mask keep their frames, so the fixture's helper turns that off for
 * every view meant to move. Conflicts print one console line and leave every frame of the pass
 * untouched, while relating views with no common ancestor aborts.
 */
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Tests/Support/KitTest.hpp"

#include <numbers>

using namespace kit;

namespace {

// A view with a content size, like a label.
class SizedView : public View {
public:
    explicit SizedView(Size size)
        : m_size(size)
    {
    }
    // Returns the size given at construction; the free-sizes test shows the solver using it for a
    // width and height that no constraint fixes.
    Size intrinsicContentSize() const override { return m_size; }

private:
    Size m_size;
};

// Records the order of layoutSubviews() calls and the frame each view had by then.
class RecordingView : public View {
public:
    // Keeps only a reference to the log, so the vector must outlive the view; the test declares it
    // before creating any RecordingView.
    RecordingView(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    // Logs the name with the frame width cut to an int, so an entry like "parent 300" shows both
    // the call order and that the frame was already solved when the call came.
    void layoutSubviews() override { m_log.push_back(m_name + " " + std::to_string(int(frame().width()))); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class LayoutConstraintTest : public kit::testing::KitTest {
protected:
    // The identifier is what names the view in console and death messages such as "box.left";
    // without turning off mask translation the view would keep its frame and any constraint moving
    // it would conflict.
    std::shared_ptr<View> addConstrained(const std::shared_ptr<View>& parent, const std::string& name, Rect frame = {})
    {
        auto view = std::make_shared<View>(frame);
        view->setIdentifier(name);
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        parent->addSubview(view);
        return view;
    }
    // Top and leading are written as view minus target, bottom and trailing as target minus view,
    // so a positive inset always moves the view inward on every side.
    std::vector<std::shared_ptr<LayoutConstraint>> pinEdges(const std::shared_ptr<View>& view, const std::shared_ptr<View>& to, EdgeInsets insets)
    {
        std::vector<std::shared_ptr<LayoutConstraint>> edges {
            view->topAnchor().constraint(to->topAnchor(), insets.top),
            view->leadingAnchor().constraint(to->leadingAnchor(), insets.left),
            to->bottomAnchor().constraint(view->bottomAnchor(), insets.bottom),
            to->trailingAnchor().constraint(view->trailingAnchor(), insets.right),
        };
        // Activates the four together and returns them so a test can change their constants later.
        LayoutConstraint::activate(edges);
        return edges;
    }

    // Each test gets a fresh root with a 400 by 800 frame and no superview, built by an
    // immediately invoked lambda so the member needs no constructor.
    std::shared_ptr<View> root = [] {
        auto view = std::make_shared<View>(Rect::make(0, 0, 400, 800));
        view->setIdentifier("root");
        return view;
    }();
};

}

TEST_F(LayoutConstraintTest, PinsEdgesToTheSuperviewWithInsets)
{
    auto content = addConstrained(root, "content");
    auto inner = addConstrained(content, "inner");
    pinEdges(content, root, { 20, 16, 30, 16 });
    pinEdges(inner, content, { 5, 5, 5, 5 });
    root->layoutIfNeeded();
    // Insets {20, 16, 30, 16} give x 16, y 20, width 400 - 16 - 16 = 368 and height 800 - 20 - 30
    // = 750; inner takes 5 off each side of that, 358 by 740 at (5, 5).
    EXPECT_EQ(content->frame(), Rect::make(16, 20, 368, 750));
    EXPECT_EQ(inner->frame(), Rect::make(5, 5, 358, 740));

    // Content pinned to a scrolled view stays put in its coordinates: it scrolls with the bounds.
    root->setBounds(Rect::make(0, 120, 400, 800));
    root->layoutIfNeeded();
    EXPECT_EQ(content->frame(), Rect::make(16, 20, 368, 750));
    // An empty console shows that neither pass reported a conflict.
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(LayoutConstraintTest, CentresAViewOfFixedSize)
{
    auto box = addConstrained(root, "box");
    LayoutConstraint::activate({
        box->centerXAnchor().constraint(root->centerXAnchor()),
        box->centerYAnchor().constraint(root->centerYAnchor(), -10),
        box->widthAnchor().constraint(100),
        box->heightAnchor().constraint(40),
    });
    root->layoutIfNeeded();
    // Width 100 centred on 200 gives x 150; height 40 centred on 400 - 10 = 390 gives y 370.
    EXPECT_EQ(box->frame(), Rect::make(150, 370, 100, 40));

    // A turned view is placed by its centre and untransformed size and keeps its transform.
    box->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // After the quarter turn the checks read center and bounds rather than the frame, since those
    // hold the solved values.
    root->layoutIfNeeded();
    EXPECT_EQ(box->center(), (Point { 200, 390 }));
    EXPECT_EQ(box->bounds().size, (Size { 100, 40 }));
    EXPECT_NEAR(box->transform().angle(), std::numbers::pi / 2, 1e-12);
}

TEST_F(LayoutConstraintTest, PlacesSiblingsRelativeToEachOtherAndToFixedFrames)
{
    auto fixed = std::make_shared<View>(Rect::make(30, 40, 50, 60)); // keeps its frame
    root->addSubview(fixed);
    auto first = addConstrained(root, "first");
    auto second = addConstrained(root, "second");
    // fixed still translates its mask, so its frame is an input to the solve: its bottom is 40 +
    // 60 = 100 and its width 50.
    LayoutConstraint::activate({
        first->topAnchor().constraint(fixed->bottomAnchor(), 10),
        first->leftAnchor().constraint(fixed->leftAnchor()),
        first->widthAnchor().constraint(fixed->widthAnchor(), 20),
        first->heightAnchor().constraint(50),
        second->leadingAnchor().constraint(first->trailingAnchor(), 8),
        second->topAnchor().constraint(first->topAnchor()),
        second->widthAnchor().constraint(first->widthAnchor()),
        second->heightAnchor().constraint(first->heightAnchor(), -30),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(fixed->frame(), Rect::make(30, 40, 50, 60));
    // first: top 100 + 10 = 110, left 30, width 50 + 20 = 70, height 50.
    EXPECT_EQ(first->frame(), Rect::make(30, 110, 70, 50));
    // second: leading 30 + 70 + 8 = 108, the same top and width as first, height 50 - 30 = 20.
    EXPECT_EQ(second->frame(), Rect::make(108, 110, 70, 20));
}

TEST_F(LayoutConstraintTest, RelatesViewsAcrossLevelsThroughTheirAncestorsOffsets)
{
    auto panel = std::make_shared<View>(Rect::make(0, 0, 300, 300));
    panel->setBounds(Rect::make(0, 40, 300, 300)); // scrolled down by 40
    root->addSubview(panel);
    auto container = addConstrained(panel, "container");
    pinEdges(container, panel, { 10, 10, 10, 10 });
    auto badge = addConstrained(container, "badge");
    // The badge lives in container but is constrained against root, so the solver has to convert
    // between them through panel's scrolled bounds.
    LayoutConstraint::activate({
        badge->centerXAnchor().constraint(root->centerXAnchor()),
        badge->topAnchor().constraint(root->topAnchor(), 100),
        badge->widthAnchor().constraint(20),
        badge->heightAnchor().constraint(20),
    });
    root->layoutIfNeeded();
    // Pinning to panel puts container at (10, 10) in panel's coordinates, whatever panel's scroll,
    // as in the first test.
    EXPECT_EQ(container->frame(), Rect::make(10, 10, 280, 280));
    // In the root, the container's origin is (10, 10 - 40): the badge sits at (190, 100) there.
    EXPECT_EQ(badge->frame(), Rect::make(180, 130, 20, 20));
    // Converting back to root gives the same numbers the other way: 180 + 10 = 190 and 130 - 30 =
    // 100.
    EXPECT_EQ(badge->convert(badge->bounds(), root.get()), Rect::make(190, 100, 20, 20));
}

TEST_F(LayoutConstraintTest, FreeSizesTakeTheIntrinsicSizeOrKeepTheirValue)
{
    auto label = std::make_shared<SizedView>(Size { 80, 20 });
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(label);
    auto plain = addConstrained(root, "plain", Rect::make(0, 0, 33, 44));
    // Only positions are constrained: label's size comes from its intrinsic 80 by 20, while plain,
    // a plain View, keeps the 33 by 44 it was created with.
    LayoutConstraint::activate({
        root->bottomAnchor().constraint(label->bottomAnchor(), 10),
        label->trailingAnchor().constraint(root->trailingAnchor(), -10),
        plain->topAnchor().constraint(label->topAnchor()),
        plain->leftAnchor().constraint(root->leftAnchor()),
    });
    root->layoutIfNeeded();
    // root.bottom == label.bottom + 10 puts label's bottom at 790, so y is 770; its trailing at
    // 400 - 10 = 390 gives x 310.
    EXPECT_EQ(label->frame(), Rect::make(310, 770, 80, 20));
    EXPECT_EQ(plain->frame(), Rect::make(0, 770, 33, 44));
}

TEST_F(LayoutConstraintTest, AChangedConstantTakesEffectOnTheNextPass)
{
    auto content = addConstrained(root, "content");
    auto edges = pinEdges(content, root, { 0, 0, 0, 0 });
    root->layoutIfNeeded();
    ASSERT_EQ(content->frame(), Rect::make(0, 0, 400, 800));
    ASSERT_FALSE(root->needsLayout());

    // Changing a constant marks the owner for layout but moves nothing until the next pass.
    for (auto& edge : edges)
        edge->setConstant(20);
    EXPECT_TRUE(root->needsLayout()); // the view the constraints are installed on
    EXPECT_EQ(content->frame(), Rect::make(0, 0, 400, 800));
    content->layoutIfNeeded(); // any view of the tree lays out the whole tree
    // With all four insets 20 the frame becomes 400 - 40 = 360 by 800 - 40 = 760 at (20, 20).
    EXPECT_EQ(content->frame(), Rect::make(20, 20, 360, 760));
}

TEST_F(LayoutConstraintTest, ConflictingConstraintsPrintOneLineAndKeepTheFrames)
{
    auto box = addConstrained(root, "box", Rect::make(1, 2, 3, 4));
    auto other = addConstrained(root, "other", Rect::make(5, 6, 7, 8));
    // Kept in a variable so the second half can deactivate it. Left 10 and width 100 put box.right
    // at 110, but this asks for 400 - 200 = 200, so the three cannot all hold.
    auto tooFar = box->rightAnchor().constraint(root->rightAnchor(), -200);
    LayoutConstraint::activate({
        box->leftAnchor().constraint(root->leftAnchor(), 10),
        box->widthAnchor().constraint(100),
        other->widthAnchor().constraint(50),
        tooFar,
    });
    root->layoutIfNeeded();
    // The line names only box's constraints, yet other keeps its frame too although its width
    // alone could be met: a conflict discards the whole pass.
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Unable to satisfy constraints: box.left == root.left + 10; box.right == root.right - 200; box.width == 100" });
    EXPECT_EQ(box->frame(), Rect::make(1, 2, 3, 4));
    EXPECT_EQ(other->frame(), Rect::make(5, 6, 7, 8));

    // A view that translates its mask keeps its frame, so a constraint that moves it conflicts too.
    tooFar->setActive(false);
    auto fixed = std::make_shared<View>(Rect::make(0, 0, 10, 10));
    fixed->setIdentifier("fixed");
    root->addSubview(fixed);
    // fixed still translates its mask, so its 10-high frame is fixed and a height of 30 cannot be
    // met.
    fixed->heightAnchor().constraint(30)->setActive(true);
    // Clears the first part's line so the next check sees only this pass's output.
    console().clear();
    root->layoutIfNeeded();
    EXPECT_EQ(consoleLines(), std::vector<std::string> { "Unable to satisfy constraints: fixed.height == 30" });
    EXPECT_EQ(fixed->frame(), Rect::make(0, 0, 10, 10));
    // box now has only left and width, which agree, yet it keeps its old frame because fixed's
    // conflict again discards the pass.
    EXPECT_EQ(box->frame(), Rect::make(1, 2, 3, 4));
}

TEST_F(LayoutConstraintTest, ActivationInstallsOnTheClosestCommonAncestor)
{
    auto container = std::make_shared<View>();
    root->addSubview(container);
    auto a = addConstrained(container, "a");
    auto b = addConstrained(container, "b");
    // a and b meet first at container; width involves only a; toRoot spans b and root, so root is
    // the closest view holding both.
    auto sibling = a->leftAnchor().constraint(b->rightAnchor());
    auto width = a->widthAnchor().constraint(10);
    auto toRoot = b->topAnchor().constraint(root->topAnchor());
    LayoutConstraint::activate({ sibling, width, toRoot });
    EXPECT_TRUE(sibling->isActive());
    EXPECT_EQ(sibling->owner(), container);
    EXPECT_EQ(width->owner(), a);
    EXPECT_EQ(toRoot->owner(), root);

    LayoutConstraint::deactivate({ sibling });
    EXPECT_FALSE(sibling->isActive());
    // Deactivating also uninstalls, so the owner's list empties.
    EXPECT_TRUE(container->constraints().empty());
    width->setActive(false);
    EXPECT_TRUE(a->constraints().empty());

    // Installing by hand activates, as on the platform.
    container->addConstraint(sibling);
    EXPECT_TRUE(sibling->isActive());
    EXPECT_EQ(sibling->owner(), container);
}

TEST_F(LayoutConstraintTest, ConstraintsOfViewsThatLeftTheTreeAreIgnored)
{
    auto anchor = addConstrained(root, "anchor");
    auto follower = addConstrained(root, "follower");
    // anchor is inset 10 on every side, so its bottom is 800 - 10 = 790 and its left 10, which
    // follower's top and left take.
    pinEdges(anchor, root, { 10, 10, 10, 10 });
    LayoutConstraint::activate({
        follower->topAnchor().constraint(anchor->bottomAnchor()),
        follower->leftAnchor().constraint(anchor->leftAnchor()),
    });
    root->layoutIfNeeded();
    Rect placed = follower->frame();
    EXPECT_EQ(placed.origin, (Point { 10, 790 }));

    anchor->removeFromSuperview();
    anchor.reset(); // and gone altogether
    // follower's constraints now refer to a view that is gone; the pass must skip them without a
    // console line and without moving follower.
    root->layoutIfNeeded();
    EXPECT_EQ(follower->frame(), placed);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(LayoutConstraintTest, LayoutSubviewsRunsParentsFirstWithSolvedFramesAndClearsTheFlags)
{
    std::vector<std::string> log;
    auto parent = std::make_shared<RecordingView>("parent", log);
    auto child = std::make_shared<RecordingView>("child", log);
    parent->setTranslatesAutoresizingMaskIntoConstraints(false);
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(parent);
    parent->addSubview(child);
    // parent's width is 400 - 50 - 50 = 300 and child's 300 - 100 = 200.
    pinEdges(parent, root, { 0, 50, 0, 50 });
    pinEdges(child, parent, { 0, 100, 0, 0 });
    // Called on the innermost view, yet the log shows the parent's layoutSubviews first, each with
    // its solved width.
    child->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string> { "parent 300", "child 200" }));
    EXPECT_FALSE(parent->needsLayout());
    EXPECT_FALSE(child->needsLayout());

    log.clear();
    root->layoutIfNeeded();
    // The first pass cleared every flag, so a second pass calls no layoutSubviews.
    EXPECT_TRUE(log.empty());
    child->setNeedsLayout();
    root->layoutIfNeeded();
    // Marking only the child reruns only the child's layoutSubviews.
    EXPECT_EQ(log, std::vector<std::string> { "child 200" });
}

using LayoutConstraintDeathTest = LayoutConstraintTest;

TEST_F(LayoutConstraintDeathTest, ActivatingBetweenUnrelatedViewsIsAProgrammingError)
{
    auto stray = std::make_shared<View>();
    stray->setIdentifier("stray");
    // stray was never added to root's tree, so there is no view to install the constraint on, and
    // activating it must abort with a message naming the constraint.
    auto constraint = stray->topAnchor().constraint(root->topAnchor());
    EXPECT_DEATH(constraint->setActive(true), "stray.top == root.top because its views have no common ancestor");
}
