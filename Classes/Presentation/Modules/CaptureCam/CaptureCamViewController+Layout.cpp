/*
 * Prepares the capture screen's views once its outlets are connected, and tells the mixer where
 * the PiP window sits. setupView styles the clock labels, the PiP buttons and the thumbnail, and
 * adds pinch and pan recognizers and an orientation observer. It places the back preview full
 * screen and the front preview inside the PiP window, then adds the interruption dimming.
 * updateNormalizedPipFrame picks the PiP preview by the PiP device position and hands the mixer
 * its rectangle as fractions of the full preview.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Classes/Capture/PreviewView.hpp"
#include "Classes/Capture/WaitingRecordings.hpp"
#include "Classes/Presentation/Style/StyleNavigationBar.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"

#include <numbers>
#include <string>

namespace {

// Reports a fatal error when the outlet has expired or was never set, so callers use the result
// without checking it again.
template<typename T>
std::shared_ptr<T> connected(const std::weak_ptr<T>& outlet)
{
    auto object = outlet.lock();
    if (!object)
        kit::fatalError("An outlet of the capture screen is not connected", "Duvik/CaptureCamViewController");
    return object;
}

}

void CaptureCamViewController::setupView()
{
    styleNavigationBar(*this);

    // The three clock labels start hidden with a zero time; the spaces pad the digits inside the
    // rounded, clipped corners.
    for (auto& outlet : { timeBottomLabel, timeLeftLabel, timeRightLabel }) {
        auto label = connected(outlet);
        label->layer().setCornerRadius(3);
        label->setClipsToBounds(true);
        label->setText(" 00:00 ");
        label->setHidden(true);
    }
    // The side labels are turned a quarter turn each way, 3π/2 and π/2, so they run along the left
    // and right edges.
    connected(timeLeftLabel)->setTransform(kit::AffineTransform::rotation(3 * std::numbers::pi / 2));
    connected(timeRightLabel)->setTransform(kit::AffineTransform::rotation(std::numbers::pi / 2));

    auto shapeButton = connected(pipShapeButton);
    shapeButton->setTitle(pipShapeTitle(PipShape::rectangle), kit::ControlState::normal);
    // Half the width as corner radius makes a square button round; it reads the frame as it is at
    // this moment.
    for (auto& button : { shapeButton, connected(hidePipButton) })
        button->layer().setCornerRadius(button->frame().size.width / 2);

    auto imageView = connected(lastImageView);
    imageView->layer().setBorderColor(kit::Color::rgb(224 / 255.0, 224 / 255.0, 224 / 255.0, 1));
    imageView->layer().setBorderWidth(1.5);
    imageView->layer().setCornerRadius(2);
    imageView->setClipsToBounds(true);
    imageView->setImage(m_documentManager.loadThumbnail());
    m_waitingRecordings = WaitingRecordings::create(imageView);

    auto pinchRecognizer = std::make_shared<kit::PinchGestureRecognizer>();
    pinchRecognizer->addTarget(weakSelf(), &CaptureCamViewController::pinch, "pinch:");
    view()->addGestureRecognizer(pinchRecognizer);

    // The observer captures only a weak reference, so the stored token does not keep the
    // controller alive.
    m_orientationObserver = kit::NotificationCenter::defaultCenter().addObserver(kit::Device::orientationDidChangeNotification, nullptr,
        [weak = weakSelf()](const kit::Notification&) {
            if (auto self = weak.lock())
                self->handleOrientationChange();
        });

    // These four are used directly rather than through connected(), so they are checked together
    // here.
    if (!fullScreenView || !pipScreenView || !backCameraVideoPreviewView || !frontCameraVideoPreviewView)
        kit::fatalError("An outlet of the capture screen is not connected", "Duvik/CaptureCamViewController");
    pinPreview(backCameraVideoPreviewView, fullScreenView);
    pipScreenView->addSubview(frontCameraVideoPreviewView);
    // The front preview fills the PiP window and is masked to it, so nothing draws past the
    // window's edge.
    frontCameraVideoPreviewView->setFrame(pipScreenView->bounds());
    frontCameraVideoPreviewView->layer().setMasksToBounds(true);
    // Must follow the previews' placement: it inserts the dimming right above pipScreenView among
    // the root's subviews and does nothing if that view is not among them.
    setUpInterruptionView();

    kit::Application::shared().setIdleTimerDisabled(true);

    auto panRecognizer = std::make_shared<kit::PanGestureRecognizer>();
    panRecognizer->addTarget(weakSelf(), &CaptureCamViewController::draggedView, "draggedView:");
    pipScreenView->addGestureRecognizer(panRecognizer);

    // Run once here so the controls start turned for the current orientation.
    handleOrientationChange();
}

// The mixer draws the PiP picture where the user sees the window: the PiP preview's rectangle in
// the full-screen preview's unit square. A window that reaches past the edges gives values
// outside 0...1; the mixer clips them.
void CaptureCamViewController::updateNormalizedPipFrame()
{
    std::shared_ptr<PreviewView> pipPreview;
    std::shared_ptr<PreviewView> fullPreview;
    switch (pipDevicePosition()) {
    case kit::CaptureDevicePosition::front:
        pipPreview = frontCameraVideoPreviewView;
        fullPreview = backCameraVideoPreviewView;
        break;
    case kit::CaptureDevicePosition::back:
        pipPreview = backCameraVideoPreviewView;
        fullPreview = frontCameraVideoPreviewView;
        break;
    default:
        kit::fatalError("Unexpected pip device position: " + std::to_string(int(pipDevicePosition())), "Duvik/CaptureCamViewController");
    }
    if (!pipPreview || !fullPreview)
        return;

    // The PiP rectangle in the full preview's coordinates. For example, a 400×800 full frame and a
    // converted rectangle at (240, 40) of size 120×160 give (0.6, 0.05, 0.3, 0.2).
    auto converted = pipPreview->convert(pipPreview->bounds(), fullPreview.get());
    auto fullFrame = fullPreview->frame();
    // A disabled PiP gets an empty rectangle; the size checks keep the division below from
    // dividing by zero.
    if (!m_isPipEnabled || fullFrame.size.width <= 0 || fullFrame.size.height <= 0) {
        setNormalizedPipFrame({});
        return;
    }
    double scaleX = 1 / fullFrame.size.width;
    double scaleY = 1 / fullFrame.size.height;
    setNormalizedPipFrame(kit::Rect::make(converted.minX() * scaleX, converted.minY() * scaleY,
        converted.size.width * scaleX, converted.size.height * scaleY));
}
