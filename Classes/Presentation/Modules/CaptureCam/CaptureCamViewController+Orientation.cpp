#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Presentation/Modules/CaptureCam/FollowedOrientation.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/ImageView.hpp"

#include <numbers>

namespace {

double controlAngle(kit::DeviceOrientation orientation)
{
    switch (orientation) {
    case kit::DeviceOrientation::landscapeLeft:
        return std::numbers::pi / 2;
    case kit::DeviceOrientation::landscapeRight:
        return 3 * std::numbers::pi / 2;
    default:
        return 0;
    }
}

}

// The screen stays in portrait; its controls turn so that their icons read upright. Face up, face
// down and upside down keep the last accepted orientation.
void CaptureCamViewController::handleOrientationChange()
{
    if (auto followed = followedOrientation(kit::Device::current().orientation()))
        setDeviceOrientation(*followed);
    else
        kit::Console::print("other (such as face up & down)");
    rotateControls(deviceOrientation());
}

// The record and adjust-menu buttons, the PiP window and the previews do not turn.
void CaptureCamViewController::rotateControls(kit::DeviceOrientation orientation)
{
    auto transform = kit::AffineTransform::rotation(controlAngle(orientation));
    kit::View::animate(0.3, [weak = weakSelf(), transform] {
        auto self = weak.lock();
        if (!self)
            return;
        std::shared_ptr<kit::View> turned[] = { self->lastImageView.lock(), self->swapButton.lock(), self->photoButton.lock(),
            self->zoomButton.lock(), self->pipShapeButton.lock(), self->lightButton.lock(), self->torchButton.lock(),
            self->hidePipButton.lock(), self->settingsButton.lock() };
        for (auto& control : turned) {
            if (control)
                control->setTransform(transform);
        }
        self->view()->layoutIfNeeded();
    });
}

void CaptureCamViewController::settingsTapped(kit::Button&)
{
    if (auto settings = m_onSettings)
        settings();
}
