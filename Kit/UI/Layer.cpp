/*
 * Keeps a layer's animations as key and animation pairs in the order they were added. Each key
 * appears at most once because adding first removes any entry with that key, and lookups search
 * the entries one by one.
 */
#include "Kit/UI/Layer.hpp"

#include <algorithm>

namespace kit {

void Layer::addAnimation(LayerAnimation animation, const std::string& key)
{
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
