#pragma once

#include "Kit/Foundation/Geometry.hpp"

#include <atomic>

namespace kit {

// The device's screen: size in points, the pixels per point, the areas that bars and rounded
// corners take (safe-area insets) and the brightness. The host (or a test) may set each of them.
// The defaults are a 390 × 844 point phone at scale 3.
// Thread-bound to the main thread, except brightness(), which any thread may read: the front
// camera sees by the screen's light.
class Screen {
public:
    static Screen& main();

    Rect bounds() const { return m_bounds; }
    void setBounds(Rect bounds) { m_bounds = bounds; }
    // The bounds in pixels.
    Rect nativeBounds() const { return Rect::make(0, 0, m_bounds.width() * m_scale, m_bounds.height() * m_scale); }
    double scale() const { return m_scale; }
    void setScale(double scale);
    EdgeInsets safeAreaInsets() const { return m_safeAreaInsets; }
    void setSafeAreaInsets(EdgeInsets insets) { m_safeAreaInsets = insets; }
    // 0 to 1; values outside are clamped.
    double brightness() const { return m_brightness.load(); }
    void setBrightness(double brightness);

    // Back to the defaults, for tests.
    void reset();

private:
    Screen();

    Rect m_bounds;
    double m_scale { 3 };
    EdgeInsets m_safeAreaInsets;
    std::atomic<double> m_brightness { 0.5 }; // written on the main thread, read by the front camera
};

}
