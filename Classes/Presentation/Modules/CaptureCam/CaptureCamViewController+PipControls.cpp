#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/PreviewView.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/ImpactFeedbackGenerator.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/LayerTransaction.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"

#include <algorithm>

namespace {

// A square of at least this many points of the window stays on screen, so a finger can always
// take hold of it again: the smallest target a finger hits reliably.
constexpr double pipGripPoints = 44;

}

// The window grows and shrinks around its centre.
void CaptureCamViewController::pipShapeTapped(kit::Button&)
{
    m_pipShape = nextPipShape(m_pipShape);
    if (auto button = pipShapeButton.lock())
        button->setTitle(pipShapeTitle(m_pipShape), kit::ControlState::normal);
    auto bounds = pipScreenView->bounds();
    bounds.size = pipShapeSize(m_pipShape);
    pipScreenView->setBounds(bounds);
    // Shrinking around the centre can leave a window parked at an edge without its grip.
    keepPipWindowOnScreen();

    auto pipPreview = pipDevicePosition() == kit::CaptureDevicePosition::back ? backCameraVideoPreviewView : frontCameraVideoPreviewView;
    pipPreview->setFrame(pipScreenView->bounds());
    pipPreview->layer().setMasksToBounds(true);
    updateNormalizedPipFrame();
}

// A hidden window is left out of the recording too: the mixer gets the zero rectangle.
void CaptureCamViewController::hidePipTapped(kit::Button&)
{
    auto button = hidePipButton.lock();
    if (m_isPipEnabled) {
        pipScreenView->setHidden(true);
        if (button)
            button->setImage(kit::ImageAssets::named("pipOn", kit::Bundle::main()), kit::ControlState::normal);
    } else {
        if (button)
            button->setImage(kit::ImageAssets::named("pipOff", kit::Bundle::main()), kit::ControlState::normal);
        pipScreenView->setHidden(false);
    }
    m_isPipEnabled = !m_isPipEnabled;
    updateNormalizedPipFrame();
}

// Each callback moves the window by the movement since the last one. The user may park it partly
// outside the screen, never so far that it cannot be touched again.
void CaptureCamViewController::draggedView(kit::PanGestureRecognizer& sender)
{
    auto translation = sender.translation(view().get());
    auto center = pipScreenView->center();
    pipScreenView->setCenter({ center.x + translation.x, center.y + translation.y });
    keepPipWindowOnScreen();
    sender.setTranslation({ 0, 0 }, view().get());
    updateNormalizedPipFrame();
}

// Measured against the root view, which is the screen: the window's frame is taken there and the
// correction applied to its centre, so a window inside another container is kept just the same.
void CaptureCamViewController::keepPipWindowOnScreen()
{
    auto root = view();
    auto container = pipScreenView->superview();
    if (!root || !container)
        return;
    auto screen = root->bounds();
    auto window = pipScreenView->convert(pipScreenView->bounds(), root.get());
    auto keep = [](double origin, double length, double screenMin, double screenMax) {
        double grip = std::min(pipGripPoints, length);
        return std::clamp(origin, screenMin + grip - length, std::max(screenMin + grip - length, screenMax - grip));
    };
    kit::Point shift { keep(window.minX(), window.width(), screen.minX(), screen.maxX()) - window.minX(),
        keep(window.minY(), window.height(), screen.minY(), screen.maxY()) - window.minY() };
    if (shift.x == 0 && shift.y == 0)
        return;
    auto centerInRoot = container->convert(pipScreenView->center(), root.get());
    pipScreenView->setCenter(container->convertFrom(kit::Point { centerInRoot.x + shift.x, centerInRoot.y + shift.y }, root.get()));
}

void CaptureCamViewController::swapTapped(kit::Button&)
{
    kit::ImpactFeedbackGenerator(kit::ImpactFeedbackGenerator::Style::medium).impactOccurred();
    kit::ImpactFeedbackGenerator(kit::ImpactFeedbackGenerator::Style::light).impactOccurred();
    togglePiP();
}

// Both previews fill their containers before and after, so the normalized frame stays right and
// is not recomputed; routing takes the other camera as the PiP source from its next frame on.
void CaptureCamViewController::togglePiP()
{
    kit::LayerTransaction::begin();
    kit::LayerTransaction::setDisableActions(true);
    kit::View::performWithoutAnimation([this] {
        if (pipDevicePosition() == kit::CaptureDevicePosition::back) {
            pinPreview(backCameraVideoPreviewView, fullScreenView);
            pinPreview(frontCameraVideoPreviewView, pipScreenView);
            setPipDevicePosition(kit::CaptureDevicePosition::front);
        } else {
            pinPreview(frontCameraVideoPreviewView, fullScreenView);
            pinPreview(backCameraVideoPreviewView, pipScreenView);
            setPipDevicePosition(kit::CaptureDevicePosition::back);
        }
        // The previews take their containers' sizes now, not at some later pass: a drag right
        // after the swap measures the PiP preview.
        view()->layoutIfNeeded();
    });
    kit::LayerTransaction::commit();
}

void CaptureCamViewController::pinPreview(const std::shared_ptr<kit::View>& preview, const std::shared_ptr<kit::View>& container)
{
    preview->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto previous = container->subviews();
    for (auto& subview : previous)
        subview->removeFromSuperview();
    container->addSubview(preview);
    kit::LayoutConstraint::activate({
        preview->topAnchor().constraint(container->topAnchor()),
        preview->trailingAnchor().constraint(container->trailingAnchor()),
        preview->leadingAnchor().constraint(container->leadingAnchor()),
        preview->bottomAnchor().constraint(container->bottomAnchor()),
    });
}
