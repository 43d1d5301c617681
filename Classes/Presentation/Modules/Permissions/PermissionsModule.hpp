#pragma once

#include <memory>

class PermissionsModuleInput;
class PermissionsViewController;

// What PermissionsAssembly::build() gives: the screen to show, and the presenter as the module's
// input. The module lives as long as `view`.
struct PermissionsModule {
    std::shared_ptr<PermissionsViewController> view;
    std::shared_ptr<PermissionsModuleInput> input;
};
