#pragma once

namespace kit {

// How a view's content (an image) is fitted into its bounds.
enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, redraw, center, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

}
