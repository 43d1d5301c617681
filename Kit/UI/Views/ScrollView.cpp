/*
 * Keeps a scroll view's pan recognizer in step with its scrollable range and turns drags into
 * content offsets. Each setter that can change the range calls updatePan, which turns the
 * recognizer on only when scrolling is enabled and an axis has room or a forced bounce. The
 * recognizer is created once, on the first move into a superview. Offsets live in the bounds
 * origin, and drags are clamped between the minimum and maximum that the insets and content size
 * give.
 */
#include "Kit/UI/Views/ScrollView.hpp"

#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace kit {

void ScrollView::setContentSize(Size size)
{
    m_contentSize = size;
    updatePan();
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    updatePan();
}

void ScrollView::setAlwaysBounceVertical(bool bounce)
{
    m_alwaysBounceVertical = bounce;
    updatePan();
}

void ScrollView::setAlwaysBounceHorizontal(bool bounce)
{
    m_alwaysBounceHorizontal = bounce;
    updatePan();
}

void ScrollView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // Created only once: later moves keep the same recognizer, and leaving a superview does not
    // remove it.
    if (m_pan || !superview())
        return;
    m_pan = std::make_shared<PanGestureRecognizer>();
    m_pan->addAction([this](GestureRecognizer& recognizer) { panned(recognizer); });
    addGestureRecognizer(m_pan);
    updatePan();
}

void ScrollView::layoutSubviews()
{
    updatePan();
}

bool ScrollView::scrollsHorizontally() const
{
    // An axis scrolls when a bounce is forced or when content plus insets exceed the bounds along
    // it.
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::scrollsVertically() const
{
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::updatePan()
{
    if (m_pan)
        m_pan->setEnabled(m_scrollEnabled && (scrollsHorizontally() || scrollsVertically()));
}

// The content follows the finger from where it was when the drag began, along the axes that
// scroll, and stops at the reachable ends.
void ScrollView::panned(GestureRecognizer& recognizer)
{
    // The start offset is captured on began, and each later update subtracts the translation from
    // it rather than from the current offset.
    if (recognizer.state() == GestureRecognizer::State::began)
        m_panStartOffset = contentOffset();
    if (recognizer.state() == GestureRecognizer::State::cancelled || recognizer.state() == GestureRecognizer::State::failed)
        return;
    // Measured in the superview's coordinates, which stay put while the bounds origin moves; in
    // the view's own coordinates the finger would seem to shift with every new offset.
    Point moved = m_pan->translation(superview().get());
    Point offset = m_panStartOffset;
    if (scrollsHorizontally())
        offset.x -= moved.x;
    if (scrollsVertically())
        offset.y -= moved.y;
    setContentOffset(clampedContentOffset(offset));
}

// The offset is not clamped here; only drags are held to the reachable range.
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
    // Worked example: content height 1000, bottom inset 20, bounds height 600 and top inset 10
    // give max y = max(-10, 420) = 420. Content shorter than the bounds leaves the maximum at -10,
    // so nothing scrolls.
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
