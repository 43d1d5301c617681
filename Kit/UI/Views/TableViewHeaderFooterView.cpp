/*
 * Sets up a section title view: its small grey label joins the view on the first textLabel call
 * and is pinned near the bottom edge on layout.
 */
#include "Kit/UI/Views/TableViewHeaderFooterView.hpp"

#include "Kit/UI/Views/Label.hpp"

namespace kit {

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : m_reuseIdentifier(std::move(reuseIdentifier))
    , m_textLabel(std::make_shared<Label>())
{
    m_textLabel->setFont(Font::system(13));
    m_textLabel->setTextColor(Color::rgb(0.43, 0.43, 0.45));
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel()
{
    if (!m_attached) {
        m_attached = true;
        addSubview(m_textLabel);
    }
    return m_textLabel;
}

void TableViewHeaderFooterView::layoutSubviews()
{
    auto label = textLabel();
    Rect box = bounds();
    double height = label->intrinsicContentSize().height;
    // Inset 16 on each side, with its bottom 6 above the view's bottom: a 16-high label in a
    // 28-high view sits at y 6.
    label->setFrame(Rect::make(16, box.maxY() - height - 6, std::max(0.0, box.width() - 32), height));
}

}
