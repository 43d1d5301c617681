#pragma once

// What other modules may ask of the permissions module: nothing yet.
class PermissionsModuleInput {
public:
    virtual ~PermissionsModuleInput() = default;
};
