/*
 * Registers SettingsViewController under its name for storyboards, with one required tableView
 * outlet and no actions.
 */
#include "Classes/Presentation/Modules/Settings/SettingsViewController.hpp"

#include "Kit/UI/Storyboards/ClassRegistry.hpp"
#include "Kit/UI/Views/TableView.hpp"

void SettingsViewController::registerClass()
{
    using C = SettingsViewController;
    kit::ClassRegistry::shared().registerViewController<C>("SettingsViewController", { kit::outlet("tableView", &C::tableView, kit::required) }, {});
}
