#pragma once

namespace kit {

// A system font by size (points) and weight; the renderer picks the face.
struct Font {
    enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

    double size = 17;
    Weight weight = Weight::regular;

    static Font system(double size, Weight weight = Weight::regular) { return { size, weight }; }
    bool operator==(const Font&) const = default;
};

}
