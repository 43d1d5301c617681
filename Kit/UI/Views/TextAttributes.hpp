#pragma once

#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/Font.hpp"

#include <optional>

namespace kit {

// The attributes a bar gives its title text; absent values fall back to the bar's defaults.
struct TextAttributes {
    std::optional<Color> foregroundColor;
    std::optional<Font> font;
    bool operator==(const TextAttributes&) const = default;
};

}
