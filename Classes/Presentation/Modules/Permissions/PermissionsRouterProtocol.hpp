#pragma once

// Where the permissions screen can lead: nowhere of its own; the root controller replaces it.
class PermissionsRouterProtocol {
public:
    virtual ~PermissionsRouterProtocol() = default;
};
