#pragma once

namespace kit {
class View;
}

// Starts the endless pulse that draws the eye to a view: its layer scales from 0.8 to 1.0 over
// two seconds and back, for ever. Main thread.
void startPulse(kit::View& view);
