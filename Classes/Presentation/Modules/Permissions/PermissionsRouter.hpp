#pragma once

#include "Classes/Presentation/Modules/Permissions/PermissionsRouterProtocol.hpp"
#include "Classes/Presentation/Routing/AlertRoutable.hpp"
#include "Classes/Presentation/Routing/BaseRouter.hpp"

// The permissions module's router: the shared operations of every router and alerts. It holds the
// container strongly and its screen weakly. Main thread only.
class PermissionsRouter final : public BaseRouter, public AlertRoutable, public PermissionsRouterProtocol {
public:
    using BaseRouter::BaseRouter;
};
