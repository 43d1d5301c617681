#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kit {

// Watches a real-time encoder keep up with the camera, one frame at a time: how long each frame
// took against the frame period, and the backlog that builds when frames take longer than that
// (what waits in the encoder's queue, which the writer starts dropping from at 0.15 s). It says
// the encoder is falling behind while there is still room: when the last frames averaged less
// than 1.1 times the frame rate, or the backlog reached 0.1 s (a moment's stall the queue absorbs
// is not falling behind; the fallback encoder opens well within the 0.05 s left). The first
// frames, which cost an encoder many times a later one, are not judged. A plain value, fed with
// the times measured.
class VideoEncoderPace {
public:
    static constexpr size_t warmUpFrames = 15;
    static constexpr size_t window = 8;
    static constexpr double fallingBehindSpeed = 1.1; // times the frame rate
    static constexpr double backlogLimitSeconds = 0.1;

    explicit VideoEncoderPace(double frameRate);

    // The time one frame took to encode; true when the encoder is falling behind.
    bool frameEncoded(double seconds);

    // The frames encoded past the warm-up per second of encoding; 0 before there are any.
    double framesPerSecond() const;
    size_t judgedFrames() const { return m_judged; }
    double backlogSeconds() const { return m_backlog; }

private:
    double m_period;
    size_t m_frames { 0 };
    size_t m_judged { 0 };
    double m_judgedSeconds { 0 };
    double m_backlog { 0 };
    std::array<double, window> m_recent {};
};

}
