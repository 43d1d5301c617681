/*
 * Arranges a stack's subviews along one axis. The arrangement list is weak and is filtered to
 * current subviews on every read, and hidden views are filtered out again for sizing and layout. A
 * view's preferred size is its intrinsic size, falling back per dimension to its current bounds.
 * intrinsicContentSize sums these plus spacing, and layoutSubviews hands the available length to
 * lengthsAlongAxis for the distribution, then places the views one after another. Setters only
 * mark layout as needed.
 */
#include "Kit/UI/Views/StackView.hpp"

#include <algorithm>
#include <numeric>

namespace kit {

StackView::StackView(Rect frame)
    : View(frame)
{
}

void StackView::setAxis(Axis axis)
{
    m_axis = axis;
    setNeedsLayout();
}

void StackView::setDistribution(Distribution distribution)
{
    m_distribution = distribution;
    setNeedsLayout();
}

void StackView::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    setNeedsLayout();
}

std::vector<std::shared_ptr<View>> StackView::arrangedSubviews() const
{
    std::vector<std::shared_ptr<View>> views;
    for (auto& weak : m_arranged) {
        // The superview check drops views that moved to another parent while their weak entry
        // still locks.
        if (auto view = weak.lock(); view && view->superview().get() == this)
            views.push_back(std::move(view));
    }
    return views;
}

void StackView::addArrangedSubview(std::shared_ptr<View> view)
{
    insertArrangedSubview(std::move(view), arrangedSubviews().size());
}

void StackView::insertArrangedSubview(std::shared_ptr<View> view, size_t index)
{
    if (!view)
        return;
    auto current = arrangedSubviews();
    // Erasing first makes a re-inserted view move rather than appear twice; an index past the end
    // appends.
    std::erase(current, view);
    current.insert(current.begin() + ptrdiff_t(std::min(index, current.size())), view);
    // Rebuilding from the filtered list also sheds dead and departed entries.
    m_arranged.assign(current.begin(), current.end());
    if (view->superview().get() != this)
        addSubview(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view)
{
    std::erase_if(m_arranged, [&](const std::weak_ptr<View>& weak) { return weak.lock() == view; });
    setNeedsLayout();
}

std::vector<std::shared_ptr<View>> StackView::visibleArrangedSubviews() const
{
    auto views = arrangedSubviews();
    std::erase_if(views, [](const std::shared_ptr<View>& view) { return view->isHidden(); });
    return views;
}

Size StackView::preferredSize(const View& view)
{
    Size intrinsic = view.intrinsicContentSize();
    Size current = view.bounds().size;
    // Each dimension falls back on its own: a label with intrinsic width but no intrinsic height
    // keeps its current height.
    return { intrinsic.width == noIntrinsicMetric ? current.width : intrinsic.width,
        intrinsic.height == noIntrinsicMetric ? current.height : intrinsic.height };
}

Size StackView::intrinsicContentSize() const
{
    auto views = visibleArrangedSubviews();
    double length = 0, thickness = 0;
    for (auto& view : views) {
        Size size = preferredSize(*view);
        length += along(size);
        thickness = std::max(thickness, across(size));
    }
    if (views.size() > 1)
        length += m_spacing * double(views.size() - 1);
    return m_axis == Axis::horizontal ? Size { length, thickness } : Size { thickness, length };
}

// The views' lengths along the axis for the room the stack has; sets the gap between them.
std::vector<double> StackView::lengthsAlongAxis(const std::vector<std::shared_ptr<View>>& views, double room, double& gap) const
{
    std::vector<double> lengths;
    for (auto& view : views)
        lengths.push_back(along(preferredSize(*view)));
    gap = m_spacing;
    // layoutSubviews never calls this with no views, so size() - 1 does not wrap and
    // lengths.back() exists.
    double gaps = m_spacing * double(views.size() - 1);
    double natural = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    double spare = room - natural - gaps;
    switch (m_distribution) {
    case Distribution::fill:
        // Room 200, lengths 50 and 60, spacing 0: spare is 90, so the last view grows to 150. A
        // negative spare shrinks it, but not below zero.
        lengths.back() = std::max(0.0, lengths.back() + spare);
        break;
    case Distribution::fillEqually:
        // Room 200, three views, spacing 10: each gets (200 - 20) / 3 = 60 whatever its own size.
        std::fill(lengths.begin(), lengths.end(), std::max(0.0, (room - gaps) / double(views.size())));
        break;
    case Distribution::fillProportionally:
        // Lengths 20 and 60 in room 160 with no spacing become 40 and 120; if every length is zero
        // they stay zero.
        if (natural > 0) {
            for (auto& length : lengths)
                length = std::max(0.0, length / natural * (room - gaps));
        }
        break;
    case Distribution::equalSpacing:
        // Room 200, three 40-wide views, spacing 10: spare 60 widens each gap to 40. A single view
        // keeps its length at the start.
        if (views.size() > 1 && spare > 0)
            gap = m_spacing + spare / double(views.size() - 1);
        break;
    }
    return lengths;
}

void StackView::layoutSubviews()
{
    auto views = visibleArrangedSubviews();
    if (views.empty())
        return;
    Rect box = bounds();
    // A stack too small for its content lays it out at its natural size and overflows.
    double room = std::max(along(box.size), along(intrinsicContentSize()));
    double thickness = across(box.size);
    double gap = 0;
    // Since room is at least the natural lengths plus spacing, spare in lengthsAlongAxis is never
    // negative here.
    auto lengths = lengthsAlongAxis(views, room, gap);
    double position = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        double ownThickness = across(preferredSize(*views[i]));
        double size = m_alignment == Alignment::fill ? thickness : ownThickness;
        double offset = 0;
        if (m_alignment == Alignment::center)
            offset = (thickness - size) / 2;
        else if (m_alignment == Alignment::trailing)
            offset = thickness - size;
        Rect frame = m_axis == Axis::horizontal
            ? Rect::make(box.minX() + position, box.minY() + offset, lengths[i], size)
            : Rect::make(box.minX() + offset, box.minY() + position, size, lengths[i]);
        views[i]->setFrame(frame);
        // The gap set by lengthsAlongAxis, not m_spacing, advances the position, so equalSpacing's
        // widened gaps apply.
        position += lengths[i] + gap;
    }
}

}
