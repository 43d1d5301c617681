// View's layout pass: the constraint solve of the whole tree, then layoutSubviews() top down.

#include "Kit/UI/Views/View.hpp"

#include "Kit/UI/Views/LayoutEngine.hpp"

namespace kit {

namespace {

// A layoutSubviews() that changes constraints or sizes asks for another round; one that keeps
// asking (a constant that flips on every call) is cut off here rather than looping for ever.
constexpr int maximumRounds = 8;

bool subtreeNeedsLayout(const View& view)
{
    if (view.needsLayout())
        return true;
    for (auto& child : view.subviews()) {
        if (subtreeNeedsLayout(*child))
            return true;
    }
    return false;
}

}

// The entry point of layout, for a window as for a test: solves the constraints of the view's
// whole tree (from its root, so constraints between the view and its ancestors hold), applies the
// frames, then calls layoutSubviews() on every view of the tree that needs layout, parents before
// children, clearing each flag before the call.
void View::layoutIfNeeded()
{
    std::shared_ptr<View> top = shared_from_this(); // layoutSubviews() may take views out of the tree
    while (auto parent = top->superview())
        top = parent;
    bool reported = false; // one line per pass, however many rounds meet the conflict
    for (int round = 0; round < maximumRounds; ++round) {
        reported |= !LayoutEngine(*top).layout(reported ? LayoutEngine::Conflicts::ignore : LayoutEngine::Conflicts::report);
        if (!subtreeNeedsLayout(*top))
            return;
        top->layoutSubtreeIfNeeded();
    }
}

void View::layoutSubtreeIfNeeded()
{
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    auto children = m_subviews; // layoutSubviews() may add or remove subviews
    for (auto& child : children) {
        if (child->superview().get() == this)
            child->layoutSubtreeIfNeeded();
    }
}

}
