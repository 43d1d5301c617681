/*
 * Registers the compute kernels, then the three view-controller classes, so a storyboard loaded
 * later can find each by name.
 */
#include "Classes/Application/ApplicationRegistration.hpp"

#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsViewController.hpp"
#include "Resources/Shaders/ShaderLibrary.hpp"

void ApplicationRegistration::registerAll()
{
    ShaderLibrary::registerKernels();
    CaptureCamViewController::registerClass();
    PermissionsViewController::registerClass();
    SettingsViewController::registerClass();
}
