#pragma once

#include "Classes/Presentation/Routing/Transitions/ModuleInput.hpp"

// What the capture module offers to whoever builds it: nothing yet.
class CaptureCamModuleInput : public ModuleInput {
};
