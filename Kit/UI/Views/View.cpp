#include "Kit/UI/Views/View.hpp"

#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Input/GestureRecognizer.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"

#include <algorithm>
#include <atomic>

namespace kit {

namespace {

// Marks every tree takes at once. Only the main thread marks; atomic so that reading it is never
// a race whatever thread a test reads a generation on.
std::atomic<uint64_t> everywhereGeneration { 0 };

}

View::View(Rect frame)
    : m_bounds(Rect::make(0, 0, frame.width(), frame.height()))
    , m_center { frame.midX(), frame.midY() }
{
}

View::~View() = default;

Rect View::frame() const
{
    Rect box = Rect::make(-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height());
    if (!m_transform.isIdentity())
        box = m_transform.apply(box);
    box.origin.x += m_center.x;
    box.origin.y += m_center.y;
    return box;
}

// As on the platform, a frame set on a turned view sets the centre and the untransformed size.
void View::setFrame(Rect frame)
{
    setCenter({ frame.midX(), frame.midY() });
    if (m_bounds.size != frame.size) {
        m_bounds.size = frame.size;
        setNeedsLayout();
        setNeedsDisplay();
    }
}

void View::setBounds(Rect bounds)
{
    if (bounds == m_bounds)
        return;
    bool resized = bounds.size != m_bounds.size;
    m_bounds = bounds;
    if (resized)
        setNeedsLayout();
    setNeedsDisplay();
}

void View::setCenter(Point center)
{
    if (center == m_center)
        return;
    m_center = center;
    setNeedsDisplay();
}

void View::setTransform(AffineTransform transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    setNeedsDisplay();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    setNeedsDisplay();
}

// NaN differs from itself, so setting it marks each time: a view that is nowhere may be drawn
// again needlessly, never missed.
void View::setAlpha(double alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = std::move(color);
    setNeedsDisplay();
}

// Subviews inherit the tint; they are in the same tree, which is what the mark covers.
void View::setTintColor(std::optional<Color> color)
{
    if (color == m_tintColor)
        return;
    m_tintColor = std::move(color);
    setNeedsDisplay();
}

void View::setSafeAreaInsets(EdgeInsets insets)
{
    if (insets == m_safeAreaInsets)
        return;
    m_safeAreaInsets = insets;
    setNeedsDisplay();
}

void View::setNeedsDisplay()
{
    ++const_cast<View&>(rootView()).m_displayGeneration;
}

uint64_t View::displayGeneration() const
{
    // Both terms only go up, so their sum moves whenever either does.
    return rootView().m_displayGeneration + everywhereGeneration.load(std::memory_order_relaxed);
}

void View::setNeedsDisplayEverywhere()
{
    everywhereGeneration.fetch_add(1, std::memory_order_relaxed);
}

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), m_subviews.size());
}

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    if (!view || view.get() == this || isDescendant(*view))
        fatalError("a view cannot be its own subview", "Kit/View");
    if (view->superview().get() == this) {
        std::erase(m_subviews, view);
        m_subviews.insert(m_subviews.begin() + ptrdiff_t(std::min(index, m_subviews.size())), view);
        setNeedsDisplay();
        return;
    }
    auto self = shared_from_this();
    view->willMoveToSuperview(self);
    view->detachFromSuperview();
    m_subviews.insert(m_subviews.begin() + ptrdiff_t(std::min(index, m_subviews.size())), view);
    view->setSuperview(self);
    setNeedsLayout();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view)
{
    if (view && view->superview().get() == this)
        insertSubview(view, m_subviews.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view)
{
    if (view && view->superview().get() == this)
        insertSubview(view, 0);
}

void View::removeFromSuperview()
{
    if (!superview())
        return;
    willMoveToSuperview(nullptr);
    auto keepAlive = shared_from_this();
    detachFromSuperview();
    setSuperview(nullptr);
}

void View::detachFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    // Constraints that tie this subtree to views outside it go with it, as on the platform: they
    // are installed above the subtree, and would tie the view again wherever it is added next.
    auto inSubtree = [this](const std::shared_ptr<View>& view) { return view && (view.get() == this || view->isDescendant(*this)); };
    for (auto ancestor = parent; ancestor; ancestor = ancestor->superview()) {
        std::vector<std::shared_ptr<LayoutConstraint>> leaving;
        for (auto& constraint : ancestor->m_constraints) {
            auto& second = constraint->secondAnchor();
            if (inSubtree(constraint->firstAnchor().view()) || (second && inSubtree(second->view())))
                leaving.push_back(constraint);
        }
        for (auto& constraint : leaving)
            ancestor->removeConstraint(constraint);
    }
    std::erase_if(parent->m_subviews, [this](auto& child) { return child.get() == this; });
    parent->setNeedsLayout();
    parent->setNeedsDisplay();
}

