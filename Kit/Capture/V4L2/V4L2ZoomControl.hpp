#pragma once

namespace kit {

// Shares a zoom factor between a webcam's own zoom control (V4L2_CID_ZOOM_ABSOLUTE) and the
// digital zoom that takes over beyond it.
//
// V4L2 does not say what the control's units mean. Cameras whose range starts above zero count in
// hundredths of a factor (100 to 500 is 1x to 5x), so the factor is value / minimum. A range that
// starts at zero says nothing of the optics: it is taken as 1x to 2x, a guess that keeps the
// picture's growth smooth where the digital zoom takes over.
//
// Thread contract: a plain value; const calls on any thread.
class V4L2ZoomControl {
public:
    struct Split {
        int controlValue;     // what to set the device's control to
        double digitalFactor; // the centre crop still to apply to its frames, at least 1
    };

    V4L2ZoomControl(int minimum, int maximum, int step);

    // The factor the device reaches by itself (1 for a control with no range).
    double maximumFactor() const { return m_maximumFactor; }
    Split split(double factor) const;

private:
    double factorOf(int value) const;

    int m_minimum;
    int m_maximum;
    int m_step;
    double m_maximumFactor;
};

}
