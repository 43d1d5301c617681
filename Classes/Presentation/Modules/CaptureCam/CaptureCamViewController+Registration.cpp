/*
 * Makes the storyboard able to build this controller: it registers PreviewView by name, then binds
 * each outlet name to a controller member and each action name to a handler. The string names are
 * the keys the storyboard uses, so renaming a member leaves the binding intact, while renaming a
 * string breaks it.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/PreviewView.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/TapGestureRecognizer.hpp"
#include "Kit/UI/Storyboards/ClassRegistry.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"

void CaptureCamViewController::registerClass()
{
    using C = CaptureCamViewController;
    using kit::action;
    using kit::outlet;
    using kit::required;
    auto& registry = kit::ClassRegistry::shared();
    // Registered first, so the storyboard can create the preview views that two of the outlets
    // below point to.
    registry.registerView<PreviewView>("PreviewView");
    // Every outlet is marked required, including the layout constraints and the time labels. The
    // action list links each control event by name, for example "recordTapped" to recordTapped.
    registry.registerViewController<C>("CaptureCamViewController",
        {
            outlet("fullScreenView", &C::fullScreenView, required),
            outlet("pipScreenView", &C::pipScreenView, required),
            outlet("backCameraVideoPreviewView", &C::backCameraVideoPreviewView, required),
            outlet("frontCameraVideoPreviewView", &C::frontCameraVideoPreviewView, required),
            outlet("lightView", &C::lightView, required),
            outlet("shutterView", &C::shutterView, required),
            outlet("lastImageView", &C::lastImageView, required),
            outlet("pipShapeButton", &C::pipShapeButton, required),
            outlet("hidePipButton", &C::hidePipButton, required),
            outlet("swapButton", &C::swapButton, required),
            outlet("recordButton", &C::recordButton, required),
            outlet("photoButton", &C::photoButton, required),
            outlet("zoomButton", &C::zoomButton, required),
            outlet("adjustMenuButton", &C::adjustMenuButton, required),
            outlet("adjustView", &C::adjustView, required),
            outlet("torchButton", &C::torchButton, required),
            outlet("lightButton", &C::lightButton, required),
            outlet("settingsButton", &C::settingsButton, required),
            outlet("topConstraint", &C::topConstraint, required),
            outlet("rightConstraint", &C::rightConstraint, required),
            outlet("leftConstraint", &C::leftConstraint, required),
            outlet("bottomConstraint", &C::bottomConstraint, required),
            outlet("timeBottomLabel", &C::timeBottomLabel, required),
            outlet("timeRightLabel", &C::timeRightLabel, required),
            outlet("timeLeftLabel", &C::timeLeftLabel, required),
        },
        {
            action("recordTapped", &C::recordTapped),
            action("photoTapped", &C::photoTapped),
            action("swapTapped", &C::swapTapped),
            action("pipShapeTapped", &C::pipShapeTapped),
            action("hidePipTapped", &C::hidePipTapped),
            action("zoomTapped", &C::zoomTapped),
            action("torchTapped", &C::torchTapped),
            action("lightTapped", &C::lightTapped),
            action("adjustMenuTapped", &C::adjustMenuTapped),
            action("settingsTapped", &C::settingsTapped),
            action("lastPhotoTapped", &C::lastPhotoTapped),
        });
}
