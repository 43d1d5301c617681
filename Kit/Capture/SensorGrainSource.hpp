#pragma once

#include "Kit/Capture/VideoSource.hpp"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace kit {

// A camera source with what a real sensor adds to a scene: grain that differs in every frame and
// fine texture, laid over another source's picture (below its header rows, so a synthetic
// camera's counter and identity stay readable). Flat synthetic pictures cost an H.264 encoder
// next to nothing; these cost what a camera's do, so that measurements of the recording path
// mean something.
//
// The grain is a tile of random and textured offsets, about 4 MB, drawn once per configure and
// laid over each frame at a fresh random place, so consecutive frames share no pattern an encoder
// could follow with a short motion vector. Each frame costs one saturating add per byte.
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
    void drawTile();

    std::unique_ptr<VideoSource> m_scene;
    const int m_untouchedTopRows;
    int m_width { 0 };
    int m_height { 0 };
    // Offsets per byte (B, G, R; 0 for alpha), split into what is added and what is taken away
    // so that both are saturating byte operations. tileRows rows of twice the frame's width.
    std::vector<uint8_t> m_raise, m_lower;
    std::mt19937 m_random { 20261213 };
};

}
