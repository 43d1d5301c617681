/*
 * Tests the CaptureCam module as the dependency container assembles it. The assembly's build
 * returns a view and a presenter that points back at that view. The screen adds its gesture
 * recogniser and sets the PiP shape button's title only once it is shown in a key window. The
 * settings sheet opens before the session queue has run. Dropping every strong reference frees the
 * screen, presenter, interactor and router together. The fixture grants permissions and registers
 * both view controller classes before applying the assemblies, so the container can create the
 * screens.
 */
#include "Classes/DI/AssemblyFactory.hpp"
#include "Classes/DI/DependencyContainer.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamAssembly.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamPresenter.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsAssembly.hpp"
#include "Classes/Presentation/Modules/Settings/SettingsViewController.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/UI/Controllers/NavigationController.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/HapticsLog.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::testing;

namespace {

class CaptureModuleTest : public KitTest {
protected:
    CaptureModuleTest()
    {
        // Permissions are set before any module is built, so the access check that runs later on
        // the session queue finds everything authorized.
        for (auto service : { PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary })
            Phone::shared().controls().setPermission(service, AuthorizationStatus::authorized);
        CaptureCamViewController::registerClass();
        SettingsViewController::registerClass();
        container->apply<CaptureCamAssembly>();
        container->apply<SettingsAssembly>();
    }

    std::shared_ptr<DependencyContainer> container = DependencyContainer::create(std::make_shared<AssemblyFactory>());
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

}

TEST_F(CaptureModuleTest, TheScreenSetsItselfUpWhenShownAndOpensSettingsBeforeTheSessionRuns)
{
    auto module = container->resolve<CaptureCamAssembly>()->build();
    auto screen = std::dynamic_pointer_cast<CaptureCamViewController>(module.view);
    ASSERT_TRUE(screen);
    EXPECT_EQ(std::static_pointer_cast<CaptureCamPresenter>(module.input)->view(), screen);
    // Zero recognisers here shows that building the module does not load the view; the setup runs
    // later, from the view's loading.
    EXPECT_FALSE(screen->pipScreenView->gestureRecognizers().size()) << "nothing is set up before the view loads";

    // Becoming the root of the key window is what loads the view and runs its setup, giving the
    // title S1 and the one recogniser checked next.
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    EXPECT_EQ(screen->pipShapeButton.lock()->currentTitle(), "S1");
    EXPECT_EQ(screen->pipScreenView->gestureRecognizers().size(), 1u);

    // Before the session queue has run the access check, the settings button already works.
    HapticsLog::shared().clear();
    ASSERT_EQ(UserInput::tap(screen->settingsButton.lock()), UserInput::Outcome::delivered);
    auto sheet = std::dynamic_pointer_cast<NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isModalInPresentation());
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingsViewController>(sheet->viewControllers().front()));
    // The settings tap is delivered but records no haptic event.
    EXPECT_TRUE(HapticsLog::shared().events().empty());

    // The session starts behind the sheet and keeps running.
    ASSERT_TRUE(waitForQueue(*screen->sessionQueue()));
    EXPECT_TRUE(screen->session()->isRunning());
}

TEST_F(CaptureModuleTest, ReleasingTheScreenReleasesItsPresenterInteractorAndRouter)
{
    auto module = container->resolve<CaptureCamAssembly>()->build();
    auto presenter = std::static_pointer_cast<CaptureCamPresenter>(module.input);
    std::weak_ptr<CaptureCamPresenter> weakPresenter = presenter;
    std::weak_ptr<CaptureCamInteractorProtocol> weakInteractor = presenter->interactor();
    std::weak_ptr<CaptureCamRouterProtocol> weakRouter = presenter->router();
    std::weak_ptr<ViewController> weakScreen = module.view;
    auto screen = std::dynamic_pointer_cast<CaptureCamViewController>(module.view);
    // The two closures are taken while the screen is alive; the expiry checks below show they keep
    // no strong reference to it.
    auto settings = screen->onSettings();
    auto loaded = screen->onViewDidLoad();
    // The module struct holds strong references of its own, so it must be cleared along with the
    // local pointers before anything can expire.
    module = {};
    presenter.reset();
    screen.reset();
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_TRUE(weakPresenter.expired());
    EXPECT_TRUE(weakInteractor.expired());
    EXPECT_TRUE(weakRouter.expired());
    // Closures still held somewhere do nothing once the screen is gone.
    settings();
    loaded();
    // Called after release, the closures must reach nothing and print nothing to the console.
    EXPECT_TRUE(consoleLines().empty());
}
