/*
 * Runs the launch sequence: start() builds the dependency container, applies the three module
 * assemblies, then puts the first module into the window. While the permissions flag in user
 * defaults is unset, start() also listens for the permissions-accepted notification, so the end of
 * onboarding rebuilds the root with the capture screen.
 */
#include "Classes/Application/AppController.hpp"

#include "Classes/DI/AssemblyFactory.hpp"
#include "Classes/DI/DependencyContainer.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamAssembly.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsAssembly.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsAssembly.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/UserDefaults.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Views/Window.hpp"

AppController::AppController(std::shared_ptr<kit::Window> window)
    : m_window(std::move(window))
    , m_defaults(kit::UserDefaults::standard())
{
}

void AppController::start()
{
    // Listening only while the flag is unset; the callback holds a weak pointer, so it does not
    // keep the controller alive.
    if (!m_defaults.boolForKey(permissionsAcceptedKey)) {
        m_permissionsObserver = kit::NotificationCenter::defaultCenter().addObserver(permissionsAcceptedNotification, nullptr,
            [weak = weak_from_this()](const kit::Notification&) {
                if (auto self = weak.lock())
                    self->setupInitialModulee();
            });
    }
    // The container must be filled before the first build, which resolves assemblies from it.
    m_container = DependencyContainer::create(std::make_shared<AssemblyFactory>());
    m_container->apply<PermissionsAssembly>();
    m_container->apply<CaptureCamAssembly>();
    m_container->apply<SettingsAssembly>();
    setupInitialModulee();
}

// The module's input is dropped here: the screen's dispose bag keeps the module, and a new root
// releases the old one.
void AppController::setupInitialModulee()
{
    std::shared_ptr<kit::ViewController> root;
    if (m_defaults.boolForKey(permissionsAcceptedKey))
        root = m_container->resolve<CaptureCamAssembly>()->build().view;
    else
        root = std::make_shared<kit::NavigationController>(m_container->resolve<PermissionsAssembly>()->build().view);
    // Without a window the module is still built, but nothing shows it.
    if (!m_window)
        return;
    m_window->setRootViewController(root);
    m_window->makeKeyAndVisible();
}
