#pragma once

#include "Kit/UI/Color.hpp"
#include "Kit/UI/Font.hpp"
#include "Kit/UI/TextAlignment.hpp"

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
