#pragma once

#include "Kit/UI/Views/View.hpp"

#include <memory>
#include <string>

namespace kit {

class ImageView;
class Label;

// One row of a table. Its content goes into contentView, which the cell narrows to leave room for
// the accessory. The style decides which labels it has: defaultStyle has only textLabel (no
// detailTextLabel, as on the platform), value1 puts the detail on the right, value2 right after the
// text, subtitle below it. The table calls prepareForReuse when it hands the cell out again.
// Thread-bound to the main thread.
class TableViewCell : public View {
public:
    enum class Style { defaultStyle, value1, value2, subtitle };
    enum class AccessoryType { none, disclosureIndicator, detailDisclosureButton, checkmark, detailButton };
    enum class SelectionStyle { none, blue, gray, defaultStyle };

    explicit TableViewCell(Style style = Style::defaultStyle, std::string reuseIdentifier = {});

    std::string className() const override { return "TableViewCell"; }
    void dumpProperties(nlohmann::json& properties) const override;

    Style style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Set by the table for cells it makes from a registered class.
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }

    std::shared_ptr<View> contentView();
    std::shared_ptr<Label> textLabel();
    // Null for the default style.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    // A view in place of the accessory type's mark.
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { setDrawn(m_selectionStyle, style); }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Resets the state that is not content (selection, highlight, alpha, hidden); a subclass
    // clears its own content and calls this.
    virtual void prepareForReuse();

    void layoutSubviews() override;

    // Width the accessory takes at the trailing edge.
    double accessoryWidth() const;

private:
    void ensureSubviews();

    Style m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<View> m_accessoryView;
    AccessoryType m_accessoryType { AccessoryType::none };
    SelectionStyle m_selectionStyle { SelectionStyle::defaultStyle };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_subviewsAttached { false };
};

}
