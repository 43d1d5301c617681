/*
 * Constraints hold copies of their anchors and a weak link to the view they are installed on, and
 * that link is what makes them active. activate() installs each constraint on its views' closest
 * common ancestor, deactivate() removes it and clears the link, and setConstant() asks the
 * installing view for a new layout. The anchor names built here feed description(), which console
 * lines use.
 */
#include "Kit/UI/Views/LayoutConstraint.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Views/View.hpp"

#include <cmath>
#include <sstream>

namespace kit {

namespace {

const char* attributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::left: return "left";
    case LayoutAttribute::right: return "right";
    case LayoutAttribute::top: return "top";
    case LayoutAttribute::bottom: return "bottom";
    case LayoutAttribute::leading: return "leading";
    case LayoutAttribute::trailing: return "trailing";
    case LayoutAttribute::width: return "width";
    case LayoutAttribute::height: return "height";
    case LayoutAttribute::centerX: return "centerX";
    case LayoutAttribute::centerY: return "centerY";
    }
    return "?";
}

std::string anchorName(const LayoutAnchor& anchor)
{
    auto view = anchor.view();
    // A view that no longer exists reads as "(gone)"; otherwise its identifier is preferred over
    // its class name.
    std::string name = !view ? "(gone)" : view->identifier().empty() ? view->className() : view->identifier();
    return name + "." + attributeName(anchor.attribute());
}

}

LayoutConstraint::LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, double constant)
    : m_first(std::move(first))
    , m_second(std::move(second))
    , m_constant(constant)
{
}

void LayoutConstraint::setConstant(double constant)
{
    // An unchanged constant does not trigger a layout pass.
    if (constant == m_constant)
        return;
    m_constant = constant;
    if (auto view = owner())
        view->setNeedsLayout();
}

void LayoutConstraint::setActive(bool active)
{
    // weak_from_this() is empty for a constraint not owned by a shared_ptr, so the lock is checked
    // before anything else.
    auto self = weak_from_this().lock();
    if (!self)
        fatalError("a layout constraint must be made with std::make_shared", "Kit/LayoutConstraint");
    if (active)
        activate({ self });
    else
        deactivate({ self });
}

std::string LayoutConstraint::description() const
{
    std::ostringstream text;
    text << anchorName(m_first) << " == ";
    if (!m_second) {
        text << m_constant;
        return text.str();
    }
    text << anchorName(*m_second);
    // A negative constant prints as a subtraction: -8 gives "a.left == b.left - 8".
    if (m_constant != 0)
        text << (m_constant < 0 ? " - " : " + ") << std::abs(m_constant);
    return text.str();
}

std::shared_ptr<View> LayoutConstraint::closestCommonAncestor() const
{
    auto first = m_first.view();
    if (!first)
        return nullptr;
    if (!m_second)
        return first;
    auto second = m_second->view();
    if (!second)
        return nullptr;
    // Example: a label in a card in the root, and a button in the root: the label and the card are
    // passed over because the button is under neither, and the root is returned.
    for (auto candidate = first; candidate; candidate = candidate->superview()) {
        if (candidate == second || second->isDescendant(*candidate))
            return candidate;
    }
    return nullptr;
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints) {
        if (!constraint || constraint->isActive())
            continue;
        // A constraint whose views have been destroyed is skipped with a console line instead of
        // stopping the program.
        bool gone = !constraint->m_first.view() || (constraint->m_second && !constraint->m_second->view());
        if (gone) {
            Console::print("Unable to activate constraint " + constraint->description() + ": its view is gone");
            continue;
        }
        auto ancestor = constraint->closestCommonAncestor();
        if (!ancestor)
            fatalError("Unable to activate constraint " + constraint->description() + " because its views have no common ancestor", "Kit/LayoutConstraint");
        ancestor->addConstraint(constraint);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints) {
        if (!constraint)
            continue;
        if (auto view = constraint->owner())
            view->removeConstraint(constraint);
        // The link is cleared here too, so the constraint reads inactive after this call even when
        // its view was already gone.
        constraint->m_owner.reset();
    }
}

}
