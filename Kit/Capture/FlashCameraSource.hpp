#pragma once

#include "Kit/Capture/FlashClickSchedule.hpp"
#include "Kit/Capture/VideoSource.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class PixelBufferPool;

// A camera that films a dark scene lit by a strobe: every frame is flat dark grey except the
// first frame at or after each of the schedule's events, which is flat white. With
// ClickAudioSource on the microphone, a recorded movie shows how far its sound has slipped from
// its picture.
//
// Frame n was captured n / frameRate seconds after the session started streaming (the engine's
// pacing at a steady rate), which is how it is matched to the schedule.
//
// Thread contract: configure and makeFrame on the session's capture thread only; the buffers it
// hands out may be released on any thread.
class FlashCameraSource final : public VideoSource {
public:
    // Buffers a camera owns: a consumer holding them all makes it drop frames.
    static constexpr int bufferCount = 8;
    // Dark, yet above the black level, so that coding noise never wraps round.
    static constexpr int darkLevel = 24;

    // No source (and one console line) for a frame rate that is not positive or an invalid schedule.
    static std::unique_ptr<FlashCameraSource> create(double frameRate, FlashClickSchedule schedule = {});
    ~FlashCameraSource() override;

    double frameRate() const { return m_frameRate; }
    const FlashClickSchedule& schedule() const { return m_schedule; }
    // Whether frame `index` is lit.
    bool isFlash(int64_t index) const;

    bool configure(int width, int height, FourCharCode pixelFormat) override;
    // A programming error before a successful configure.
    std::shared_ptr<PixelBuffer> makeFrame(int64_t index) override;

private:
    FlashCameraSource(double frameRate, FlashClickSchedule schedule);

    const double m_frameRate;
    const FlashClickSchedule m_schedule;
    std::shared_ptr<PixelBufferPool> m_pool;
    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint32_t> m_darkRow, m_whiteRow; // one line of BGRA pixels each, made by configure
};

}
