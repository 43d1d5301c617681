/*
 * Presents an AlertController's title, message and actions, reading them through a weak pointer
 * each time. The layout is recomputed on every call from the current bounds and bottom safe-area
 * inset, so a drawing and a hit test made with the same bounds agree. dumpProperties writes the
 * same content into a JSON description.
 */
#include "Kit/UI/Views/AlertView.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/TextMeasurer.hpp"

#include <nlohmann/json.hpp>

namespace kit {

AlertView::AlertView(std::weak_ptr<AlertController> controller, Rect frame)
    : View(frame)
    , m_controller(std::move(controller))
{
}

void AlertView::dumpProperties(nlohmann::json& properties) const
{
    // Once the controller is gone, the properties are left untouched.
    auto controller = m_controller.lock();
    if (!controller)
        return;
    if (controller->alertTitle())
        properties["title"] = *controller->alertTitle();
    if (controller->message())
        properties["message"] = *controller->message();
    nlohmann::json actions = nlohmann::json::array();
    for (auto& action : controller->actions())
        actions.push_back(action.title());
    properties["actions"] = std::move(actions);
}

AlertLayout AlertView::layout() const
{
    auto alert = m_controller.lock();
    if (!alert)
        return {};
    // Uses the installed TextMeasurer when there is one, and otherwise Label's estimate.
    auto measure = [](const std::string& text, const TextStyle& style, double width) {
        if (auto& measurer = TextMeasurer::installed())
            return measurer->measure(text, style.font, width, style.numberOfLines);
        return Label::estimatedTextSize(text, style.font, width, style.numberOfLines);
    };
    return AlertLayout::make(*alert, bounds(), safeAreaInsets().bottom, measure);
}

std::optional<size_t> AlertView::actionAt(Point point) const
{
    // Builds a fresh layout for each query, so the hit test follows the current bounds.
    return layout().actionAt(point);
}

}
