/*
 * Wires up the permissions module: the storyboard's controller, a router over the container and
 * that controller, an interactor, and a presenter that holds both. The view's dispose bag takes
 * the presenter before configure() sets the view's closures.
 */
#include "Classes/Presentation/Modules/Permissions/PermissionsAssembly.hpp"

#include "Classes/Generated/R.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsInteractor.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsPresenter.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsRouter.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"
#include "Kit/Foundation/FatalError.hpp"

PermissionsModule PermissionsAssembly::build()
{
    auto view = R::storyboard::permissions().permissionsViewController.instantiate<PermissionsViewController>();
    if (!view)
        kit::fatalError("Storyboard 'Permissions' has no PermissionsViewController", "Duvik/PermissionsAssembly");
    auto router = std::make_shared<PermissionsRouter>(container(), RouterContext { view });
    auto interactor = std::make_shared<PermissionsInteractor>();
    auto presenter = std::make_shared<PermissionsPresenter>(interactor, router);
    view->add(presenter);
    // configure() captures weak_from_this(), so the presenter must already live in a shared_ptr,
    // which make_shared above ensures.
    presenter->configure(view);
    return { view, presenter };
}
