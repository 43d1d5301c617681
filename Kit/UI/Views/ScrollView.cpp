#include "Kit/UI/Views/ScrollView.hpp"

#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace kit {

void ScrollView::setContentOffset(Point offset, bool)
{
    Rect box = bounds();
    box.origin = offset;
    setBounds(box);
}

Point ScrollView::minimumContentOffset() const
{
    return { -m_contentInset.left, -m_contentInset.top };
}

Point ScrollView::maximumContentOffset() const
{
    Point minimum = minimumContentOffset();
    Size size = bounds().size;
    return { std::max(minimum.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(minimum.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

Point ScrollView::clampedContentOffset(Point offset) const
{
    Point minimum = minimumContentOffset(), maximum = maximumContentOffset();
    return { std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y) };
}

void ScrollView::dumpProperties(nlohmann::json& properties) const
{
    properties["contentSize"] = { ViewTreeDump::rounded(m_contentSize.width), ViewTreeDump::rounded(m_contentSize.height) };
    properties["contentOffset"] = { ViewTreeDump::rounded(contentOffset().x), ViewTreeDump::rounded(contentOffset().y) };
}

}
