#pragma once

#include "Classes/Presentation/Modules/Common/AlertRoutable.hpp"
#include "Classes/Presentation/Modules/Common/BaseRouter.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsRouterProtocol.hpp"

// The permissions module's router: the shared operations of every router and alerts. It holds the
// container strongly and its screen weakly. Main thread only.
class PermissionsRouter final : public BaseRouter, public AlertRoutable, public PermissionsRouterProtocol {
public:
    using BaseRouter::BaseRouter;
};
