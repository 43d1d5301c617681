#pragma once

#include <optional>
#include <string_view>

namespace kit {

// How an image's pixels are to be turned for display, as the platform tags its images. The
// pixels themselves are never moved: left and right mean the picture is shown turned a quarter
// turn, so its width and height in points are swapped.
enum class ImageOrientation {
    up,
    down,
    left,
    right,
    upMirrored,
    downMirrored,
    leftMirrored,
    rightMirrored,
};

// The EXIF orientation number (1...8) of a tag, by the EXIF standard's table: up 1, upMirrored 2,
// down 3, downMirrored 4, leftMirrored 5, right 6, rightMirrored 7, left 8.
constexpr int exifOrientation(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::up: return 1;
    case ImageOrientation::upMirrored: return 2;
    case ImageOrientation::down: return 3;
    case ImageOrientation::downMirrored: return 4;
    case ImageOrientation::leftMirrored: return 5;
    case ImageOrientation::right: return 6;
    case ImageOrientation::rightMirrored: return 7;
    case ImageOrientation::left: return 8;
    }
    return 1;
}

// The tag of an EXIF orientation number; nothing for a number outside 1...8.
constexpr std::optional<ImageOrientation> imageOrientationFromExif(int value)
{
    constexpr ImageOrientation byNumber[] = {
        ImageOrientation::up, ImageOrientation::upMirrored, ImageOrientation::down, ImageOrientation::downMirrored,
        ImageOrientation::leftMirrored, ImageOrientation::right, ImageOrientation::rightMirrored, ImageOrientation::left,
    };
    if (value < 1 || value > 8)
        return std::nullopt;
    return byNumber[value - 1];
}

// True for the four tags that show the picture turned a quarter turn.
constexpr bool swapsWidthAndHeight(ImageOrientation orientation)
{
    return orientation == ImageOrientation::left || orientation == ImageOrientation::right
        || orientation == ImageOrientation::leftMirrored || orientation == ImageOrientation::rightMirrored;
}

// The tag's name as written in code ("up", "leftMirrored", ...), for dumps and console lines.
constexpr std::string_view imageOrientationName(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::up: return "up";
    case ImageOrientation::down: return "down";
    case ImageOrientation::left: return "left";
    case ImageOrientation::right: return "right";
    case ImageOrientation::upMirrored: return "upMirrored";
    case ImageOrientation::downMirrored: return "downMirrored";
    case ImageOrientation::leftMirrored: return "leftMirrored";
    case ImageOrientation::rightMirrored: return "rightMirrored";
    }
    return "up";
}

}
