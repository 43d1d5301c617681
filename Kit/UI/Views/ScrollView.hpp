#pragma once

#include "Kit/UI/Views/View.hpp"

namespace kit {

class GestureRecognizer;
class PanGestureRecognizer;

// A view whose content is larger than its bounds. As on the platform the content offset is the
// bounds' origin, so subviews placed in content coordinates move when it scrolls. Kit does not
// animate scrolling: an animated offset change is applied at once. A finger's drag scrolls the
// content, held to the offsets the user can reach, through the view's own pan recognizer, as on
// the platform; the recognizer is on only while there is something to scroll (content beyond the
// bounds along an axis, or a bounce asked for), so a drag over content that fits reaches the views
// behind it (a sheet's swipe down). Thread-bound to the main thread.
class ScrollView : public View {
public:
    using View::View;

    std::string className() const override { return "ScrollView"; }
    void dumpProperties(nlohmann::json& properties) const override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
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
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce);
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce);
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalScrollIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalScrollIndicator = shows; }

    // Made when the view joins a superview (a recognizer needs its view).
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }
    void didMoveToSuperview() override;
    // A subclass that lays out calls this too: a new size may start or end the scrolling.
    void layoutSubviews() override;

private:
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    void updatePan();
    void panned(GestureRecognizer& recognizer);

    std::shared_ptr<PanGestureRecognizer> m_pan;
    Point m_panStartOffset;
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
