#pragma once

#include "Kit/UI/Views/View.hpp"

namespace kit {

// A view whose content is larger than its bounds. As on the platform the content offset is the
// bounds' origin, so subviews placed in content coordinates move when it scrolls. Kit does not
// animate scrolling: an animated offset change is applied at once. Thread-bound to the main thread.
class ScrollView : public View {
public:
    using View::View;

    std::string className() const override { return "ScrollView"; }
    void dumpProperties(nlohmann::json& properties) const override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size) { m_contentSize = size; }
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets inset) { m_contentInset = inset; }
    // The offsets the user can scroll between: from -inset to content less bounds plus inset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // The offset the content settles at after a drag, within the two above.
    Point clampedContentOffset(Point offset) const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalScrollIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalScrollIndicator = shows; }

private:
    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled { true };
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_showsHorizontalScrollIndicator { true };
    bool m_showsVerticalScrollIndicator { true };
};

}
