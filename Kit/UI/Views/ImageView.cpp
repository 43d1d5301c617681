/*
 * Keeps an image view's image, highlighted image, highlight state and content mode, and derives
 * from them which image shows and where it lands. currentImage picks the image;
 * intrinsicContentSize, sizeThatFits, imageRect and the tree dump all go through it, so
 * highlighting changes each of them.
 */
#include "Kit/UI/Views/ImageView.hpp"

#include "Kit/Imaging/Image.hpp"

#include "Kit/UI/Views/ViewTreeDump.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>

namespace kit {

ImageView::ImageView(Rect frame)
    : View(frame)
{
    // Touches are off from the start; setUserInteractionEnabled turns them back on.
    setUserInteractionEnabled(false);
}

// As on the platform, an image view made with an image takes the image's size.
ImageView::ImageView(std::shared_ptr<const Image> image)
    : ImageView(Rect::make(0, 0, image ? image->size().width : 0, image ? image->size().height : 0))
{
    // Assigned after delegating, since a delegating constructor cannot also initialise members;
    // setImage is bypassed, so no layout or display is requested.
    m_image = std::move(image);
}

void ImageView::setImage(std::shared_ptr<const Image> image)
{
    // Identity check on the pointer: a different Image object counts as a change even when its
    // content is equal.
    if (m_image == image)
        return;
    m_image = std::move(image);
    // The intrinsic size follows the image, so layout is requested as well as display.
    setNeedsLayout();
    setNeedsDisplay();
}

const std::shared_ptr<const Image>& ImageView::currentImage() const
{
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

Size ImageView::intrinsicContentSize() const
{
    if (!currentImage())
        return { noIntrinsicMetric, noIntrinsicMetric };
    return currentImage()->size();
}

Size ImageView::sizeThatFits(Size) const
{
    return currentImage() ? currentImage()->size() : Size {};
}

Rect ImageView::imageRect() const
{
    Rect box = bounds();
    if (!currentImage())
        return box;
    Size image = currentImage()->size();
    // A zero-size image would divide by zero in the scale ratios below, so it fills the box.
    if (image.width <= 0 || image.height <= 0)
        return box;
    // fx and fy place the leftover space: 0 hugs the left or top, 1 the right or bottom, 0.5
    // centres. A 40 by 20 image at topRight in a 100 by 100 box lands at x 60, y 0.
    auto placed = [&](Size size, double fx, double fy) {
        return Rect::make(box.minX() + (box.width() - size.width) * fx, box.minY() + (box.height() - size.height) * fy, size.width, size.height);
    };
    double sx = box.width() / image.width, sy = box.height() / image.height;
    switch (m_contentMode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
        return box;
    case ContentMode::scaleAspectFit: {
        double s = std::min(sx, sy);
        return placed({ image.width * s, image.height * s }, 0.5, 0.5);
    }
    // Fill scales by the larger ratio: a 200 by 100 image in a 100 by 100 box keeps scale 1 and
    // lands at x −50, overflowing the box.
    case ContentMode::scaleAspectFill: {
        double s = std::max(sx, sy);
        return placed({ image.width * s, image.height * s }, 0.5, 0.5);
    }
    case ContentMode::center:
        return placed(image, 0.5, 0.5);
    case ContentMode::top:
        return placed(image, 0.5, 0);
    case ContentMode::bottom:
        return placed(image, 0.5, 1);
    case ContentMode::left:
        return placed(image, 0, 0.5);
    case ContentMode::right:
        return placed(image, 1, 0.5);
    case ContentMode::topLeft:
        return placed(image, 0, 0);
    case ContentMode::topRight:
        return placed(image, 1, 0);
    case ContentMode::bottomLeft:
        return placed(image, 0, 1);
    case ContentMode::bottomRight:
        return placed(image, 1, 1);
    }
    return box;
}

void ImageView::dumpProperties(nlohmann::json& properties) const
{
    if (auto& shown = currentImage())
        properties["image"] = shown->name();
}

}
