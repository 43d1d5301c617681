#include "Kit/Writer/VideoEncoderPace.hpp"

#include <algorithm>
#include <numeric>

namespace kit {

VideoEncoderPace::VideoEncoderPace(double frameRate)
    : m_period(1 / frameRate)
{
}

bool VideoEncoderPace::frameEncoded(double seconds)
{
    if (m_frames++ < warmUpFrames)
        return false;
    m_recent[m_judged % window] = seconds;
    ++m_judged;
    m_judgedSeconds += seconds;
    // The queue a camera at the frame rate would leave: each frame slower than the period adds
    // to it, each faster one takes from it.
    m_backlog = std::max(0.0, m_backlog + seconds - m_period);
    if (m_backlog >= backlogLimitSeconds)
        return true;
    if (m_judged < window)
        return false;
    double average = std::accumulate(m_recent.begin(), m_recent.end(), 0.0) / window;
    return average * fallingBehindSpeed > m_period;
}

double VideoEncoderPace::framesPerSecond() const
{
    return m_judgedSeconds > 0 ? double(m_judged) / m_judgedSeconds : 0;
}

}
