#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/UI/Views/Font.hpp"

#include <memory>
#include <string>

namespace kit {

// Sets text the way whoever draws it does. Kit UI has no fonts of its own, so a label's size is an
// estimate (Label::estimatedTextSize) until a renderer installs the measurer it draws with (Kit
// Render's PangoTextMeasurer, which the host installs); labels then ask that one, and their
// intrinsic sizes hold the text as it is drawn.
//
// Thread contract: the main thread, like the labels that ask.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The size of `text` in `font`, wrapped at maxWidth points (0: never) and cut at maxLines lines
    // (0: no limit), as drawn; rounded up to whole points. Empty text is 0 × 0.
    virtual Size measure(const std::string& text, const Font& font, double maxWidth, int maxLines) = 0;

    // The measurer labels use; null while none is installed.
    static const std::shared_ptr<TextMeasurer>& installed();
    // Makes `measurer` the one labels use (null: the estimate again) and hands back the one it
    // replaces. Labels laid out before keep their sizes until they are laid out again.
    static std::shared_ptr<TextMeasurer> install(std::shared_ptr<TextMeasurer> measurer);
};

}