// Both trees are marked: the one the view joins, and the view's own generation, which is its
// subtree's again once it leaves (a host that drew the subtree on its own before must not take
// it for unchanged).
void View::setSuperview(const std::shared_ptr<View>& superview)
{
    ++m_displayGeneration;
    m_superview = superview;
    if (superview)
        superview->setNeedsDisplay();
    didMoveToSuperview();
    notifyMovedToWindow();
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    for (auto& child : m_subviews)
        child->notifyMovedToWindow();
}

bool View::isDescendant(const View& ancestor) const
{
    for (auto view = superview(); view; view = view->superview()) {
        if (view.get() == &ancestor)
            return true;
    }
    return false;
}

std::optional<Color> View::tintColor() const
{
    for (const View* view = this; view; view = view->superview().get()) {
        if (view->m_tintColor)
            return view->m_tintColor;
    }
    return std::nullopt;
}

bool View::clipsToBounds() const
{
    return layer().masksToBounds();
}

void View::setClipsToBounds(bool clips)
{
    layer().setMasksToBounds(clips);
}

std::shared_ptr<Layer> View::makeLayer() const
{
    return std::make_shared<Layer>();
}

Layer& View::layer() const
{
    return *layerPointer();
}

std::shared_ptr<Layer> View::layerPointer() const
{
    if (!m_layer) {
        m_layer = makeLayer();
        m_layer->setDelegateView(std::const_pointer_cast<View>(shared_from_this()));
    }
    return m_layer;
}

const View& View::rootView() const
{
    const View* view = this;
    while (auto parent = view->superview())
        view = parent.get();
    return *view;
}

// A point in this view's bounds, in the superview's bounds: relative to the bounds' centre,
// through the transform, then placed at the centre.
Point View::toSuperview(Point point) const
{
    Point fromCentre { point.x - m_bounds.midX(), point.y - m_bounds.midY() };
    Point turned = m_transform.apply(fromCentre);
    return { turned.x + m_center.x, turned.y + m_center.y };
}

Point View::fromSuperview(Point point) const
{
    Point fromCentre = m_transform.inverted().apply(Point { point.x - m_center.x, point.y - m_center.y });
    return { fromCentre.x + m_bounds.midX(), fromCentre.y + m_bounds.midY() };
}

Point View::toRoot(Point point) const
{
    // Not a for loop: a for-condition's variable is gone by the time the increment reads it.
    const View* view = this;
    while (auto parent = view->superview()) {
        point = view->toSuperview(point);
        view = parent.get();
    }
    return point;
}

