#pragma once

namespace kit {

// How a view shows an image, as the platform's rendering mode: with its own colours, or as a
// template whose shape (its alpha) the view fills with its tint colour. Automatic lets the view
// decide: a system button shows its images as templates, every other view as they are.
enum class ImageRenderingMode {
    automatic,
    alwaysOriginal,
    alwaysTemplate,
};

}
