#pragma once

// Declares the types of Kit Render, for headers that only name them.

namespace kit {

class CairoCanvas;
class PicturePainter;
class TextPainter;
class ViewPainter;
class WindowRenderer;

}
