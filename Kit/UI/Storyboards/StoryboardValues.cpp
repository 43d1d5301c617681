/*
 * Maps the names a storyboard uses to values. Property keys map to the kind of value each expects,
 * and names of control states, events, layout attributes, font weights, text alignments and
 * content modes map to their enums. Each table is a constexpr array of name/value pairs searched
 * by lookup, so an unknown name gives nothing. choices() lists the names a choice property
 * accepts, and isDimension and sameAxis sort layout attributes into groups.
 */
#include "Kit/UI/Storyboards/StoryboardValues.hpp"

#include <array>
#include <utility>

namespace kit {

namespace {

// A linear, exact and case-sensitive scan. The first matching key wins, and nothing is returned
// when no key matches.
template<typename Value, size_t N>
std::optional<Value> lookup(const std::array<std::pair<std::string_view, Value>, N>& table, std::string_view name)
{
    for (const auto& [key, value] : table) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// Names come back in table order, so choices() lists them as the table does.
template<typename Value, size_t N>
std::vector<std::string_view> namesOf(const std::array<std::pair<std::string_view, Value>, N>& table)
{
    std::vector<std::string_view> names;
    for (const auto& entry : table)
        names.push_back(entry.first);
    return names;
}

using Kind = StoryboardValues::Kind;

// The array bound is the entry count and must be raised with each new key. A key missing here
// makes kindOf give nothing. Every key of kind choice needs its list in choices().
constexpr std::array<std::pair<std::string_view, Kind>, 37> propertyKinds { {
    // Every view.
    { "backgroundColor", Kind::color },
    { "tintColor", Kind::color },
    { "hidden", Kind::boolean },
    { "alpha", Kind::unitNumber },
    { "tag", Kind::integer },
    { "identifier", Kind::string },
    { "cornerRadius", Kind::nonNegativeNumber },
    { "borderWidth", Kind::nonNegativeNumber },
    { "borderColor", Kind::color },
    { "shadowColor", Kind::color },
    { "shadowOpacity", Kind::unitNumber },
    { "shadowOffset", Kind::size },
    { "shadowRadius", Kind::nonNegativeNumber },
    { "clipsToBounds", Kind::boolean },
    { "userInteractionEnabled", Kind::boolean },
    { "translatesAutoresizingMaskIntoConstraints", Kind::boolean },
    // Labels and buttons.
    { "text", Kind::string },
    { "font", Kind::font },
    { "textColor", Kind::color },
    { "textAlignment", Kind::choice },
    { "numberOfLines", Kind::nonNegativeInteger },
    // Buttons and controls.
    { "buttonType", Kind::choice },
    { "title", Kind::string },
    { "titles", Kind::stateStrings },
    { "titleColor", Kind::color },
    { "titleColors", Kind::stateColors },
    { "image", Kind::image },
    { "images", Kind::stateImages },
    { "backgroundImage", Kind::image },
    { "backgroundImages", Kind::stateImages },
    { "contentEdgeInsets", Kind::insets },
    { "enabled", Kind::boolean },
    { "selected", Kind::boolean },
    // Image views, stack views, tables.
    { "contentMode", Kind::choice },
    { "axis", Kind::choice },
    { "spacing", Kind::nonNegativeNumber },
    { "style", Kind::choice },
} };

constexpr std::array<std::pair<std::string_view, ControlState>, 4> states { {
    { "normal", ControlState::normal },
    { "highlighted", ControlState::highlighted },
    { "disabled", ControlState::disabled },
    { "selected", ControlState::selected },
} };

constexpr std::array<std::pair<std::string_view, ControlEvent>, 6> events { {
    { "touchDown", ControlEvent::touchDown },
    { "touchUpInside", ControlEvent::touchUpInside },
    { "touchUpOutside", ControlEvent::touchUpOutside },
    { "touchCancel", ControlEvent::touchCancel },
    { "valueChanged", ControlEvent::valueChanged },
    { "primaryActionTriggered", ControlEvent::primaryActionTriggered },
} };

// Each table is searched on its own, so the same word can mean different things: "center" is
// TextAlignment::center in alignments and ContentMode::center in contentModes.
constexpr std::array<std::pair<std::string_view, LayoutAttribute>, 10> attributes { {
    { "left", LayoutAttribute::left },
    { "right", LayoutAttribute::right },
    { "top", LayoutAttribute::top },
    { "bottom", LayoutAttribute::bottom },
    { "leading", LayoutAttribute::leading },
    { "trailing", LayoutAttribute::trailing },
    { "width", LayoutAttribute::width },
    { "height", LayoutAttribute::height },
    { "centerX", LayoutAttribute::centerX },
    { "centerY", LayoutAttribute::centerY },
} };

constexpr std::array<std::pair<std::string_view, Font::Weight>, 9> weights { {
    { "ultraLight", Font::Weight::ultraLight },
    { "thin", Font::Weight::thin },
    { "light", Font::Weight::light },
    { "regular", Font::Weight::regular },
    { "medium", Font::Weight::medium },
    { "semibold", Font::Weight::semibold },
    { "bold", Font::Weight::bold },
    { "heavy", Font::Weight::heavy },
    { "black", Font::Weight::black },
} };

constexpr std::array<std::pair<std::string_view, TextAlignment>, 5> alignments { {
    { "natural", TextAlignment::natural },
    { "left", TextAlignment::left },
    { "center", TextAlignment::center },
    { "right", TextAlignment::right },
    { "justified", TextAlignment::justified },
} };

constexpr std::array<std::pair<std::string_view, ContentMode>, 13> contentModes { {
    { "scaleToFill", ContentMode::scaleToFill },
    { "scaleAspectFit", ContentMode::scaleAspectFit },
    { "scaleAspectFill", ContentMode::scaleAspectFill },
    { "redraw", ContentMode::redraw },
    { "center", ContentMode::center },
    { "top", ContentMode::top },
    { "bottom", ContentMode::bottom },
    { "left", ContentMode::left },
    { "right", ContentMode::right },
    { "topLeft", ContentMode::topLeft },
    { "topRight", ContentMode::topRight },
    { "bottomLeft", ContentMode::bottomLeft },
    { "bottomRight", ContentMode::bottomRight },
} };

}

std::optional<StoryboardValues::Kind> StoryboardValues::kindOf(std::string_view key) { return lookup(propertyKinds, key); }

// textAlignment and contentMode take their names from the lookup tables, so what is listed and
// what is accepted cannot drift apart. The other three lists are written out here. For example,
// choices("axis") gives {"horizontal", "vertical"}, and any other key gives an empty list.
std::vector<std::string_view> StoryboardValues::choices(std::string_view key)
{
    if (key == "textAlignment")
        return namesOf(alignments);
    if (key == "contentMode")
        return namesOf(contentModes);
    if (key == "buttonType")
        return { "custom", "system" };
    if (key == "axis")
        return { "horizontal", "vertical" };
    if (key == "style")
        return { "plain", "grouped", "insetGrouped" };
    return {};
}

// Each wrapper gives nothing for a name missing from its table, for example controlEvent("tap").
std::optional<ControlState> StoryboardValues::controlState(std::string_view name) { return lookup(states, name); }
std::optional<ControlEvent> StoryboardValues::controlEvent(std::string_view name) { return lookup(events, name); }
std::optional<LayoutAttribute> StoryboardValues::layoutAttribute(std::string_view name) { return lookup(attributes, name); }
std::optional<Font::Weight> StoryboardValues::fontWeight(std::string_view name) { return lookup(weights, name); }
std::optional<TextAlignment> StoryboardValues::textAlignment(std::string_view name) { return lookup(alignments, name); }
std::optional<ContentMode> StoryboardValues::contentMode(std::string_view name) { return lookup(contentModes, name); }

// True only for width and height, the two attributes that are sizes rather than positions.
bool StoryboardValues::isDimension(LayoutAttribute attribute)
{
    return attribute == LayoutAttribute::width || attribute == LayoutAttribute::height;
}

// Attributes are grouped as horizontal (0), vertical (1) and dimension (2). So sameAxis(leading,
// centerX) is true and sameAxis(top, left) is false. Width and height share group 2, so
// sameAxis(width, height) is true.
bool StoryboardValues::sameAxis(LayoutAttribute a, LayoutAttribute b)
{
    auto axis = [](LayoutAttribute attribute) {
        switch (attribute) {
        case LayoutAttribute::left:
        case LayoutAttribute::right:
        case LayoutAttribute::leading:
        case LayoutAttribute::trailing:
        case LayoutAttribute::centerX:
            return 0;
        case LayoutAttribute::top:
        case LayoutAttribute::bottom:
        case LayoutAttribute::centerY:
            return 1;
        case LayoutAttribute::width:
        case LayoutAttribute::height:
            return 2;
        }
        // Reached only by a value outside the listed enumerators.
        return -1;
    };
    return axis(a) == axis(b);
}

}
