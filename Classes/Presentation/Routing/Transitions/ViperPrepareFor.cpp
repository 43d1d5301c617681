/*
 * The transition configures the destination first, so its module input is set before the
 * controller's own prepare(); a null sender skips straight to prepare().
 */
#include "Classes/Presentation/Routing/Transitions/ViperPrepareFor.hpp"

#include "Classes/Presentation/Routing/Transitions/AnyModuleTransition.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Storyboards/StoryboardSegue.hpp"

void viperPrepareFor(kit::ViewController& controller, kit::StoryboardSegue& segue, const std::shared_ptr<AnyModuleTransition>& sender)
{
    if (sender)
        sender->configureWithDestination(segue.destination());
    controller.prepare(segue, sender);
}
