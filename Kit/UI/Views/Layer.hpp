#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Views/Color.hpp"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class PixelBuffer;
class View;

// How a layer fits a pixel-buffer contents into its bounds, as the platform's contents gravity.
enum class LayerContentsGravity { resize, resizeAspect, resizeAspectFill };

// An animation as it was added to a layer. Kit does not interpolate: the model value is set at
// once, and this record is what later code, the renderer and tests read.
struct LayerAnimation {
    std::string keyPath;
    std::any fromValue;
    std::any toValue;
    double durationSeconds = 0;
    bool autoreverses = false;
    double repeatCount = 0; // infinity repeats for ever
};

// The visual properties of a view that are not layout: corner radius, border, clipping, and the
// animations added to it. Every view has one; a view class may make a layer of its own class
// (the camera preview does). Thread-bound to the main thread.
class Layer {
public:
    virtual ~Layer() = default;

    // A change on a layer that is not a view's own animates implicitly (see LayerTransaction).
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    std::optional<Color> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<Color> color);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);

    // The shadow the layer casts, as the platform draws it: the shape of everything the layer and
    // its subviews draw (their alpha), blurred by the radius, moved by the offset, in the colour at
    // the opacity, under the layer. None at opacity 0, the default; the other defaults are the
    // platform's (black, 3 points up, radius 3).
    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color color);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius);

    void addAnimation(LayerAnimation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const LayerAnimation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    // Contents the layer shows under its view's drawing: a pixel buffer (a camera preview's newest
    // frame) fitted by the gravity. A plain layer has none. May be called on the main thread while
    // another thread hands a layer its next buffer, so an override guards its own state.
    virtual std::shared_ptr<PixelBuffer> contentsPixelBuffer() const { return nullptr; }
    virtual LayerContentsGravity contentsGravity() const { return LayerContentsGravity::resize; }
    // Goes up each time the layer is handed new contents, on whichever thread hands them over; a
    // renderer reads it before contentsPixelBuffer() and draws again once it has moved on. Nothing
    // for a layer that is never handed contents (a plain one).
    virtual std::optional<uint64_t> contentsGeneration() const { return std::nullopt; }

    // Marks the tree of the view this layer draws (View::setNeedsDisplay); the layer's own
    // setters do it. Nothing for a layer on its own, which nothing draws.
    void setNeedsDisplay() const;

    // The view this layer draws; empty for a layer on its own.
    std::shared_ptr<View> delegateView() const { return m_view.lock(); }
    void setDelegateView(std::weak_ptr<View> view) { m_view = std::move(view); }

    // For the view-tree dump and class checks, like the platform's class name.
    virtual std::string className() const { return "Layer"; }

private:
    template<typename T>
    void change(T& field, T value, const char* key);

    double m_cornerRadius { 0 };
    double m_borderWidth { 0 };
    std::optional<Color> m_borderColor;
    bool m_masksToBounds { false };
    Color m_shadowColor { Color::black() };
    double m_shadowOpacity { 0 };
    Size m_shadowOffset { 0, -3 };
    double m_shadowRadius { 3 };
    std::vector<std::pair<std::string, LayerAnimation>> m_animations;
    std::weak_ptr<View> m_view;
};

}
