/*
 * Walks a view tree depth-first for views matching a predicate, preferring the last match in visit
 * order that isShown accepts. Three lookups are built on that walk: by identifier, by displayed
 * title and by an enabled pinch recognizer. titlePoint knows labels, navigation bars and alert
 * views, and gives a point in the view's own coordinates that findTitled converts for the window.
 */
#include "Kit/Shell/ViewLookup.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Views/AlertLayout.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/BarButtonItem.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/NavigationBar.hpp"
#include "Kit/UI/Views/NavigationItem.hpp"

#include <functional>

namespace kit {

namespace {

// The last view in drawing order that matches and is shown, else the last that matches.
std::shared_ptr<View> lastMatch(const std::shared_ptr<View>& root, const std::function<bool(const View&)>& matches)
{
    std::shared_ptr<View> shown;
    std::shared_ptr<View> any;
    // A std::function lets the lambda call itself; a view is visited before its subviews, so later
    // matches are views drawn later.
    std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& view) {
        if (matches(*view)) {
            any = view;
            // Both candidates keep being overwritten, so each ends as the last of its kind in the
            // walk.
            if (ViewLookup::isShown(*view))
                shown = view;
        }
        for (auto& child : view->subviews())
            visit(child);
    };
    visit(root);
    return shown ? shown : any;
}

}

bool ViewLookup::isShown(const View& view)
{
    for (const View* v = &view; v; v = v->superview().get()) {
        // An alpha below 0.01 counts as invisible. The loop climbs superviews until a null one, so
        // any hidden or transparent ancestor hides the view.
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    }
    return true;
}

std::shared_ptr<View> ViewLookup::find(const std::shared_ptr<View>& root, const std::string& identifier)
{
    // A null root or an empty identifier gives nullptr without walking the tree.
    if (!root || identifier.empty())
        return nullptr;
    return lastMatch(root, [&](const View& view) { return view.identifier() == identifier; });
}

namespace {

Point centre(const Rect& rect)
{
    return { rect.midX(), rect.midY() };
}

// Where the view shows the title, in its own coordinates.
std::optional<Point> titlePoint(const View& view, const std::string& title)
{
    // A label matches only on its exact text and is tapped at the centre of its bounds.
    if (auto* label = dynamic_cast<const Label*>(&view))
        return label->text() == title ? std::optional(centre(view.bounds())) : std::nullopt;
    if (auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
        auto item = bar->topItem();
        if (!item)
            return std::nullopt;
        auto frames = bar->itemFrames();
        // Only the top item's left and right buttons are checked; the left one wins when both
        // carry the title.
        if (auto& left = item->leftBarButtonItem(); left && left->title() == title)
            return centre(frames.left);
        if (auto& right = item->rightBarButtonItem(); right && right->title() == title)
            return centre(frames.right);
        return std::nullopt;
    }
    if (auto* alertView = dynamic_cast<const AlertView*>(&view)) {
        auto alert = alertView->controller();
        if (!alert)
            return std::nullopt;
        auto layout = alertView->layout();
        // Each laid-out button holds an index into the controller's actions, whose title is
        // compared.
        for (auto& button : layout.buttons()) {
            if (alert->actions()[button.actionIndex].title() == title)
                return centre(button.frame);
        }
    }
    return std::nullopt;
}

}

std::optional<ViewLookup::Titled> ViewLookup::findTitled(const std::shared_ptr<View>& root, const std::string& title)
{
    if (!root || title.empty())
        return std::nullopt;
    // titlePoint runs once per candidate to choose the view, and again below for the chosen one to
    // get its point.
    auto view = lastMatch(root, [&](const View& candidate) { return titlePoint(candidate, title).has_value(); });
    if (!view)
        return std::nullopt;
    return Titled { view, view->convert(*titlePoint(*view, title), nullptr) };
}

std::shared_ptr<View> ViewLookup::pinchable(const std::shared_ptr<View>& root)
{
    if (!root)
        return nullptr;
    auto found = lastMatch(root, [](const View& view) {
        for (auto& recognizer : view.gestureRecognizers()) {
            if (std::dynamic_pointer_cast<PinchGestureRecognizer>(recognizer) && recognizer->isEnabled())
                return true;
        }
        return false;
    });
    // Unlike find, a match that is not shown is refused: lastMatch falls back to a hidden match,
    // and that fallback becomes nullptr here.
    return found && isShown(*found) ? found : nullptr;
}

}
