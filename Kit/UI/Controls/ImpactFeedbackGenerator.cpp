#include "Kit/UI/Controls/ImpactFeedbackGenerator.hpp"

#include <algorithm>

namespace kit {

void ImpactFeedbackGenerator::impactOccurred(double intensity)
{
    HapticsLog::shared().record({ m_style, std::clamp(intensity, 0.0, 1.0) });
    m_prepared = false; // the platform lets the motor idle again after an impact
}

}
