/*
 * Assembles the capture module around the screen instantiated from the catalog's storyboard entry,
 * wiring the router, interactor and presenter to it.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamAssembly.hpp"

#include "Classes/Generated/R.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamInteractor.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamPresenter.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamRouter.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Foundation/FatalError.hpp"

CaptureCamModule CaptureCamAssembly::build() const
{
    auto view = R::storyboard::captureCam().captureCamViewController.instantiate<CaptureCamViewController>();
    // Without the screen nothing else can be built, so a missing storyboard or a controller of
    // another class ends the program.
    if (!view)
        kit::fatalError("the \"CaptureCam\" storyboard gave no CaptureCamViewController", "Duvik/CaptureCamAssembly");
    auto router = std::make_shared<CaptureCamRouter>(container(), RouterContext { view });
    auto interactor = std::make_shared<CaptureCamInteractor>();
    auto presenter = std::make_shared<CaptureCamPresenter>(std::move(interactor), std::move(router));
    // The view keeps the presenter alive, while the presenter and the router's context refer to
    // the view weakly, so no ownership cycle forms.
    view->add(presenter);
    presenter->attachView(view);
    return { std::move(view), std::move(presenter) };
}
