#pragma once

#include "Kit/UI/Input/GestureRecognizer.hpp"

namespace kit {

// A discrete gesture: recognized when the view is tapped the required number of times.
// Thread-bound to the main thread.
class TapGestureRecognizer : public GestureRecognizer {
public:
    std::string className() const override { return "TapGestureRecognizer"; }

    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps < 1 ? 1 : taps; }

protected:
    bool isContinuous() const override { return false; }

private:
    int m_taps { 1 };
};

}
