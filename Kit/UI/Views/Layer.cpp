/*
 * Layer properties are changed only through change(), which ignores a value equal to the current
 * one, records an implicit animation when the layer has no view and actions are enabled, stores
 * the value, then asks the owning view to redraw. Animations live in an insertion-ordered list of
 * key and record pairs that holds at most one entry per key.
 */
#include "Kit/UI/Views/Layer.hpp"

#include "Kit/UI/Views/LayerTransaction.hpp"
#include "Kit/UI/Views/View.hpp"

#include <algorithm>

namespace kit {

// The implicit action: a layer of its own records the change as an animation under the property's
// name; a view's layer does not (its view decides what animates), nor does any layer while the
// open transaction disables actions.
template<typename T>
void Layer::change(T& field, T value, const char* key)
{
    if (field == value)
        return;
    if (!delegateView() && !LayerTransaction::disableActions())
        addAnimation({ key, field, value, LayerTransaction::animationDuration() }, key);
    field = std::move(value);
    setNeedsDisplay();
}

void Layer::setNeedsDisplay() const
{
    if (auto view = delegateView())
        view->setNeedsDisplay();
}

void Layer::setCornerRadius(double radius)
{
    change(m_cornerRadius, radius, "cornerRadius");
}

void Layer::setBorderWidth(double width)
{
    change(m_borderWidth, width, "borderWidth");
}

void Layer::setBorderColor(std::optional<Color> color)
{
    change(m_borderColor, std::move(color), "borderColor");
}

void Layer::setMasksToBounds(bool masks)
{
    change(m_masksToBounds, masks, "masksToBounds");
}

void Layer::setShadowColor(Color color)
{
    change(m_shadowColor, color, "shadowColor");
}

void Layer::setShadowOpacity(double opacity)
{
    change(m_shadowOpacity, opacity, "shadowOpacity");
}

void Layer::setShadowOffset(Size offset)
{
    change(m_shadowOffset, offset, "shadowOffset");
}

void Layer::setShadowRadius(double radius)
{
    change(m_shadowRadius, radius, "shadowRadius");
}

void Layer::addAnimation(LayerAnimation animation, const std::string& key)
{
    // Removing first keeps one entry per key; re-adding a key moves it to the end of
    // animationKeys().
    removeAnimation(key);
    m_animations.emplace_back(key, std::move(animation));
}

void Layer::removeAnimation(const std::string& key)
{
    std::erase_if(m_animations, [&](auto& entry) { return entry.first == key; });
}

void Layer::removeAllAnimations()
{
    m_animations.clear();
}

// The pointer points into the list, so a later add or remove can leave it dangling.
const LayerAnimation* Layer::animation(const std::string& key) const
{
    for (auto& [name, animation] : m_animations) {
        if (name == key)
            return &animation;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& [name, animation] : m_animations)
        keys.push_back(name);
    return keys;
}

}
