/*
 * Simulates a user's touches on the view tree. Taps first pass the reachability and coverage
 * checks. deliverTap then tries, in order, a control, a navigation bar, an alert view, the view's
 * tap recognizers, and a table or collection cell. tapAt and tapOn walk up from the hit view to
 * the first view that takes the tap. Pans and pinches take the view's first enabled recognizer of
 * the kind and drive it through a TouchSequence, one value per element, then lift or cancel.
 */
#include "Kit/UI/Input/UserInput.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controls/Control.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Input/TapGestureRecognizer.hpp"
#include "Kit/UI/Input/TouchSequence.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/CollectionView.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/TableView.hpp"
#include "Kit/UI/Views/Window.hpp"

namespace kit {

namespace {

// Returns the first recognizer of the kind, in the view's list order, that is enabled; disabled
// ones and other kinds are skipped.
template<typename Recognizer>
std::shared_ptr<Recognizer> firstEnabled(const View& view)
{
    for (auto& recognizer : view.gestureRecognizers()) {
        if (auto typed = std::dynamic_pointer_cast<Recognizer>(recognizer); typed && typed->isEnabled())
            return typed;
    }
    return nullptr;
}

// Finds the nearest ancestor of the given type, starting from the superview, so the view itself
// never matches.
template<typename Container>
std::shared_ptr<Container> enclosing(const View& view)
{
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        if (auto typed = std::dynamic_pointer_cast<Container>(parent))
            return typed;
    }
    return nullptr;
}

}

const char* UserInput::name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::delivered:
        return "delivered";
    case Outcome::notInWindow:
        return "not in a window";
    case Outcome::hidden:
        return "hidden";
    case Outcome::transparent:
        return "transparent";
    case Outcome::ignoresTouches:
        return "ignores touches";
    case Outcome::disabled:
        return "disabled";
    case Outcome::covered:
        return "covered";
    case Outcome::nothingToTap:
        return "nothing to tap";
    }
    return "?";
}

UserInput::Outcome UserInput::reachable(const View& view)
{
    if (!view.window())
        return Outcome::notInWindow;
    // Walks from the view up to the root, and the first blocking view found decides the outcome. A
    // hidden view under a transparent parent therefore reports hidden.
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden())
            return Outcome::hidden;
        if (v->alpha() < 0.01)
            return Outcome::transparent;
        if (!v->isUserInteractionEnabled())
            return Outcome::ignoresTouches;
    }
    return Outcome::delivered;
}

// The tap as the view takes it; false when the view has nothing that reacts to a tap.
bool UserInput::deliverTap(const std::shared_ptr<View>& view, int taps, std::optional<Point> pointInWindow)
{
    // A control takes the tap without needing a position: touch-down, then touch-up-inside with
    // primary-action-triggered. It returns true whatever its targets do.
    if (auto control = std::dynamic_pointer_cast<Control>(view)) {
        control->sendActions(ControlEvent::touchDown);
        control->sendActions(ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered);
        return true;
    }
    // The bar's buttons are drawn by the bar, so the touch's place picks the button; a tap named
    // by the bar alone lands on its title, which does nothing.
    if (auto bar = std::dynamic_pointer_cast<NavigationBar>(view)) {
        Point inWindow = pointInWindow.value_or(view->convert(Point { view->bounds().midX(), view->bounds().midY() }, nullptr));
        return bar->tapAt(bar->convertFrom(inWindow, nullptr));
    }
    // An alert's buttons are drawn, not views: the place picks the button, and a touch beside them
    // stays on the alert, which covers the screen.
    if (auto alertView = std::dynamic_pointer_cast<AlertView>(view)) {
        auto controller = alertView->controller();
        Point inWindow = pointInWindow.value_or(view->convert(Point { view->bounds().midX(), view->bounds().midY() }, nullptr));
        auto index = alertView->actionAt(alertView->convertFrom(inWindow, nullptr));
        if (controller && index)
            controller->tapAction(*index);
        // Returns true even when no button is under the touch or the controller is gone, so a walk
        // up in tapAt or tapOn stops here.
        return true;
    }
    bool handled = false;
    for (auto& recognizer : view->gestureRecognizers()) {
        auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(recognizer);
        if (!tap || !tap->isEnabled())
            continue;
        tap->m_locationInWindow = pointInWindow.value_or(view->convert(Point { view->bounds().midX(), view->bounds().midY() }, nullptr));
        // Every enabled tap recognizer is driven, not just the first, and a refusal from one does
        // not undo handled from another. Example: one tap on a recognizer needing two sends
        // failed, which setState accepts, so handled still becomes true.
        handled = tap->setState(taps >= tap->numberOfTapsRequired() ? GestureRecognizer::State::recognized : GestureRecognizer::State::failed) || handled;
    }
    if (handled)
        return true;
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view)) {
        auto table = enclosing<TableView>(*cell);
        auto indexPath = table ? table->indexPathForCell(*cell) : std::nullopt;
        // Selection happens only when the cell is inside a table that has an index path for it;
        // the table's userSelectRow result is the answer.
        return indexPath && table->userSelectRow(*indexPath);
    }
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) {
        auto collection = enclosing<CollectionView>(*cell);
        auto indexPath = collection ? collection->indexPathForCell(*cell) : std::nullopt;
        return indexPath && collection->userSelectItem(*indexPath);
    }
    return false;
}

