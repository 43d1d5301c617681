#pragma once

#include "Kit/UI/Views/AlertLayout.hpp"
#include "Kit/UI/Views/View.hpp"

#include <memory>
#include <optional>

namespace kit {

class AlertController;

// The view of an alert: shows its controller's title, message and buttons, where AlertLayout puts
// them. Holds the controller weakly (the controller owns the view).
// Thread-bound to the main thread.
class AlertView : public View {
public:
    explicit AlertView(std::weak_ptr<AlertController> controller, Rect frame = {});
    std::string className() const override { return "AlertView"; }
    void dumpProperties(nlohmann::json& properties) const override;
    // What the view shows, for the renderer; empty once the controller is gone.
    std::shared_ptr<AlertController> controller() const { return m_controller.lock(); }
    // Where the alert's parts sit in the view, its text measured as the installed TextMeasurer
    // sets it (the renderer's, in a host), so a touch lands where the eye sees a button.
    AlertLayout layout() const;
    // The action whose button is drawn under a point of the view.
    std::optional<size_t> actionAt(Point point) const;

private:
    std::weak_ptr<AlertController> m_controller;
};

}
