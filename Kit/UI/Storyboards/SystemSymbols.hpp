#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace kit {

class Image;

// The platform's symbol images that this system uses, drawn by Kit as white glyphs on a
// transparent square of symbolSize points: "camera", "mic" and "bell.badge". They are template
// images: views tint them.
// Thread contract: stateless; each call draws a new image.
class SystemSymbols {
public:
    static constexpr double symbolSize = 24;

    // Nothing for a name Kit has no drawing for, or a scale that is not 1 to 4.
    static std::shared_ptr<const Image> draw(std::string_view name, double scale);
    static std::vector<std::string_view> names();
};

}
