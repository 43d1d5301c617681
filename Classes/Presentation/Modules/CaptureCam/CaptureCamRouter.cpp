/*
 * Presents a newly built settings module modally over the capture screen.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamRouter.hpp"

#include "Classes/Presentation/Modules/Settings/SettingsAssembly.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"

void CaptureCamRouter::openSettings()
{
    // The source is held weakly; once the capture screen is gone, nothing is presented.
    auto source = context().sourceViewController.lock();
    if (!source)
        return;
    // A new settings module is built on each call.
    auto settings = container()->resolve<SettingsAssembly>()->build();
    settings.view->setModalInPresentation(true);
    settings.view->setModalPresentationStyle(kit::ModalPresentationStyle::automatic);
    source->present(settings.view, true);
}
