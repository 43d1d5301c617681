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

// The window grows and shrinks around its centre.
void CaptureCamViewController::pipShapeTapped(kit::Button&)
{
    m_pipShape = nextPipShape(m_pipShape);
    if (auto button = pipShapeButton.lock())
        button->setTitle(pipShapeTitle(m_pipShape), kit::ControlState::normal);
    auto bounds = pipScreenView->bounds();
    bounds.size = pipShapeSize(m_pipShape);
    pipScreenView->setBounds(bounds);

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

// Each callback moves the window by the movement since the last one. Nothing keeps the window on
// screen: the user may park it partly outside.
void CaptureCamViewController::draggedView(kit::PanGestureRecognizer& sender)
{
    auto translation = sender.translation(view().get());
    auto center = pipScreenView->center();
    pipScreenView->setCenter({ center.x + translation.x, center.y + translation.y });
    sender.setTranslation({ 0, 0 }, view().get());
    updateNormalizedPipFrame();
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
