/*
 * Builds a table row's views and places them. The constructor makes the content view, labels and
 * image view but leaves them unattached; each accessor first attaches all of them once through
 * ensureSubviews, then hands one out. layoutSubviews narrows contentView by accessoryWidth and
 * centres any accessoryView in the strip this frees. It then lays the image and labels across the
 * narrowed width by style. Selection, highlight and selection style change through setDrawn, and
 * prepareForReuse resets them along with alpha and hidden.
 */
#include "Kit/UI/Views/TableViewCell.hpp"

#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"

#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace kit {

namespace {

// Used as the leading and trailing inset of the content, as the gap between image, text and
// detail, and as the padding added to an accessory view's width.
constexpr double margin = 16;
constexpr double markWidth = 34; // a disclosure chevron or checkmark with its padding

}

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect::make(0, 0, 320, 44))
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<View>(Rect::make(0, 0, 320, 44)))
    , m_textLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    // Only the non-default styles get a detail label. layoutSubviews uses it unchecked in the
    // value1, value2 and subtitle cases, so those styles rely on it being made here.
    if (style != Style::defaultStyle) {
        m_detailTextLabel = std::make_shared<Label>();
        m_detailTextLabel->setTextColor(Color::rgb(0.56, 0.56, 0.58));
    }
    if (style == Style::subtitle) {
        m_textLabel->setFont(Font::system(17));
        m_detailTextLabel->setFont(Font::system(12));
    }
}

// Subviews need shared_from_this, so they join on first use rather than in the constructor.
void TableViewCell::ensureSubviews()
{
    if (m_subviewsAttached)
        return;
    // The flag is set before adding, so later accessor calls return at once instead of adding the
    // subviews again.
    m_subviewsAttached = true;
    addSubview(m_contentView);
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    if (m_detailTextLabel)
        m_contentView->addSubview(m_detailTextLabel);
}

std::shared_ptr<View> TableViewCell::contentView()
{
    ensureSubviews();
    return m_contentView;
}

std::shared_ptr<Label> TableViewCell::textLabel()
{
    ensureSubviews();
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    ensureSubviews();
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView()
{
    ensureSubviews();
    return m_imageView;
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    // The old accessory view leaves the cell before the new one is stored, so a replaced view is
    // not left behind as a subview.
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView)
        addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool)
{
    setDrawn(m_selected, selected);
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    setDrawn(m_highlighted, highlighted);
}

void TableViewCell::prepareForReuse()
{
    setDrawn(m_selected, false);
    setDrawn(m_highlighted, false);
    setAlpha(1);
    setHidden(false);
}

double TableViewCell::accessoryWidth() const
{
    // An accessory view takes its own width plus the margin, so a 30-wide view takes 46. Otherwise
    // any mark takes 34 and none takes 0.
    if (m_accessoryView)
        return m_accessoryView->bounds().width() + margin;
    return m_accessoryType == AccessoryType::none ? 0 : markWidth;
}

// The platform's arrangement: image at the leading margin, then the text; the detail on the right
// (value1), right after the text (value2) or under the text (subtitle).
void TableViewCell::layoutSubviews()
{
    ensureSubviews();
    Rect box = bounds();
    // Clamped at zero so an accessory wider than the cell gives empty content, not a negative
    // width. For example, 320 wide with a checkmark gives 286.
    double contentWidth = std::max(0.0, box.width() - accessoryWidth());
    m_contentView->setFrame(Rect::make(0, 0, contentWidth, box.height()));
    if (m_accessoryView) {
        Size size = m_accessoryView->bounds().size;
        m_accessoryView->setFrame(Rect::make(contentWidth, (box.height() - size.height) / 2, size.width, size.height));
    }

    double x = margin;
    if (m_imageView->image()) {
        Size image = m_imageView->intrinsicContentSize();
        // The image is scaled to at most the cell's height and keeps its aspect ratio: a 60×80
        // image in a 44-high cell becomes 33×44. A zero-height image gets zero width.
        double side = std::min(image.height, box.height());
        double width = image.height > 0 ? image.width * side / image.height : 0;
        m_imageView->setFrame(Rect::make(x, (box.height() - side) / 2, width, side));
        x += width + margin;
    } else {
        m_imageView->setFrame({});
    }
    // The trailing limit for text, one margin inside the content width.
    double right = contentWidth - margin;
    Size text = m_textLabel->intrinsicContentSize();
    Size detail = m_detailTextLabel ? m_detailTextLabel->intrinsicContentSize() : Size {};
    switch (m_style) {
    case Style::defaultStyle:
        m_textLabel->setFrame(Rect::make(x, (box.height() - text.height) / 2, std::max(0.0, right - x), text.height));
        break;
    case Style::value1:
        // The detail is right-aligned at `right` with its own width, and the text gets what is
        // left. With content 286, no image and a 50-wide detail, x is 16, right is 270, and the
        // detail sits at 220; the text is 188 wide.
        m_detailTextLabel->setFrame(Rect::make(right - detail.width, (box.height() - detail.height) / 2, detail.width, detail.height));
        m_textLabel->setFrame(Rect::make(x, (box.height() - text.height) / 2, std::max(0.0, right - detail.width - margin - x), text.height));
        break;
    case Style::value2:
        // The text keeps its own width, and the detail starts one margin after it and runs to
        // `right`.
        m_textLabel->setFrame(Rect::make(x, (box.height() - text.height) / 2, text.width, text.height));
        m_detailTextLabel->setFrame(Rect::make(x + text.width + margin, (box.height() - detail.height) / 2, std::max(0.0, right - x - text.width - margin), detail.height));
        break;
    case Style::subtitle: {
        // The text and detail are stacked, and the pair is centred vertically as one block.
        double top = (box.height() - text.height - detail.height) / 2;
        m_textLabel->setFrame(Rect::make(x, top, std::max(0.0, right - x), text.height));
        m_detailTextLabel->setFrame(Rect::make(x, top + text.height, std::max(0.0, right - x), detail.height));
        break;
    }
    }
}

void TableViewCell::dumpProperties(nlohmann::json& properties) const
{
    // An empty reuse identifier is left out of the dump.
    if (!m_reuseIdentifier.empty())
        properties["reuseIdentifier"] = m_reuseIdentifier;
    static const char* const accessories[] = { "none", "disclosureIndicator", "detailDisclosureButton", "checkmark", "detailButton" };
    // The names follow AccessoryType's enumerators in order and are indexed by its value.
    properties["accessoryType"] = accessories[size_t(m_accessoryType)];
    properties["selected"] = m_selected;
}

}
