#pragma once

#include "Kit/Capture/SensorGrain.hpp"
#include "Kit/Capture/VideoSource.hpp"

#include <memory>

namespace kit {

// A camera source with what a real sensor adds to a scene (SensorGrain) laid over another
// source's picture (below its header rows, so a synthetic camera's counter and identity stay
// readable), so that measurements of the recording path mean something.
//
// Thread contract: as VideoSource (the session's capture thread).
class SensorGrainSource final : public VideoSource {
public:
    // Rows from the top left untouched: a synthetic camera's header (see SyntheticCameraSource).
    static std::unique_ptr<SensorGrainSource> create(std::unique_ptr<VideoSource> scene, int untouchedTopRows = 0);

    bool configure(int width, int height, FourCharCode pixelFormat) override;
    std::shared_ptr<PixelBuffer> makeFrame(int64_t index) override;

private:
    SensorGrainSource(std::unique_ptr<VideoSource> scene, int untouchedTopRows);

    std::unique_ptr<VideoSource> m_scene;
    const int m_untouchedTopRows;
    int m_width { 0 };
    int m_height { 0 };
    SensorGrain m_grain;
};

}
