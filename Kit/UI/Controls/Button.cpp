/*
 * Keeps a button's title, title colour, image and background image per state in maps keyed by
 * ControlState, and resolves each through lookup: the exact state first, then normal. Setters that
 * change what the label or image view shows go through updateContent. So does stateDidChange from
 * Control. updateContent copies the current state's values into the two subviews and asks for
 * layout. Sizing and layout read back the hidden flags it sets, so a hidden title counts as zero
 * size and the image then fills the content box.
 */
#include "Kit/UI/Controls/Button.hpp"

#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"

#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace kit {

Button::Button(Type type, Rect frame)
    : Control(frame)
    , m_type(type)
    , m_titleLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    // System buttons start with system font size 15 and custom ones with 18. Both subviews stay
    // hidden until updateContent finds something to show.
    m_titleLabel->setFont(Font::system(type == Type::system ? 15 : 18));
    m_titleLabel->setHidden(true);
    m_imageView->setHidden(true);
}

template<typename Value>
std::optional<Value> Button::lookup(const std::map<ControlState, Value>& values, ControlState state)
{
    // Only the exact state, then normal: highlighted|selected with only selected stored falls
    // through to normal, or to nullopt when normal is unset too.
    if (auto it = values.find(state); it != values.end())
        return it->second;
    if (auto it = values.find(ControlState::normal); it != values.end())
        return it->second;
    return std::nullopt;
}

template<typename Value>
static void store(std::map<ControlState, Value>& values, std::optional<Value> value, ControlState state)
{
    // An empty value erases the entry rather than storing a blank, so the state falls back to
    // normal again.
    if (value)
        values[state] = std::move(*value);
    else
        values.erase(state);
}

void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    store(m_titles, std::move(title), state);
    updateContent();
}

std::optional<std::string> Button::title(ControlState state) const
{
    return lookup(m_titles, state);
}

void Button::setTitleColor(std::optional<Color> color, ControlState state)
{
    store(m_titleColors, std::move(color), state);
    updateContent();
}

Color Button::titleColor(ControlState state) const
{
    if (auto color = lookup(m_titleColors, state))
        return *color;
    if (m_type == Type::custom)
        return Color::white();
    // The tint colour, or the fixed default when none is set. A disabled bit anywhere in the state
    // scales alpha by 0.35, so an opaque tint shows at alpha 0.35.
    Color tint = tintColor().value_or(Color::rgb(0, 122 / 255.0, 1));
    return contains(state, ControlState::disabled) ? tint.withAlpha(tint.alpha * 0.35) : tint;
}

void Button::setImage(std::shared_ptr<const Image> image, ControlState state)
{
    // A null image clears the state's entry, as store does for an empty optional, so lookup falls
    // back to normal.
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    updateContent();
}

std::shared_ptr<const Image> Button::image(ControlState state) const
{
    return lookup(m_images, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state)
{
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    // Only a redraw: the background image is not one of the subviews, so updateContent and layout
    // are not called.
    setNeedsDisplay();
}

std::shared_ptr<const Image> Button::backgroundImage(ControlState state) const
{
    return lookup(m_backgroundImages, state).value_or(nullptr);
}

Font Button::font() const
{
    return m_titleLabel->font();
}

void Button::setFont(Font font)
{
    m_titleLabel->setFont(font);
    // The title's intrinsic size depends on the font, so layout must run again.
    setNeedsLayout();
}

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    m_contentEdgeInsets = insets;
    setNeedsLayout();
}

std::shared_ptr<Label> Button::titleLabel()
{
    // Attaches both subviews first, so the caller gets a view already in this button's hierarchy.
    ensureSubviews();
    return m_titleLabel;
}

std::shared_ptr<ImageView> Button::imageView()
{
    ensureSubviews();
    return m_imageView;
}

// Subviews need shared_from_this, so they join on first use rather than in the constructor.
void Button::ensureSubviews()
{
    if (m_subviewsAttached)
        return;
    m_subviewsAttached = true;
    addSubview(m_imageView);
    addSubview(m_titleLabel);
}

void Button::stateDidChange()
{
    updateContent();
}

void Button::updateContent()
{
    ensureSubviews();
    auto title = currentTitle();
    m_titleLabel->setText(title.value_or(""));
    // An absent or empty title hides the label. titleSize and layoutSubviews read this flag to
    // leave the title out of sizing and centring.
    m_titleLabel->setHidden(!title || title->empty());
    m_titleLabel->setTextColor(currentTitleColor());
    auto shown = currentImage();
    m_imageView->setImage(shown);
    m_imageView->setHidden(!shown);
    setNeedsLayout();
}

Size Button::titleSize() const
{
    return m_titleLabel->isHidden() ? Size {} : m_titleLabel->intrinsicContentSize();
}

Size Button::imageSize() const
{
    auto shown = currentImage();
    return shown ? shown->size() : Size {};
}

Size Button::intrinsicContentSize() const
{
    Size title = titleSize(), picture = imageSize();
    // Example: a 20×20 image, a 60×18 title and insets of 4 on every side give 20+60+8 = 88 wide
    // and max(20,18)+8 = 28 high.
    return { picture.width + title.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right,
        std::max(picture.height, title.height) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom };
}

// Image then title, side by side, centred in the bounds less the content insets. An image alone
// fills the content box, so that the image view's content mode decides how it sits.
void Button::layoutSubviews()
{
    ensureSubviews();
    Rect box = bounds();
    // Insets larger than the bounds clamp the content box to zero width or height instead of a
    // negative one.
    Rect content = Rect::make(box.minX() + m_contentEdgeInsets.left, box.minY() + m_contentEdgeInsets.top,
        std::max(0.0, box.width() - m_contentEdgeInsets.left - m_contentEdgeInsets.right),
        std::max(0.0, box.height() - m_contentEdgeInsets.top - m_contentEdgeInsets.bottom));
    Size title = titleSize(), picture = imageSize();
    if (m_titleLabel->isHidden()) {
        m_imageView->setFrame(content);
        return;
    }
    // Example: a content midX of 50 with widths 20 and 60 gives x = 10, so the image spans 10 to
    // 30 and the title 30 to 90.
    double x = content.midX() - (picture.width + title.width) / 2;
    m_imageView->setFrame(Rect::make(x, content.midY() - picture.height / 2, picture.width, picture.height));
    m_titleLabel->setFrame(Rect::make(x + picture.width, content.midY() - title.height / 2, title.width, title.height));
}

void Button::dumpProperties(nlohmann::json& properties) const
{
    Control::dumpProperties(properties);
    // title and image are written only when the current state resolves to one. titleColor is
    // always written, falling back to the type's default.
    properties["buttonType"] = m_type == Type::system ? "system" : "custom";
    if (auto title = currentTitle())
        properties["title"] = *title;
    if (auto shown = currentImage())
        properties["image"] = shown->name();
    properties["titleColor"] = ViewTreeDump::color(currentTitleColor());
}

}