Point View::fromRoot(Point point) const
{
    std::vector<const View*> chain;
    for (const View* view = this; view->superview(); view = view->superview().get())
        chain.push_back(view);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

Point View::convert(Point point, const View* to) const
{
    Point inRoot = toRoot(point);
    return to ? to->fromRoot(inRoot) : inRoot;
}

Point View::convertFrom(Point point, const View* from) const
{
    return from ? from->convert(point, this) : fromRoot(point);
}

// The box around the four converted corners, which is what the platform gives for turned views.
Rect View::convert(const Rect& rect, const View* to) const
{
    Point corners[] = { { rect.minX(), rect.minY() }, { rect.maxX(), rect.minY() }, { rect.minX(), rect.maxY() }, { rect.maxX(), rect.maxY() } };
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < 4; ++i) {
        Point p = convert(corners[i], to);
        minX = i ? std::min(minX, p.x) : p.x;
        maxX = i ? std::max(maxX, p.x) : p.x;
        minY = i ? std::min(minY, p.y) : p.y;
        maxY = i ? std::max(maxY, p.y) : p.y;
    }
    return Rect::make(minX, minY, maxX - minX, maxY - minY);
}

Rect View::convertFrom(const Rect& rect, const View* from) const
{
    if (from)
        return from->convert(rect, this);
    Point corners[] = { { rect.minX(), rect.minY() }, { rect.maxX(), rect.minY() }, { rect.minX(), rect.maxY() }, { rect.maxX(), rect.maxY() } };
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < 4; ++i) {
        Point p = fromRoot(corners[i]);
        minX = i ? std::min(minX, p.x) : p.x;
        maxX = i ? std::max(maxX, p.x) : p.x;
        minY = i ? std::min(minY, p.y) : p.y;
        maxY = i ? std::max(maxY, p.y) : p.y;
    }
    return Rect::make(minX, minY, maxX - minX, maxY - minY);
}

bool View::pointInside(Point point) const
{
    return m_bounds.contains(point);
}

std::shared_ptr<View> View::hitTest(Point point)
{
    if (m_hidden || m_alpha < 0.01 || !m_userInteractionEnabled || !pointInside(point))
        return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->fromSuperview(point)))
            return hit;
    }
    return shared_from_this();
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
}

void View::sizeToFit()
{
    Size size = sizeThatFits(m_bounds.size);
    Rect f = frame();
    setFrame(Rect::make(f.minX(), f.minY(), size.width, size.height));
}

EdgeInsets View::safeAreaInsets() const
{
    // The window's insets, cut to the part that overlaps this view.
    const View& top = rootView();
    if (&top == this)
        return m_safeAreaInsets;
    EdgeInsets outer = top.m_safeAreaInsets;
    Rect inRoot = convert(m_bounds, nullptr);
    Rect rootBounds = top.bounds();
    return {
        std::max(0.0, outer.top - (inRoot.minY() - rootBounds.minY())),
        std::max(0.0, outer.left - (inRoot.minX() - rootBounds.minX())),
        std::max(0.0, outer.bottom - (rootBounds.maxY() - inRoot.maxY())),
        std::max(0.0, outer.right - (rootBounds.maxX() - inRoot.maxX())),
    };
}

// A recognizer belongs to one view at a time, as on the platform: adding it here takes it from
// the view it was on.
void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer || std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    if (auto previous = recognizer->view())
        previous->removeGestureRecognizer(recognizer);
    recognizer->setView(weak_from_this());
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer || std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) == m_gestureRecognizers.end())
        return;
    std::erase(m_gestureRecognizers, recognizer);
    recognizer->setView({});
}

// Installing a constraint activates it; one installed elsewhere moves here.
void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint)
{
    if (!constraint || std::find(m_constraints.begin(), m_constraints.end(), constraint) != m_constraints.end())
        return;
    if (auto previous = constraint->owner())
        previous->removeConstraint(constraint);
    constraint->setOwner(weak_from_this());
    m_constraints.push_back(std::move(constraint));
    setNeedsLayout();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    if (!constraint || std::find(m_constraints.begin(), m_constraints.end(), constraint) == m_constraints.end())
        return;
    std::erase(m_constraints, constraint);
    if (constraint->owner().get() == this)
        constraint->setOwner({});
    setNeedsLayout();
}

}
