#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/ImpactFeedbackGenerator.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Zoom and torch act on the back camera, whichever camera the PiP window shows.
std::shared_ptr<kit::CaptureDevice> zoomDevice()
{
    return kit::CaptureDevice::defaultDevice(kit::MediaType::video);
}

// The device refuses factors outside [1, its maximum]; a factor that is not a number keeps
// `current`.
double acceptedZoom(const kit::CaptureDevice& device, double factor, double current)
{
    if (std::isnan(factor))
        factor = current;
    double maximum = std::min(device.maxAvailableVideoZoomFactor(), device.activeFormat().videoMaxZoomFactor());
    return std::clamp(factor, CaptureCamViewController::minimumZoom, std::max(CaptureCamViewController::minimumZoom, maximum));
}

void impact()
{
    kit::ImpactFeedbackGenerator(kit::ImpactFeedbackGenerator::Style::medium).impactOccurred();
}

}

// The gesture's scale applies to the factor the gesture started at; only its end keeps the result.
void CaptureCamViewController::pinch(kit::PinchGestureRecognizer& sender)
{
    auto device = zoomDevice();
    if (!device)
        return;
    double factor = acceptedZoom(*device, sender.scale() * m_lastZoomFactor, m_lastZoomFactor);
    switch (sender.state()) {
    case kit::GestureRecognizer::State::began:
    case kit::GestureRecognizer::State::changed:
        applyZoom(*device, factor);
        break;
    case kit::GestureRecognizer::State::ended:
        m_lastZoomFactor = factor;
        applyZoom(*device, factor);
        break;
    default:
        break;
    }
}

void CaptureCamViewController::applyZoom(kit::CaptureDevice& device, double factor)
{
    kit::CaptureError error;
    if (!device.lockForConfiguration(&error)) {
        kit::Console::print(error.localizedDescription);
        return;
    }
    device.setVideoZoomFactor(factor);
    device.unlockForConfiguration();
}

void CaptureCamViewController::zoomTapped(kit::Button& sender)
{
    impact();
    switch (sender.tag()) {
    case 0:
        setZoom(4);
        sender.setTag(1);
        break;
    case 1:
        setZoom(30);
        sender.setTag(2);
        break;
    case 2:
        setZoom(1);
        sender.setTag(0);
        break;
    default:
        break;
    }
}

// A step above 4 means the device's maximum. Every step is clamped to what the device accepts and
// kept as clamped, so that a pinch after the maximum step starts from the factor on screen.
void CaptureCamViewController::setZoom(double factor)
{
    auto device = zoomDevice();
    if (!device)
        return;
    kit::CaptureError error;
    if (!device->lockForConfiguration(&error)) {
        kit::Console::print(error.localizedDescription);
        return;
    }
    double wanted = factor > 4 ? device->maxAvailableVideoZoomFactor() : factor;
    m_lastZoomFactor = acceptedZoom(*device, wanted, m_lastZoomFactor);
    device->setVideoZoomFactor(m_lastZoomFactor);
    device->unlockForConfiguration();
}

// The button shows what the torch really does afterwards: a refused change leaves it as it was.
void CaptureCamViewController::torchTapped(kit::Button& sender)
{
    impact();
    setTorch(sender.tag() == 0);
    auto device = zoomDevice();
    setTorchButton(device && device->torchMode() == kit::CaptureTorchMode::on);
}

void CaptureCamViewController::setTorchButton(bool on)
{
    auto button = torchButton.lock();
    if (!button)
        return;
    button->setTag(on ? 1 : 0);
    button->setImage(kit::ImageAssets::named(on ? "torchOn" : "torchOff", kit::Bundle::main()), kit::ControlState::normal);
}

void CaptureCamViewController::setTorch(bool on)
{
    auto device = zoomDevice();
    if (!device)
        return;
    if (!device->hasTorch()) {
        kit::Console::print("Torch isn't available");
        return;
    }
    if (!device->lockForConfiguration()) {
        kit::Console::print("Torch can't be used");
        return;
    }
    device->setTorchMode(on ? kit::CaptureTorchMode::on : kit::CaptureTorchMode::off);
    if (on && !device->setTorchModeOnWithLevel(1.0f)) {
        device->unlockForConfiguration();
        kit::Console::print("Torch can't be used");
        return;
    }
    device->unlockForConfiguration();
}

void CaptureCamViewController::lightTapped(kit::Button&)
{
    setLight(!m_lightStatus);
    m_lightStatus = !m_lightStatus;
}

// The white frame around the camera area lights the user's face for the front camera; the
// brightness given back is the one the screen had when this screen was made.
void CaptureCamViewController::setLight(bool on)
{
    auto button = lightButton.lock();
    auto light = lightView.lock();
    if (button)
        button->setImage(kit::ImageAssets::named(on ? "lightOn" : "lightOff", kit::Bundle::main()), kit::ControlState::normal);
    if (on && light)
        light->setBackgroundColor(kit::Color::white());

    double top = 0, side = 0;
    if (on) {
        auto windows = kit::Application::shared().windows();
        double inset = windows.empty() ? 0 : windows.front()->safeAreaInsets().top;
        top = inset == 0 ? 20 : inset;
        side = 20;
    }
    for (auto& [constraint, constant] : { std::pair { topConstraint, top }, { rightConstraint, side }, { leftConstraint, side }, { bottomConstraint, side } }) {
        if (auto strong = constraint.lock())
            strong->setConstant(constant);
    }

    auto weak = weakSelf();
    kit::View::animate(
        0.2, [weak] {
            if (auto self = weak.lock())
                self->view()->layoutIfNeeded();
        },
        [weak, on](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (on) {
                kit::Screen::main().setBrightness(1.0);
                return;
            }
            kit::Screen::main().setBrightness(self->m_brightness);
            if (auto lightBackground = self->lightView.lock())
                lightBackground->setBackgroundColor(kit::Color::clear());
        });
}

void CaptureCamViewController::adjustMenuTapped(kit::Button&)
{
    m_isMenuShown = !m_isMenuShown;
    showAdjustMenu(m_isMenuShown);
}

void CaptureCamViewController::showAdjustMenu(bool shown)
{
    m_isMenuShown = shown;
    if (auto button = adjustMenuButton.lock())
        button->setImage(kit::ImageAssets::named(shown ? "adjustOn" : "adjustOff", kit::Bundle::main()), kit::ControlState::normal);
    auto menu = adjustView.lock();
    if (!menu)
        return;
    kit::View::transition(menu, 0.4, kit::View::TransitionOption::crossDissolve, [menu, shown] { menu->setHidden(!shown); });
}
