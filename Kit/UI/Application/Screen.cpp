/*
 * Stores the main screen's geometry, scale and brightness; the setters refuse unusable values.
 */
#include "Kit/UI/Application/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

Screen::Screen()
{
    reset();
}

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

void Screen::reset()
{
    m_bounds = Rect::make(0, 0, 390, 844);
    m_scale = 3;
    m_safeAreaInsets = { 47, 0, 34, 0 };
    m_brightness = 0.5;
}

void Screen::setScale(double scale)
{
    // Zero, negative, infinite or NaN scales are ignored, keeping the old one.
    if (std::isfinite(scale) && scale > 0)
        m_scale = scale;
}

void Screen::setBrightness(double brightness)
{
    // NaN is ignored because clamp cannot order it.
    if (std::isnan(brightness))
        return;
    m_brightness = std::clamp(brightness, 0.0, 1.0);
}

}
