#pragma once

#include "Kit/Capture/CaptureDataOutput.hpp"

namespace kit {

// Delivers a camera's frames. The session grows its settings (pixel formats, recommended writer
// settings) as the capture pipeline needs them.
class VideoDataOutput final : public CaptureDataOutput {
public:
    bool alwaysDiscardsLateVideoFrames() const { return m_alwaysDiscardsLateVideoFrames; }
    void setAlwaysDiscardsLateVideoFrames(bool discards) { m_alwaysDiscardsLateVideoFrames = discards; }

private:
    std::atomic<bool> m_alwaysDiscardsLateVideoFrames { true }; // set during configuration, read by the session
};

}
