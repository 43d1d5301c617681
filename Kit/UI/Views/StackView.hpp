#pragma once

#include "Kit/UI/Views/View.hpp"

#include <memory>
#include <vector>

namespace kit {

// Lays out its arranged subviews in a row or a column in layoutSubviews. Each arranged view keeps
// its intrinsic size, or its current size where it has none; hidden arranged views take no space.
// Along the axis:
// - fill: views keep their sizes; the last view absorbs the room left over (or gives it back);
// - fillEqually: every view gets the same share of the room;
// - fillProportionally: the room is shared in proportion to the views' sizes;
// - equalSpacing: views keep their sizes and the room left over is shared equally between the
//   gaps, which never shrink below `spacing`.
// A stack smaller than its content along the axis lays the views out at `spacing` and overflows.
// Across the axis: fill stretches each view to the stack; the others place it at an edge or the
// centre with its own size. Thread-bound to the main thread.
class StackView : public View {
public:
    enum class Axis { horizontal, vertical };
    enum class Distribution { fill, fillEqually, fillProportionally, equalSpacing };
    enum class Alignment { fill, leading, top = leading, center, trailing, bottom = trailing };

    explicit StackView(Rect frame = {});

    std::string className() const override { return "StackView"; }

    Axis axis() const { return m_axis; }
    void setAxis(Axis axis);
    Distribution distribution() const { return m_distribution; }
    void setDistribution(Distribution distribution);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    std::vector<std::shared_ptr<View>> arrangedSubviews() const;
    // Also adds the view as a subview when it is not one yet.
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, size_t index);
    // Leaves the view a subview, as on the platform.
    void removeArrangedSubview(const std::shared_ptr<View>& view);

    // The arranged views' sizes and spacing along the axis, the largest across it.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<View>> visibleArrangedSubviews() const;
    static Size preferredSize(const View& view);
    double along(Size size) const { return m_axis == Axis::horizontal ? size.width : size.height; }
    double across(Size size) const { return m_axis == Axis::horizontal ? size.height : size.width; }
    std::vector<double> lengthsAlongAxis(const std::vector<std::shared_ptr<View>>& views, double room, double& gap) const;

    Axis m_axis { Axis::horizontal };
    Distribution m_distribution { Distribution::fill };
    Alignment m_alignment { Alignment::fill };
    double m_spacing { 0 };
    // Held weakly, and only those still subviews count: a view removed from the stack leaves the
    // arrangement too, as on the platform.
    std::vector<std::weak_ptr<View>> m_arranged;
};

}
