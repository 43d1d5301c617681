#pragma once

#include "Classes/Presentation/Modules/Permissions/PermissionsInteractorProtocol.hpp"

// The permissions module's interactor: no state, no operations.
class PermissionsInteractor final : public PermissionsInteractorProtocol {
};
