#pragma once

#include <optional>
#include <string>

namespace kit {

// A colour in sRGB with alpha, each component 0 to 1. Named colours from the asset catalog carry
// their name, so a view-tree dump can say which one a view uses.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    std::optional<std::string> name;

    static Color rgb(double red, double green, double blue, double alpha = 1) { return { red, green, blue, alpha, std::nullopt }; }
    static Color white(double alpha = 1) { return rgb(1, 1, 1, alpha); }
    static Color black(double alpha = 1) { return rgb(0, 0, 0, alpha); }
    static Color clear() { return rgb(0, 0, 0, 0); }

    Color withAlpha(double newAlpha) const
    {
        Color c = *this;
        c.alpha = newAlpha;
        return c;
    }
    bool sameComponents(const Color& other) const { return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha; }
    bool operator==(const Color&) const = default;
};

}
