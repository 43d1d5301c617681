/*
 * Gives a presented sheet a pan recognizer that holds the sheet weakly. While the finger moves,
 * the sheet's view is offset downwards; a sheet modal in presentation follows only a fifth of the
 * movement. When the finger lifts, the drag distance plus the velocity projected over
 * projectionSeconds decides whether the sheet asks to be swiped away. Otherwise, and when the
 * gesture ends in any other state, the view animates back to rest.
 */
#include "Kit/UI/Controllers/SheetDragGesture.hpp"

#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Views/View.hpp"

#include <algorithm>

namespace kit {

namespace {

void springBack(const std::shared_ptr<View>& view)
{
    View::animate(SheetDragGesture::springBackSeconds, [view] { view->setTransform(AffineTransform::identity()); });
}

void follow(const std::shared_ptr<ViewController>& sheet, PanGestureRecognizer& pan)
{
    auto view = sheet->viewIfLoaded();
    if (!view)
        return;
    // Upwards the sheet is already as high as it goes.
    double offset = std::max(0.0, pan.translation(nullptr).y);
    bool modal = sheet->isModalInPresentation();
    switch (pan.state()) {
    case GestureRecognizer::State::began:
    case GestureRecognizer::State::changed:
        // A modal sheet dragged 100 points moves 20 (100 × 0.2).
        view->setTransform(AffineTransform::translation(0, modal ? offset * SheetDragGesture::modalResistance : offset));
        break;
    case GestureRecognizer::State::ended: {
        // Example: dragged 100 with a velocity of 1000 per second gives 100 + 1000 × 0.2 = 300; a
        // sheet 500 tall has a threshold of 250, so it goes.
        double projected = offset + pan.velocity(nullptr).y * SheetDragGesture::projectionSeconds;
        bool goes = !modal && projected > view->bounds().height() * SheetDragGesture::dismissFraction;
        // The presentation refuses what is not a swipeable sheet; the sheet then comes back.
        if (!goes || !sheet->swipeDownToDismiss())
            springBack(view);
        break;
    }
    // Cancelled or failed gestures spring back like a drag that fell short.
    default:
        springBack(view);
        break;
    }
}

}

std::shared_ptr<GestureRecognizer> SheetDragGesture::install(const std::shared_ptr<ViewController>& sheet)
{
    auto pan = std::make_shared<PanGestureRecognizer>();
    // The weak capture keeps the recognizer, which sits on the sheet's view, from keeping the
    // sheet alive.
    pan->addAction([weak = std::weak_ptr(sheet)](GestureRecognizer& recognizer) {
        auto strong = weak.lock();
        auto* drag = dynamic_cast<PanGestureRecognizer*>(&recognizer);
        if (strong && drag)
            follow(strong, *drag);
    }, "sheetDrag");
    // view() loads the sheet's view if needed, so the recognizer always has a view to attach to.
    sheet->view()->addGestureRecognizer(pan);
    return pan;
}

}
