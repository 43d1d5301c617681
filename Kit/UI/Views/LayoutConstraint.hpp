#pragma once

#include "Kit/UI/Views/LayoutAnchor.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// first.attribute = second.attribute + constant (or = constant when there is no second item).
// Activating installs the constraint on the closest common ancestor of its views; a constant
// changed later takes effect on the next layout pass. A constraint is active exactly while it is
// installed on a view (View::addConstraint installs, as on the platform). Made with
// std::make_shared (the anchors do). Thread-bound to the main thread.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, double constant);

    const LayoutAnchor& firstAnchor() const { return m_first; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return m_second; }
    double constant() const { return m_constant; }
    // Marks the view the constraint is installed on as needing layout.
    void setConstant(double constant);
    bool isActive() const { return !m_owner.expired(); }
    void setActive(bool active);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // The view the constraint is installed on, if active.
    std::shared_ptr<View> owner() const { return m_owner.lock(); }
    // "box.width == 100", "label.top == View.top + 20": for console lines and dumps.
    std::string description() const;

    // A constraint whose views have no common ancestor cannot be activated: a programming error.
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // The closest view that is, or is an ancestor of, both views; empty when they share none or
    // one of them is gone.
    std::shared_ptr<View> closestCommonAncestor() const;

private:
    friend class View; // View::addConstraint and removeConstraint keep m_owner true
    void setOwner(std::weak_ptr<View> owner) { m_owner = std::move(owner); }

    LayoutAnchor m_first;
    std::optional<LayoutAnchor> m_second;
    double m_constant;
    std::weak_ptr<View> m_owner;
    std::string m_identifier;
};

}
