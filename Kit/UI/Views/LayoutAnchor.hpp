#pragma once

#include <memory>

namespace kit {

class LayoutConstraint;
class View;

enum class LayoutAttribute { left, right, top, bottom, leading, trailing, width, height, centerX, centerY };

// One attribute of one view, from which equality constraints are made. Anchors of one axis only
// pair with anchors of the same axis, as on the platform; the solver works with left-to-right
// layouts, so leading is left and trailing is right.
class LayoutAnchor {
public:
    LayoutAnchor(std::weak_ptr<View> view, LayoutAttribute attribute)
        : m_view(std::move(view))
        , m_attribute(attribute)
    {
    }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    LayoutAttribute attribute() const { return m_attribute; }

protected:
    std::shared_ptr<LayoutConstraint> makeConstraint(const LayoutAnchor* other, double constant) const;

private:
    std::weak_ptr<View> m_view;
    LayoutAttribute m_attribute;
};

class LayoutXAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    std::shared_ptr<LayoutConstraint> constraint(const LayoutXAxisAnchor& equalTo, double constant = 0) const { return makeConstraint(&equalTo, constant); }
};

class LayoutYAxisAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    std::shared_ptr<LayoutConstraint> constraint(const LayoutYAxisAnchor& equalTo, double constant = 0) const { return makeConstraint(&equalTo, constant); }
};

class LayoutDimension : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    std::shared_ptr<LayoutConstraint> constraint(const LayoutDimension& equalTo, double constant = 0) const { return makeConstraint(&equalTo, constant); }
    std::shared_ptr<LayoutConstraint> constraint(double equalToConstant) const { return makeConstraint(nullptr, equalToConstant); }
};

}
