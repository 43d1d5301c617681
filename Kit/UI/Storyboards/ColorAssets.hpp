#pragma once

#include "Kit/UI/Views/Color.hpp"

#include <optional>
#include <string_view>

namespace kit {

class Bundle;

// Named colours of a bundle, from its Colors.json:
//     { "main": { "red": 44, "green": 181, "blue": 232, "alpha": 1 }, ... }
// red, green and blue from 0 to 255, alpha from 0 to 1 (1 when left out). A colour carries its
// name. An unknown name gives nothing and prints nothing (the caller decides); a missing, corrupt
// or ill-formed Colors.json, or a name that is not a plain name, gives nothing and one console line.
// Thread contract: stateless; reads the file on each call (the file is small and read rarely).
class ColorAssets {
public:
    static std::optional<Color> named(std::string_view name, const Bundle& bundle);

    static constexpr std::string_view fileName = "Colors.json";
};

}
