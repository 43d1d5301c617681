#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Controls/Control.hpp"
#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/Font.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Image;
class ImageView;
class Label;

// A tappable control with a title, an image and a background image per state. A state without its
// own value shows the normal state's, as on the platform (no other fall-back: highlighted+selected
// does not borrow from selected). The title label and image view are subviews made on first use;
// the one with nothing to show is hidden. Thread-bound to the main thread.
class Button : public Control {
public:
    // custom draws nothing of its own; system takes the tint colour for its title by default.
    enum class Type { custom, system };

    explicit Button(Type type = Type::custom, Rect frame = {});

    std::string className() const override { return "Button"; }
    Type buttonType() const { return m_type; }
    void dumpProperties(nlohmann::json& properties) const override;

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    std::optional<std::string> title(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::normal);
    // The colour set for the state or normal; otherwise the type's default: the tint colour (system
    // blue without one) for system buttons, dimmed when disabled, and white for custom buttons.
    Color titleColor(ControlState state) const;
    void setImage(std::shared_ptr<const Image> image, ControlState state = ControlState::normal);
    std::shared_ptr<const Image> image(ControlState state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state = ControlState::normal);
    std::shared_ptr<const Image> backgroundImage(ControlState state) const;

    // What the button shows in its current state.
    std::optional<std::string> currentTitle() const { return title(state()); }
    Color currentTitleColor() const { return titleColor(state()); }
    std::shared_ptr<const Image> currentImage() const { return image(state()); }
    std::shared_ptr<const Image> currentBackgroundImage() const { return backgroundImage(state()); }

    // The title's font lives on the title label; these forward to it.
    Font font() const;
    void setFont(Font font);
    EdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(EdgeInsets insets);

    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void layoutSubviews() override;

protected:
    void stateDidChange() override;

private:
    template<typename Value>
    static std::optional<Value> lookup(const std::map<ControlState, Value>& values, ControlState state);
    void ensureSubviews();
    void updateContent();
    Size titleSize() const;
    Size imageSize() const;

    Type m_type;
    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color> m_titleColors;
    std::map<ControlState, std::shared_ptr<const Image>> m_images;
    std::map<ControlState, std::shared_ptr<const Image>> m_backgroundImages;
    EdgeInsets m_contentEdgeInsets;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    bool m_subviewsAttached { false };
};

}
