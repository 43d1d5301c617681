/*
 * Applies a storyboard node's JSON properties to a view and decodes the colours and images they
 * name. apply hands each key to four appliers in turn: common view properties, then labels, then
 * controls and buttons, then image, stack and table views. The first key that none of them takes
 * goes back to the caller. Named colours and images are loaded from the bundle, and a failed load
 * prints one line naming the asset and the storyboard. Enumerated names are looked up through
 * StoryboardValues, and the result is dereferenced unchecked, so those names must be ones it
 * knows.
 */
#include "Kit/UI/Storyboards/StoryboardViewDecoder.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Storyboards/ColorAssets.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Storyboards/StoryboardValues.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/StackView.hpp"
#include "Kit/UI/Views/TableView.hpp"

namespace kit {

namespace {

// Starts from a system font of the "size" value and replaces its weight only when "weight" is
// present, so { "size": 17, "weight": "bold" } gives a bold 17-point system font. A node without
// "size" throws from at().
Font font(const nlohmann::json& value)
{
    Font result = Font::system(value.at("size").get<double>());
    if (value.contains("weight"))
        result.weight = *StoryboardValues::fontWeight(value.at("weight").get<std::string>());
    return result;
}

}

StoryboardViewDecoder::StoryboardViewDecoder(std::string storyboardName, const Bundle& bundle)
    : m_storyboardName(std::move(storyboardName))
    , m_bundle(bundle)
{
}

// The keys of an nlohmann::json object come in sorted order. Every key sorted before the returned
// one has already been applied to the view.
std::optional<std::string> StoryboardViewDecoder::apply(View& view, const nlohmann::json& properties) const
{
    for (auto& [key, value] : properties.items()) {
        // The && chain stops at the first applier that takes the key, so each key is applied at
        // most once, and the common properties win over any class-specific key of the same name.
        if (!applyCommon(view, key, value) && !applyLabel(view, key, value) && !applyButton(view, key, value) && !applyOther(view, key, value))
            return key;
    }
    return std::nullopt;
}

// Accepts three forms: a string names a bundle asset, an array gives 0-255 components, and an
// object's "system" picks a built-in colour. Only a failed asset lookup returns nothing, and it
// prints a line first.
std::optional<Color> StoryboardViewDecoder::color(const nlohmann::json& value) const
{
    if (value.is_string()) {
        auto named = ColorAssets::named(value.get<std::string>(), m_bundle);
        if (!named)
            Console::print("Could not load the colour '" + value.get<std::string>() + "' used in storyboard '" + m_storyboardName + "'");
        return named;
    }
    if (value.is_array()) {
        // Only the colour components are divided by 255, and alpha is read as 0 to 1. For example,
        // [255, 128, 0] gives rgb(1, 0.502, 0) with alpha 1.
        double alpha = value.size() == 4 ? value[3].get<double>() : 1;
        return Color::rgb(value[0].get<double>() / 255, value[1].get<double>() / 255, value[2].get<double>() / 255, alpha);
    }
    // Only "white" and "black" are matched by name. Any other system name, "clear" included, gives
    // the clear colour.
    auto name = value.at("system").get<std::string>();
    return name == "white" ? Color::white() : name == "black" ? Color::black() : Color::clear();
}

// An object means a system symbol named by its "system" field, and a string means an image asset
// in the bundle. A failed load prints a line and returns null.
std::shared_ptr<const Image> StoryboardViewDecoder::image(const nlohmann::json& value) const
{
    bool isSymbol = value.is_object();
    std::string name = isSymbol ? value.at("system").get<std::string>() : value.get<std::string>();
    auto loaded = isSymbol ? ImageAssets::systemNamed(name) : ImageAssets::named(name, m_bundle);
    if (!loaded)
        Console::print(std::string(isSymbol ? "Could not load the system image '" : "Could not load the image '") + name + "' used in storyboard '" + m_storyboardName + "'");
    return loaded;
}

bool StoryboardViewDecoder::applyCommon(View& view, const std::string& key, const nlohmann::json& value) const
{
    // Returns false for any key not listed here, so that apply offers it to the class-specific
    // appliers.
    if (key == "backgroundColor")
        view.setBackgroundColor(color(value));
    else if (key == "tintColor")
        view.setTintColor(color(value));
    else if (key == "hidden")
        view.setHidden(value.get<bool>());
    else if (key == "alpha")
        view.setAlpha(value.get<double>());
    else if (key == "tag")
        view.setTag(value.get<int>());
    else if (key == "identifier")
        view.setIdentifier(value.get<std::string>());
    else if (key == "cornerRadius")
        view.layer().setCornerRadius(value.get<double>());
    else if (key == "borderWidth")
        view.layer().setBorderWidth(value.get<double>());
    else if (key == "borderColor")
        view.layer().setBorderColor(color(value));
    else if (key == "shadowColor") {
        // setShadowColor takes a plain Color, so a colour that fails to load leaves the shadow
        // colour as it was.
        if (auto decoded = color(value))
            view.layer().setShadowColor(*decoded);
    } else if (key == "shadowOpacity")
        view.layer().setShadowOpacity(value.get<double>());
    else if (key == "shadowOffset")
        view.layer().setShadowOffset({ value[0].get<double>(), value[1].get<double>() });
    else if (key == "shadowRadius")
        view.layer().setShadowRadius(value.get<double>());
    else if (key == "clipsToBounds")
        view.setClipsToBounds(value.get<bool>());
    else if (key == "userInteractionEnabled")
        view.setUserInteractionEnabled(value.get<bool>());
    else if (key == "translatesAutoresizingMaskIntoConstraints")
        view.setTranslatesAutoresizingMaskIntoConstraints(value.get<bool>());
    else
        return false;
    return true;
}

bool StoryboardViewDecoder::applyLabel(View& view, const std::string& key, const nlohmann::json& value) const
{
    // A view that is not a Label makes this applier return false for every key.
    auto* label = dynamic_cast<Label*>(&view);
    if (!label)
        return false;
    if (key == "text")
        label->setText(value.get<std::string>());
    else if (key == "font")
        label->setFont(font(value));
    else if (key == "textColor") {
        // As with the shadow colour, a text colour that fails to load leaves the label's colour
        // unchanged.
        if (auto decoded = color(value))
            label->setTextColor(*decoded);
    } else if (key == "textAlignment")
        label->setTextAlignment(*StoryboardValues::textAlignment(value.get<std::string>()));
    else if (key == "numberOfLines")
        label->setNumberOfLines(value.get<int>());
    else
        return false;
    return true;
}

bool StoryboardViewDecoder::applyButton(View& view, const std::string& key, const nlohmann::json& value) const
{
    // "enabled" and "selected" are taken by any Control, before the Button check, so control
    // classes other than buttons also accept these two keys.
    if (auto* control = dynamic_cast<Control*>(&view)) {
        if (key == "enabled") {
            control->setEnabled(value.get<bool>());
            return true;
        }
        if (key == "selected") {
            control->setSelected(value.get<bool>());
            return true;
        }
    }
    auto* button = dynamic_cast<Button*>(&view);
    if (!button)
        return false;
    // Applies an object of state names to values one entry at a time. For example, "titles":
    // {"normal": "Play", "selected": "Pause"} sets "Play" for the normal state and "Pause" for the
    // selected one.
    auto perState = [&](auto apply) {
        for (auto& [state, entry] : value.items())
            apply(entry, *StoryboardValues::controlState(state));
    };
    // The key is accepted and ignored so that apply does not report it as unknown.
    if (key == "buttonType") {
        // Read by the factory when the button was made.
    } else if (key == "title")
        button->setTitle(value.get<std::string>());
    else if (key == "titles")
        perState([&](const nlohmann::json& entry, ControlState state) { button->setTitle(entry.get<std::string>(), state); });
    else if (key == "titleColor")
        button->setTitleColor(color(value));
    else if (key == "titleColors")
        perState([&](const nlohmann::json& entry, ControlState state) { button->setTitleColor(color(entry), state); });
    else if (key == "image")
        button->setImage(image(value));
    else if (key == "images")
        perState([&](const nlohmann::json& entry, ControlState state) { button->setImage(image(entry), state); });
    else if (key == "backgroundImage")
        button->setBackgroundImage(image(value));
    else if (key == "backgroundImages")
        perState([&](const nlohmann::json& entry, ControlState state) { button->setBackgroundImage(image(entry), state); });
    else if (key == "font")
        button->setFont(font(value));
    else if (key == "contentEdgeInsets")
        button->setContentEdgeInsets({ value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>() });
    else
        return false;
    return true;
}

bool StoryboardViewDecoder::applyOther(View& view, const std::string& key, const nlohmann::json& value) const
{
    // The image view, stack view and table view checks are tried in that order, and the first
    // class that matches decides the result for the key.
    if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
        if (key == "image")
            imageView->setImage(image(value));
        else if (key == "contentMode")
            imageView->setContentMode(*StoryboardValues::contentMode(value.get<std::string>()));
        else
            return false;
        return true;
    }
    // Any axis string other than "vertical" makes the stack horizontal.
    if (auto* stack = dynamic_cast<StackView*>(&view)) {
        if (key == "axis")
            stack->setAxis(value.get<std::string>() == "vertical" ? StackView::Axis::vertical : StackView::Axis::horizontal);
        else if (key == "spacing")
            stack->setSpacing(value.get<double>());
        else
            return false;
        return true;
    }
    // A table view takes only "style", and its value is not read here.
    if (dynamic_cast<TableView*>(&view))
        return key == "style"; // read by the factory when the table was made
    return false;
}

}
