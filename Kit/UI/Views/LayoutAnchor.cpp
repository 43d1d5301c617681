/*
 * Copies this anchor and, if given, the other into a shared constraint; without another it holds a
 * constant alone.
 */
#include "Kit/UI/Views/LayoutAnchor.hpp"

#include "Kit/UI/Views/LayoutConstraint.hpp"

namespace kit {

std::shared_ptr<LayoutConstraint> LayoutAnchor::makeConstraint(const LayoutAnchor* other, double constant) const
{
    std::optional<LayoutAnchor> second;
    if (other)
        second = LayoutAnchor(*other);
    return std::make_shared<LayoutConstraint>(LayoutAnchor(*this), std::move(second), constant);
}

}
