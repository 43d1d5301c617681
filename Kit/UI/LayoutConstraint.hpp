#pragma once

#include "Kit/UI/LayoutAnchor.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// first.attribute = second.attribute + constant (or = constant when there is no second item).
// Activating installs the constraint on the closest common ancestor of its views; a constant
// changed later takes effect on the next layout pass. Thread-bound to the main thread.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, double constant);

    const LayoutAnchor& firstAnchor() const { return m_first; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return m_second; }
    double constant() const { return m_constant; }
    void setConstant(double constant);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

private:
    LayoutAnchor m_first;
    std::optional<LayoutAnchor> m_second;
    double m_constant;
    bool m_active { false };
    std::string m_identifier;
};

}
