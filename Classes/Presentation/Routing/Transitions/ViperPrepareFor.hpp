#pragma once

#include <memory>

class AnyModuleTransition;

namespace kit {
class StoryboardSegue;
class ViewController;
}

// The segue preparation for a segue started by a module transition: the transition configures the
// destination's module, then the controller's own prepare() runs with the transition as sender.
void viperPrepareFor(kit::ViewController& controller, kit::StoryboardSegue& segue, const std::shared_ptr<AnyModuleTransition>& sender);
