#pragma once

#include "Kit/UI/Application/Scene.hpp"

namespace kit {

// A scene that shows the application's windows: the kind a review prompt can appear in. The host's
// phone screen is one; other scenes (an external display's audio, say) are not.
// Thread-bound to the main thread.
class WindowScene : public Scene {
public:
    using Scene::Scene;
};

}
