#include "Kit/Capture/V4L2/V4L2ZoomControl.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double guessedMaximumFactor = 2;

}

V4L2ZoomControl::V4L2ZoomControl(int minimum, int maximum, int step)
    : m_minimum(minimum)
    , m_maximum(std::max(minimum, maximum))
    , m_step(std::max(step, 1))
    , m_maximumFactor(m_maximum == m_minimum ? 1 : m_minimum > 0 ? double(m_maximum) / m_minimum : guessedMaximumFactor)
{
}

// Linear from (1x, minimum) to (maximum factor, maximum): for a range in hundredths this is value / minimum.
double V4L2ZoomControl::factorOf(int value) const
{
    if (m_maximum == m_minimum)
        return 1;
    return 1 + (m_maximumFactor - 1) * double(value - m_minimum) / double(m_maximum - m_minimum);
}

V4L2ZoomControl::Split V4L2ZoomControl::split(double factor) const
{
    if (!(factor >= 1)) // also NaN
        factor = 1;
    const double deviceFactor = std::min(factor, m_maximumFactor);
    int value = m_minimum;
    if (m_maximum > m_minimum) {
        double exact = m_minimum + (deviceFactor - 1) / (m_maximumFactor - 1) * double(m_maximum - m_minimum);
        // Down to the control's step, so the device never zooms further than asked.
        value = m_minimum + int(std::floor((exact - m_minimum) / m_step + 1e-9)) * m_step;
        value = std::clamp(value, m_minimum, m_maximum);
    }
    return { value, std::max(1.0, factor / factorOf(value)) };
}

}
