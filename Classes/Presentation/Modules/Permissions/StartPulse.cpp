/*
 * Builds one autoreversing scale animation and adds it to the view's layer; the infinite repeat
 * count keeps it running.
 */
#include "Classes/Presentation/Modules/Permissions/StartPulse.hpp"

#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/View.hpp"

#include <limits>

void startPulse(kit::View& view)
{
    kit::LayerAnimation pulse;
    pulse.keyPath = "transform.scale";
    pulse.fromValue = 0.8;
    pulse.toValue = 1.0;
    pulse.durationSeconds = 2.0;
    pulse.autoreverses = true;
    pulse.repeatCount = std::numeric_limits<double>::infinity();
    view.layer().addAnimation(std::move(pulse), {});
}
