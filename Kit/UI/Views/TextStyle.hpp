#pragma once

#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/Font.hpp"
#include "Kit/UI/Views/TextAlignment.hpp"

namespace kit {

// How a run of text is set: what a label carries, and what the renderer's own drawings (alerts,
// navigation bars) choose. numberOfLines 0: as many as fit the height.
struct TextStyle {
    Font font;
    Color color { Color::black() };
    TextAlignment alignment { TextAlignment::natural };
    int numberOfLines { 1 };
};

}
