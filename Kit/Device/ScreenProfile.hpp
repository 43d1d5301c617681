#pragma once

#include "Kit/Foundation/Geometry.hpp"

namespace kit {

// The screen the phone starts with: size in points, pixels per point, the insets that bars and
// rounded corners take, and the brightness (0 to 1). Kit UI's screen takes its values from here.
// A plain value.
struct ScreenProfile {
    Size size;
    double scale { 1 };
    EdgeInsets safeAreaInsets;
    double brightness { 0.5 };

    friend bool operator==(const ScreenProfile&, const ScreenProfile&) = default;
};

}
