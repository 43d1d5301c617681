#include "Kit/Capture/X11/LetterboxScaler.hpp"

#include "Kit/Media/PixelBuffer.hpp"

#include <pixman.h>

namespace kit {

namespace {

// Opaque black in a8r8g8b8.
constexpr uint32_t opaqueBlack = 0xff000000;

struct ImageReference {
    pixman_image_t* image;
    ~ImageReference() { pixman_image_unref(image); }
};

// Every frame, since a pooled buffer may come back from a frame laid out another way.
void paintBars(const ScreenFrameLayout::Rect& picture, PixelBuffer& frame)
{
    auto* pixels = reinterpret_cast<uint32_t*>(frame.baseAddress());
    int stride = int(frame.bytesPerRow() / 4);
    int below = picture.y + picture.height, right = picture.x + picture.width;
    pixman_fill(pixels, stride, 32, 0, 0, frame.width(), picture.y, opaqueBlack);
    pixman_fill(pixels, stride, 32, 0, below, frame.width(), frame.height() - below, opaqueBlack);
    pixman_fill(pixels, stride, 32, 0, picture.y, picture.x, picture.height, opaqueBlack);
    pixman_fill(pixels, stride, 32, right, picture.y, frame.width() - right, picture.height, opaqueBlack);
}

}

// The source is sampled through a scale transform with its edge pixels repeated outwards, so the
// picture's border blends with the screen's own edge instead of with nothing.
void LetterboxScaler::scale(const uint8_t* pixels, const ScreenFrameLayout& layout, PixelBuffer& frame)
{
    const auto& grab = layout.grab;
    const auto& picture = layout.picture;
    frame.lockBaseAddress();
    ImageReference source { pixman_image_create_bits(PIXMAN_x8r8g8b8, grab.width, grab.height,
        reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels)), grab.width * 4) };
    ImageReference destination { pixman_image_create_bits(PIXMAN_a8r8g8b8, frame.width(), frame.height(),
        reinterpret_cast<uint32_t*>(frame.baseAddress()), int(frame.bytesPerRow())) };
    pixman_transform_t scaling;
    pixman_transform_init_scale(&scaling, pixman_double_to_fixed(double(grab.width) / picture.width),
        pixman_double_to_fixed(double(grab.height) / picture.height));
    pixman_image_set_transform(source.image, &scaling);
    pixman_image_set_filter(source.image, PIXMAN_FILTER_GOOD, nullptr, 0);
    pixman_image_set_repeat(source.image, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, destination.image, 0, 0, 0, 0, picture.x, picture.y, picture.width, picture.height);
    paintBars(picture, frame);
    frame.unlockBaseAddress();
}

}
