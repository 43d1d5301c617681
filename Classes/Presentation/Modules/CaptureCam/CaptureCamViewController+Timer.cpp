#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Kit/Foundation/Timer.hpp"
#include "Kit/UI/Views/Label.hpp"

#include <cstdio>

// The time shows in the label that reads upright as the device was held when the recording
// started; it stays there until the recording stops.
void CaptureCamViewController::startTimer()
{
    // A start that failed also starts the timer; the next start must not leave it counting too.
    if (auto running = m_timer.lock())
        running->invalidate();
    m_timeMin = 0;
    m_timeSec = 0;

    switch (deviceOrientation()) {
    case kit::DeviceOrientation::landscapeLeft:
        m_tempTimeLabel = timeRightLabel;
        break;
    case kit::DeviceOrientation::landscapeRight:
        m_tempTimeLabel = timeLeftLabel;
        break;
    default:
        m_tempTimeLabel = timeBottomLabel;
        break;
    }
    if (auto label = m_tempTimeLabel.lock()) {
        label->setText(" 00:00 ");
        label->setHidden(false);
    }
    m_timer = kit::Timer::scheduledTimer(kit::Clock::seconds(1.0), true, weakSelf(), &CaptureCamViewController::timerTick);
    checkRecordingSpace();
}

void CaptureCamViewController::timerTick()
{
    if (m_timeSec == 59) {
        m_timeSec = 0;
        ++m_timeMin;
    } else {
        ++m_timeSec;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", m_timeMin, m_timeSec);
    if (auto label = m_tempTimeLabel.lock())
        label->setText(text);
    checkRecordingSpace();
}

void CaptureCamViewController::stopTimer()
{
    if (auto label = m_tempTimeLabel.lock())
        label->setHidden(true);
    m_timeSec = 0;
    m_timeMin = 0;
    if (auto timer = m_timer.lock())
        timer->invalidate();
    m_timer.reset();
}
