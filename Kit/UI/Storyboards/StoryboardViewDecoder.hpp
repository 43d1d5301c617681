#pragma once

#include "Kit/UI/Views/Color.hpp"

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kit {

class Bundle;
class Image;
class View;

// Gives a view made from a storyboard node the properties the node lists, by the view's class:
// every view takes the common ones (colours, hidden, alpha, tag, corner radius...), labels their
// text and font, buttons titles and images per state, and so on. Assets are loaded by name from the
// bundle; an asset that cannot be loaded prints one line naming it and the storyboard, and the
// property stays unset, as on the platform.
// Thread-bound to the main thread.
class StoryboardViewDecoder {
public:
    StoryboardViewDecoder(std::string storyboardName, const Bundle& bundle);

    // The first property the view's class does not take (the caller treats it as a programming
    // error in the storyboard), or nothing when all were applied.
    std::optional<std::string> apply(View& view, const nlohmann::json& properties) const;

    std::optional<Color> color(const nlohmann::json& value) const;
    std::shared_ptr<const Image> image(const nlohmann::json& value) const;

private:
    bool applyCommon(View& view, const std::string& key, const nlohmann::json& value) const;
    bool applyLabel(View& view, const std::string& key, const nlohmann::json& value) const;
    bool applyButton(View& view, const std::string& key, const nlohmann::json& value) const;
    bool applyOther(View& view, const std::string& key, const nlohmann::json& value) const;

    std::string m_storyboardName;
    const Bundle& m_bundle;
};

}
