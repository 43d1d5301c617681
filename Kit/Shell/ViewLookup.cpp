#include "Kit/Shell/ViewLookup.hpp"

#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Views/View.hpp"

#include <functional>

namespace kit {

namespace {

// The last view in drawing order that matches and is shown, else the last that matches.
std::shared_ptr<View> lastMatch(const std::shared_ptr<View>& root, const std::function<bool(const View&)>& matches)
{
    std::shared_ptr<View> shown;
    std::shared_ptr<View> any;
    std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& view) {
        if (matches(*view)) {
            any = view;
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
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    }
    return true;
}

std::shared_ptr<View> ViewLookup::find(const std::shared_ptr<View>& root, const std::string& identifier)
{
    if (!root || identifier.empty())
        return nullptr;
    return lastMatch(root, [&](const View& view) { return view.identifier() == identifier; });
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
    return found && isShown(*found) ? found : nullptr;
}

}
