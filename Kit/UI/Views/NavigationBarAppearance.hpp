#pragma once

#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/TextAttributes.hpp"

#include <memory>
#include <optional>

namespace kit {

class Image;

// How a navigation bar looks in one state (standard, or scrolled to the edge): a value.
struct NavigationBarAppearance {
    enum class Background { defaultTranslucent, opaque, transparent };

    Background background { Background::defaultTranslucent };
    std::optional<Color> backgroundColor;
    // The hairline under the bar: its colour, or an image in its place.
    std::optional<Color> shadowColor;
    std::shared_ptr<const Image> shadowImage;
    TextAttributes titleTextAttributes;

    // As the platform's configureWithOpaqueBackground(): an opaque system background with a shadow.
    void configureWithOpaqueBackground()
    {
        background = Background::opaque;
        backgroundColor = Color::white();
        shadowColor = Color::black(0.3);
        shadowImage = nullptr;
    }
    void configureWithTransparentBackground()
    {
        background = Background::transparent;
        backgroundColor = Color::clear();
        shadowColor = Color::clear();
        shadowImage = nullptr;
    }
    bool operator==(const NavigationBarAppearance&) const = default;
};

}
