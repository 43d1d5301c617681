#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Imaging/ImageOrientation.hpp"
#include "Kit/Imaging/ImageRenderingMode.hpp"

#include <memory>
#include <string>

namespace kit {

class Bitmap;

// An immutable picture: a bitmap, the scale that turns its pixels into points (points = pixels /
// scale) and the orientation in which it is shown. Images loaded by name remember the name, so
// that a view-tree dump can say which asset a button shows.
//
// Thread contract: immutable, shared as std::shared_ptr<const Image>; safe to read from any thread.
class Image {
public:
    // Nothing without a bitmap. A scale that is not a positive number counts as 1.
    static std::shared_ptr<const Image> create(std::shared_ptr<const Bitmap> bitmap, double scale = 1,
        ImageOrientation orientation = ImageOrientation::up, std::string name = {});

    const std::shared_ptr<const Bitmap>& bitmap() const { return m_bitmap; }
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    // Empty unless the image was loaded by name.
    const std::string& name() const { return m_name; }

    // The size in points as shown: the bitmap's size divided by the scale, width and height swapped
    // for the four quarter-turn orientations.
    Size size() const;
    // The bitmap's size in pixels, whatever the orientation.
    Size pixelSize() const;

    // The pixels as shown: the bitmap itself when the image is up, otherwise a turned copy (see
    // Bitmap::oriented). Nothing when memory runs out.
    std::shared_ptr<const Bitmap> uprightBitmap() const;

    // The same bitmap, scale and name with another orientation tag.
    std::shared_ptr<const Image> withOrientation(ImageOrientation orientation) const;

    // Automatic unless made otherwise; see ImageRenderingMode.
    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    // The same image shown another way, as the platform's withRenderingMode.
    std::shared_ptr<const Image> withRenderingMode(ImageRenderingMode mode) const;

private:
    Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation, std::string name);

    std::shared_ptr<const Bitmap> m_bitmap;
    double m_scale;
    ImageOrientation m_orientation;
    std::string m_name;
    ImageRenderingMode m_renderingMode { ImageRenderingMode::automatic };
};

}
