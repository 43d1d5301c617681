#pragma once

#include "Kit/Capture/VideoSource.hpp"

#include <filesystem>
#include <memory>

struct AVFrame;
struct SwsContext;

namespace kit {

class MovieFileCameras;
class MovieFilePlayback;
class PixelBufferPool;

// A movie file played as a camera: frame n shows the file's picture at n / frameRate seconds,
// looping at the end of the file, scaled to the configured size so that it fills the frame
// (aspect fill: the picture keeps its proportions and the middle is kept, cutting off what does
// not fit, as a sensor's crop would). The file is decoded ahead on the playback's own thread,
// shared by every camera of one MovieFileCameras; a frame whose picture is not decoded in time
// is not made (null, as when the pool is exhausted), and the engine reports it dropped.
//
// A file that cannot be opened or holds no playable picture makes configure return false, with
// one console line: "Could not open movie file <path>: <reason>".
//
// Thread contract: configure and makeFrame on the session's capture thread only; the buffers it
// hands out may be released on any thread.
class MovieFileVideoSource final : public VideoSource {
public:
    // Buffers the source owns: a consumer holding them all makes it drop frames.
    static constexpr int bufferCount = 6;

    // A camera of its own over the file.
    MovieFileVideoSource(std::filesystem::path path, double frameRate);
    // One of the cameras that share the file's playback.
    MovieFileVideoSource(std::shared_ptr<MovieFileCameras> cameras, double frameRate);
    ~MovieFileVideoSource() override;
    MovieFileVideoSource(const MovieFileVideoSource&) = delete;
    MovieFileVideoSource& operator=(const MovieFileVideoSource&) = delete;

    const std::filesystem::path& path() const;
    double frameRate() const { return m_frameRate; }

    bool configure(int width, int height, FourCharCode pixelFormat) override;
    // A programming error before a successful configure.
    std::shared_ptr<PixelBuffer> makeFrame(int64_t index) override;

private:
    void crop(AVFrame& picture) const;
    bool scale(PixelBuffer& buffer);
    bool prepareScaler(const AVFrame& cropped);

    const std::shared_ptr<MovieFileCameras> m_cameras;
    const double m_frameRate;

    std::shared_ptr<MovieFilePlayback> m_playback;
    std::shared_ptr<PixelBufferPool> m_pool;
    int m_width { 0 };
    int m_height { 0 };
    // The decoded picture, referenced from the playback and cropped to the frame's proportions
    // before scaling.
    AVFrame* m_cropped { nullptr };
    SwsContext* m_scaler { nullptr };
    // The pictures m_scaler was made for (size, pixel format, colour space and range), to make it
    // again only when the file's pictures or the configured size change. The matrix is the one used
    // (a known code or swscale's default), the range 1 for full.
    struct ScalerInput {
        int width = 0, height = 0, format = -1, colourSpace = -1, colourRange = -1;
        bool operator==(const ScalerInput&) const = default;
    } m_scalerInput;
};

}
