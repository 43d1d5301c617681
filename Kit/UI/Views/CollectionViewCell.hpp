#pragma once

#include "Kit/UI/Views/CollectionReusableView.hpp"

#include <memory>

namespace kit {

// One item of a collection view; its content goes into contentView, which fills the cell.
// Thread-bound to the main thread.
class CollectionViewCell : public CollectionReusableView {
public:
    using CollectionReusableView::CollectionReusableView;

    std::string className() const override { return "CollectionViewCell"; }

    std::shared_ptr<View> contentView();
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    // Clears selection and highlight; a subclass clears its content and calls this.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<View> m_contentView;
    bool m_selected { false };
    bool m_highlighted { false };
};

}
