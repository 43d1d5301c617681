#pragma once

// The permissions module's business logic: the screen asks the platform directly, so it has none.
class PermissionsInteractorProtocol {
public:
    virtual ~PermissionsInteractorProtocol() = default;
};
