#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Views/Color.hpp"
#include "Kit/UI/Views/LayoutAnchor.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kit {

class GestureRecognizer;
class Layer;
class LayoutConstraint;
class Window;

// A rectangle on screen and the root of every control. Geometry is the phone platform's: `center`
// is in the superview's coordinates, `bounds` in the view's own, and `transform` turns and scales
// the view about its centre; `frame` is derived from the three (for a turned view, the box around
// it). A view owns its subviews and holds its superview weakly.
//
// Views are made with std::make_shared (they hand out weak references of themselves).
// Thread-bound to the main thread.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name a dump or a storyboard uses.
    virtual std::string className() const { return "View"; }

    // Geometry.
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(Rect bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    AffineTransform transform() const { return m_transform; }
    void setTransform(AffineTransform transform);

    // Hierarchy.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    bool isDescendant(const View& ancestor) const;
    // The window the view is in, if any.
    std::shared_ptr<Window> window() const;
    virtual void willMoveToSuperview(const std::shared_ptr<View>&) { }
    virtual void didMoveToSuperview() { }
    virtual void didMoveToWindow() { }

    // Appearance, kept in the model for the renderer.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    std::optional<Color> tintColor() const;
    void setTintColor(std::optional<Color> color);
    // The tint set on this view itself, without inheritance.
    const std::optional<Color>& ownTintColor() const { return m_tintColor; }
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // A name for tests and dumps: the storyboard's outlet name or identifier where known.
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // What the view-tree dump records beyond the geometry and appearance every view has: a control
    // adds its title, text or image name here. Defined with the dump (ViewTreeDump.cpp).
    virtual void dumpProperties(nlohmann::json& properties) const;

    Layer& layer() const;
    std::shared_ptr<Layer> layerPointer() const;

    // Coordinates. A null view means the coordinates of the view's root (its window).
    Point convert(Point point, const View* to) const;
    Rect convert(const Rect& rect, const View* to) const;
    Point convertFrom(Point point, const View* from) const;
    Rect convertFrom(const Rect& rect, const View* from) const;

    // Hit testing: the deepest visible, interactive view under a point in this view's bounds.
    virtual std::shared_ptr<View> hitTest(Point point);
    bool pointInside(Point point) const;

    // Layout. layoutIfNeeded solves the constraints of the view's root and then lays out every
    // view that asked for it, parents before children.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews() { }
    static constexpr double noIntrinsicMetric = -1;
    virtual Size intrinsicContentSize() const { return { noIntrinsicMetric, noIntrinsicMetric }; }
    virtual Size sizeThatFits(Size) const { return bounds().size; }
    void sizeToFit();
    EdgeInsets safeAreaInsets() const;
    void setSafeAreaInsets(EdgeInsets insets); // a window's, from the screen

    // Display. A change to anything the renderer draws (geometry, appearance, contents, subviews
    // added, removed or reordered) marks the tree the view is in, as the platform's
    // setNeedsDisplay marks a layer: the tree's display generation goes up. A host draws a tree
    // again only when its generation moved since it drew it, or when a layer it drew was handed
    // new contents (Layer::contentsGeneration). Setting a value a property already has marks
    // nothing, so a layout pass that puts every view where it was costs no drawing.
    void setNeedsDisplay();
    // The display generation of the tree the view is in (its root's, with the marks every tree
    // takes); it only goes up. Compare it only along with the root it was read from.
    uint64_t displayGeneration() const;
    // For models drawn through views that do not know them (navigation items, bar buttons, the
    // navigation bars' appearance tint): marks every tree.
    static void setNeedsDisplayEverywhere();
    // The root of the tree the view is in: the view itself when it has no superview.
    const View& rootView() const;

    // Constraints.
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { m_translatesAutoresizingMask = translates; }
    LayoutXAxisAnchor leadingAnchor() { return { weak_from_this(), LayoutAttribute::leading }; }
    LayoutXAxisAnchor trailingAnchor() { return { weak_from_this(), LayoutAttribute::trailing }; }
    LayoutXAxisAnchor leftAnchor() { return { weak_from_this(), LayoutAttribute::left }; }
    LayoutXAxisAnchor rightAnchor() { return { weak_from_this(), LayoutAttribute::right }; }
    LayoutXAxisAnchor centerXAnchor() { return { weak_from_this(), LayoutAttribute::centerX }; }
    LayoutYAxisAnchor topAnchor() { return { weak_from_this(), LayoutAttribute::top }; }
    LayoutYAxisAnchor bottomAnchor() { return { weak_from_this(), LayoutAttribute::bottom }; }
    LayoutYAxisAnchor centerYAnchor() { return { weak_from_this(), LayoutAttribute::centerY }; }
    LayoutDimension widthAnchor() { return { weak_from_this(), LayoutAttribute::width }; }
    LayoutDimension heightAnchor() { return { weak_from_this(), LayoutAttribute::height }; }
    // Constraints installed on this view (activation installs on the closest common ancestor).
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);

    // Gestures.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    // Animations. Kit applies the changes at once and runs the completion (finished = true) after
    // the duration on the main run loop's clock; with animations off, the completion runs at once.
    static void animate(double durationSeconds, std::function<void()> changes, std::function<void(bool finished)> completion = {});
    static void animate(double durationSeconds, double delaySeconds, std::function<void()> changes, std::function<void(bool finished)> completion);
    enum class TransitionOption { none, crossDissolve, flipFromLeft, flipFromRight };
    static void transition(const std::shared_ptr<View>& view, double durationSeconds, TransitionOption option, std::function<void()> changes, std::function<void(bool finished)> completion = {});
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void performWithoutAnimation(const std::function<void()>& changes);

protected:
    // The layer this view draws with; a subclass returns a layer of its own class.
    virtual std::shared_ptr<Layer> makeLayer() const;
    // Sets a property the renderer draws, marking the tree when the value changes.
    template<typename T, typename Value>
    void setDrawn(T& field, Value&& value)
    {
        if (field == value)
            return;
        field = std::forward<Value>(value);
        setNeedsDisplay();
    }

private:
    void detachFromSuperview();
    void setSuperview(const std::shared_ptr<View>& superview);
    void notifyMovedToWindow();
    Point toRoot(Point point) const;
    Point fromRoot(Point point) const;
    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;
    void layoutSubtreeIfNeeded();

    Rect m_bounds;
    Point m_center;
    AffineTransform m_transform;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<View> m_superview;
    bool m_hidden { false };
    double m_alpha { 1 };
    std::optional<Color> m_backgroundColor;
    std::optional<Color> m_tintColor;
    int m_tag { 0 };
    bool m_userInteractionEnabled { true };
    std::string m_identifier;
    mutable std::shared_ptr<Layer> m_layer; // made on first use, so a subclass's makeLayer() counts
    uint64_t m_displayGeneration { 0 }; // the tree's while this view is its root
    bool m_needsLayout { true };
    EdgeInsets m_safeAreaInsets;
    bool m_translatesAutoresizingMask { true };
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
};

}
