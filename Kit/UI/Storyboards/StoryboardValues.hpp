#pragma once

#include "Kit/UI/Controls/ControlState.hpp"
#include "Kit/UI/Views/ContentMode.hpp"
#include "Kit/UI/Views/Font.hpp"
#include "Kit/UI/Views/LayoutAnchor.hpp"
#include "Kit/UI/Views/TextAlignment.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace kit {

// The names a storyboard file uses for Kit's enumerations and the kind of value each view property
// takes; the parser checks values with these and the view decoder applies them.
// Thread contract: stateless.
class StoryboardValues {
public:
    enum class Kind {
        boolean,
        number,
        unitNumber, // 0 to 1
        nonNegativeNumber,
        integer,
        nonNegativeInteger,
        string,
        color, // "assetName", [r, g, b] or [r, g, b, a] (0-255, alpha 0-1), { "system": "clear" }
        image, // "assetName" or { "system": "camera" }
        font, // { "size": 17, "weight": "bold" }
        insets, // [top, left, bottom, right]
        size, // [width, height]
        stateStrings, // { "normal": ..., "selected": ... }
        stateColors,
        stateImages,
        choice, // one of choices(key)
    };

    // The kind of a view property; nothing for a key no Kit view takes.
    static std::optional<Kind> kindOf(std::string_view key);
    // The names a choice property accepts.
    static std::vector<std::string_view> choices(std::string_view key);

    static std::optional<ControlState> controlState(std::string_view name);
    static std::optional<ControlEvent> controlEvent(std::string_view name);
    static std::optional<LayoutAttribute> layoutAttribute(std::string_view name);
    static std::optional<Font::Weight> fontWeight(std::string_view name);
    static std::optional<TextAlignment> textAlignment(std::string_view name);
    static std::optional<ContentMode> contentMode(std::string_view name);
    // Which attributes may be set equal: the same axis, or both dimensions.
    static bool sameAxis(LayoutAttribute a, LayoutAttribute b);
    static bool isDimension(LayoutAttribute attribute);
};

}
