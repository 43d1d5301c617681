#include "Kit/UI/Views/AlertView.hpp"

#include "Kit/UI/Controllers/AlertController.hpp"

#include <nlohmann/json.hpp>

namespace kit {

AlertView::AlertView(std::weak_ptr<AlertController> controller, Rect frame)
    : View(frame)
    , m_controller(std::move(controller))
{
}

void AlertView::dumpProperties(nlohmann::json& properties) const
{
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

}
