#pragma once

#include "Classes/Presentation/Modules/CaptureCam/CaptureCamRouterProtocol.hpp"
#include "Classes/Presentation/Routing/BaseRouter.hpp"

// Opens the settings module over the capture screen, as a sheet that a swipe does not dismiss;
// the capture session and a running recording go on meanwhile. Main thread only.
class CaptureCamRouter final : public BaseRouter, public CaptureCamRouterProtocol {
public:
    using BaseRouter::BaseRouter;
    void openSettings() override;
};
