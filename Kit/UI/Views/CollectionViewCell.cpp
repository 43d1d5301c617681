#include "Kit/UI/Views/CollectionViewCell.hpp"

namespace kit {

// Made on first use: a subview needs shared_from_this, which the constructor does not have.
std::shared_ptr<View> CollectionViewCell::contentView()
{
    if (!m_contentView) {
        m_contentView = std::make_shared<View>(Rect::make(0, 0, bounds().width(), bounds().height()));
        addSubview(m_contentView);
    }
    return m_contentView;
}

void CollectionViewCell::prepareForReuse()
{
    m_selected = false;
    m_highlighted = false;
}

void CollectionViewCell::layoutSubviews()
{
    contentView()->setFrame(bounds());
}

}
