#pragma once

#include "Kit/UI/Views/View.hpp"

#include <memory>

namespace kit {

class AlertController;

// The view of an alert: shows its controller's title, message and buttons. Holds the controller
// weakly (the controller owns the view).
// Thread-bound to the main thread.
class AlertView : public View {
public:
    explicit AlertView(std::weak_ptr<AlertController> controller, Rect frame = {});
    std::string className() const override { return "AlertView"; }
    void dumpProperties(nlohmann::json& properties) const override;
    // What the view shows, for the renderer; empty once the controller is gone.
    std::shared_ptr<AlertController> controller() const { return m_controller.lock(); }

private:
    std::weak_ptr<AlertController> m_controller;
};

}