UserInput::Outcome UserInput::tap(const std::shared_ptr<View>& view, int taps)
{
    if (!view)
        return Outcome::nothingToTap;
    if (auto outcome = reachable(*view); outcome != Outcome::delivered)
        return outcome;
    // A disabled control is refused before the hit test, so it reports disabled even when it is
    // covered.
    if (auto control = std::dynamic_pointer_cast<Control>(view); control && !control->isEnabled())
        return Outcome::disabled;
    auto window = view->window();
    Point centre = view->convert(Point { view->bounds().midX(), view->bounds().midY() }, window.get());
    auto hit = window->hitTest(centre);
    // The hit may be the view itself or a subview of it; anything else on top, such as an ancestor
    // or a sibling, counts as covering.
    if (!hit || (hit != view && !hit->isDescendant(*view)))
        return Outcome::covered;
    return deliverTap(view, taps, std::nullopt) ? Outcome::delivered : Outcome::nothingToTap;
}

UserInput::Outcome UserInput::tapAt(const std::shared_ptr<Window>& window, Point point, int taps)
{
    if (!window)
        return Outcome::notInWindow;
    if (auto outcome = reachable(*window); outcome != Outcome::delivered)
        return outcome;
    // Walks up from the deepest hit view; the first view that takes the tap ends the walk.
    for (auto view = window->hitTest(point); view; view = view->superview()) {
        // A disabled control anywhere on the way stops the walk before any ancestor can take the
        // tap.
        if (auto control = std::dynamic_pointer_cast<Control>(view); control && !control->isEnabled())
            return Outcome::disabled;
        if (deliverTap(view, taps, point))
            return Outcome::delivered;
    }
    return Outcome::nothingToTap;
}

UserInput::Outcome UserInput::tapOn(const std::shared_ptr<View>& view, Point pointInWindow, int taps)
{
    if (!view)
        return Outcome::nothingToTap;
    auto window = view->window();
    if (!window)
        return Outcome::notInWindow;
    // A label ignores touches by design; the rest of the reachability test still applies to it
    // through its ancestors.
    for (const View* v = view.get(); v; v = v->superview().get()) {
        if (v->isHidden())
            return Outcome::hidden;
        if (v->alpha() < 0.01)
            return Outcome::transparent;
        if (v != view.get() && !v->isUserInteractionEnabled())
            return Outcome::ignoresTouches;
    }
    auto hit = window->hitTest(pointInWindow);
    // Unlike tap, the hit may also be an ancestor of the view, so a point on a label that ignores
    // touches can land on its cell.
    if (!hit || (hit != view && !hit->isDescendant(*view) && !view->isDescendant(*hit)))
        return Outcome::covered;
    // Delivery starts at the hit view, which may be an ancestor of the requested one, and goes up
    // as in tapAt.
    for (; hit; hit = hit->superview()) {
        if (auto control = std::dynamic_pointer_cast<Control>(hit); control && !control->isEnabled())
            return Outcome::disabled;
        if (deliverTap(hit, taps, pointInWindow))
            return Outcome::delivered;
    }
    return Outcome::nothingToTap;
}

UserInput::Outcome UserInput::pan(const std::shared_ptr<View>& view, const std::vector<Point>& translations, double stepSeconds)
{
    if (!view)
        return Outcome::nothingToTap;
    if (auto outcome = reachable(*view); outcome != Outcome::delivered)
        return outcome;
    auto recognizer = firstEnabled<PanGestureRecognizer>(*view);
    // There is no coverage check here. The result is nothingToTap when the view has no enabled pan
    // recognizer or the gesture is refused at any step.
    return recognizer && pan(recognizer, translations, stepSeconds) ? Outcome::delivered : Outcome::nothingToTap;
}

UserInput::Outcome UserInput::pinch(const std::shared_ptr<View>& view, const std::vector<double>& scales, double stepSeconds)
{
    if (!view)
        return Outcome::nothingToTap;
    if (auto outcome = reachable(*view); outcome != Outcome::delivered)
        return outcome;
    auto recognizer = firstEnabled<PinchGestureRecognizer>(*view);
    return recognizer && pinch(recognizer, scales, stepSeconds) ? Outcome::delivered : Outcome::nothingToTap;
}

bool UserInput::pan(const std::shared_ptr<PanGestureRecognizer>& recognizer, const std::vector<Point>& translations, double stepSeconds)
{
    auto touch = TouchSequence::pan(recognizer);
    // A null sequence means the recognizer is off or not on a view.
    if (!touch)
        return false;
    for (auto translation : translations) {
        // A refused value stops the loop at once. The sequence is then destroyed, and its
        // destructor cancels the gesture if it is still running with values taken.
        if (!touch->moveTo(translation, stepSeconds))
            return false;
    }
    // With no translations, lift fails the gesture, and that transition's true result is still
    // returned.
    return touch->lift();
}

bool UserInput::pinch(const std::shared_ptr<PinchGestureRecognizer>& recognizer, const std::vector<double>& scales, double stepSeconds, GestureEnd end)
{
    auto touch = TouchSequence::pinch(recognizer);
    if (!touch)
        return false;
    for (auto scale : scales) {
        if (!touch->scaleTo(scale, stepSeconds))
            return false;
    }
    // With values given, cancel sends cancelled; with no values, both ends fail the gesture.
    return end == GestureEnd::cancelled ? touch->cancel() : touch->lift();
}

std::unique_ptr<TouchSequence> UserInput::touchToPan(const std::shared_ptr<View>& view, Point touchInWindow)
{
    // A refused view gives null before any recognizer is looked up; a missing recognizer gives
    // null from TouchSequence::pan.
    if (!view || reachable(*view) != Outcome::delivered)
        return nullptr;
    return TouchSequence::pan(firstEnabled<PanGestureRecognizer>(*view), touchInWindow);
}

std::unique_ptr<TouchSequence> UserInput::touchToPinch(const std::shared_ptr<View>& view, Point touchInWindow)
{
    if (!view || reachable(*view) != Outcome::delivered)
        return nullptr;
    return TouchSequence::pinch(firstEnabled<PinchGestureRecognizer>(*view), touchInWindow);
}

}
