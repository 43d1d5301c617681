#pragma once

#include "Kit/UI/Views/ContentMode.hpp"
#include "Kit/UI/Views/View.hpp"

#include <memory>

namespace kit {

class Image;

// Shows an image, fitted by its content mode; template images take the view's tint colour, which
// the renderer reads from View::tintColor(). Image views ignore touches by default, as on the
// platform. Thread-bound to the main thread.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    explicit ImageView(std::shared_ptr<const Image> image);

    std::string className() const override { return "ImageView"; }
    void dumpProperties(nlohmann::json& properties) const override;

    const std::shared_ptr<const Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<const Image> image);
    const std::shared_ptr<const Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<const Image> image) { setDrawn(m_highlightedImage, std::move(image)); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { setDrawn(m_highlighted, highlighted); }
    // The image shown now: the highlighted one while highlighted, when there is one.
    const std::shared_ptr<const Image>& currentImage() const;

    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode) { setDrawn(m_contentMode, mode); }

    // The image's size in points; no intrinsic size without an image.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override;

    // Where the image lands inside the bounds under the content mode (for the renderer and tests).
    Rect imageRect() const;

private:
    std::shared_ptr<const Image> m_image;
    std::shared_ptr<const Image> m_highlightedImage;
    bool m_highlighted { false };
    ContentMode m_contentMode { ContentMode::scaleToFill };
};

}
