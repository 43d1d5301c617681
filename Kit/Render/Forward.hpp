#pragma once

// Declares the types of Kit Render, for headers that only name them.

namespace kit {

class AlertPainter;
class CairoCanvas;
class NavigationBarPainter;
class PicturePainter;
class TableCellPainter;
class TextPainter;
class ViewPainter;
class WindowRenderer;

}
