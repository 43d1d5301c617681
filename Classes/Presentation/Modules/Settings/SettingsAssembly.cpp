/*
 * Builds the settings screen from its storyboard and wires it to a new presenter, interactor and
 * router. The view keeps the presenter, and the presenter keeps the view only weakly. The router
 * works from the view, and the navigation controller around the view is what the caller presents.
 */
#include "Classes/Presentation/Modules/Settings/SettingsAssembly.hpp"

#include "Classes/Generated/R.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsInteractor.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsLinks.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsPresenter.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsRouter.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsViewController.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"

SettingsModule SettingsAssembly::build() const
{
    // A storyboard that yields no SettingsViewController stops the process here, so every later
    // step can rely on the view.
    auto view = R::storyboard::settings().settingsViewController.instantiate<SettingsViewController>();
    if (!view)
        kit::fatalError("the \"Settings\" storyboard gave no SettingsViewController", "Duvik/SettingsAssembly");

    const kit::Bundle& bundle = R::resourceBundle();
    // The router holds the view only weakly through RouterContext, and it reads the link addresses
    // from the bundle once, at build time.
    auto router = std::make_shared<SettingsRouter>(container(), RouterContext { view }, SettingsLinks::fromBundle(bundle));
    auto interactor = std::make_shared<SettingsInteractor>();
    auto presenter = std::make_shared<SettingsPresenter>(std::move(interactor), std::move(router), bundle);
    // The view now owns the presenter, so the presenter lives as long as the screen.
    view->add(presenter);
    // This must come after make_shared, because attachView captures weak_from_this, which is empty
    // until a shared_ptr owns the presenter.
    presenter->attachView(view);
    auto navigation = std::make_shared<kit::NavigationController>(view);
    return { std::move(navigation), std::move(presenter) };
}
