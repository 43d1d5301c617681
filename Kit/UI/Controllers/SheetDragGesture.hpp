#pragma once

#include <memory>

namespace kit {

class GestureRecognizer;
class ViewController;

// The drag that pulls a presented sheet down, as the platform gives every sheet: the sheet follows
// the finger downwards; let go far or fast enough it is dismissed, otherwise it springs back. A
// sheet that is modal in presentation gives way only a little under the finger and always springs
// back. Installed by the presentation on the sheet's view and removed with the sheet.
// Thread-bound to the main thread.
class SheetDragGesture {
public:
    // Where the sheet would come to rest if let go now, as a share of its height, beyond which it
    // goes: the distance dragged plus the velocity carried for projectionSeconds.
    static constexpr double dismissFraction = 0.5;
    static constexpr double projectionSeconds = 0.2;
    // How much of the finger's movement a sheet that will not go follows.
    static constexpr double modalResistance = 0.2;
    static constexpr double springBackSeconds = 0.3;

    // A pan recognizer on the sheet's view that drives the sheet; it holds the sheet weakly.
    static std::shared_ptr<GestureRecognizer> install(const std::shared_ptr<ViewController>& sheet);
};

}
