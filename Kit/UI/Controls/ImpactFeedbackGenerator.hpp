#pragma once

#include "Kit/UI/Controls/HapticsLog.hpp"

namespace kit {

// A one-shot impact haptic. Each impact goes to HapticsLog::shared(); prepare() only marks the
// generator ready, as the platform's wakes the motor early. Thread-bound to the main thread.
class ImpactFeedbackGenerator {
public:
    using Style = HapticsLog::Style;

    explicit ImpactFeedbackGenerator(Style style = Style::medium)
        : m_style(style)
    {
    }

    Style style() const { return m_style; }
    void prepare() { m_prepared = true; }
    bool isPrepared() const { return m_prepared; }
    // Intensity is clamped to 0…1.
    void impactOccurred(double intensity = 1);

private:
    Style m_style;
    bool m_prepared { false };
};

}
