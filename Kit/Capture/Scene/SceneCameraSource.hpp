#pragma once

#include "Kit/Capture/CaptureDevicePosition.hpp"
#include "Kit/Capture/Scene/DigitalZoom.hpp"
#include "Kit/Capture/Scene/Scene.hpp"
#include "Kit/Capture/Scene/SceneDrawList.hpp"
#include "Kit/Capture/SensorGrain.hpp"
#include "Kit/Capture/VideoSource.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class CaptureDevice;
class PixelBufferPool;

// A camera filming a drawn world (a Scene) as the phone's camera facing its way would: upright
// whichever way the phone is held (SensorOrientation: the sensor sees the world turned), zoomed
// about the centre by the camera's zoom factor, and brightened by the light beside it: the
// camera's torch, or for the front camera the screen, whose light reaches the subject above the
// brightness the room was drawn for (0.5, the default). The motion follows the frame index, so
// frame n is always the same picture for the same zoom, light and orientation.
//
// Each configure, and each turn of the phone, paints the still parts. A frame is made row by row:
// the still and moving parts copied in, then the light and the sensor's grain (SensorGrain)
// while the row is in the cache; under a zoom, only the middle it keeps is drawn and lit, then
// scaled up and grained.
//
// A connection's turned frame (makeTurnedFrame) is the world framed that way round from the
// start, so nobody turns a whole picture afterwards; a flip is done row by row, before the grain.
//
// Thread contract: configure and makeFrame on the session's capture thread only (they read the
// phone, the camera and the screen through their own thread-safe getters); the buffers it hands
// out may be released on any thread.
class SceneCameraSource final : public VideoSource {
public:
    enum class Light {
        torch,  // the camera's torch level
        screen, // the screen's brightness above one half
    };

    // Buffers a camera owns: a consumer holding them all makes it drop frames.
    static constexpr int bufferCount = 8;

    // `camera` gives the zoom and the torch; without it (gone, or none), no zoom and no torch.
    static std::unique_ptr<SceneCameraSource> create(std::unique_ptr<Scene> scene, CaptureDevicePosition facing, Light light, std::weak_ptr<const CaptureDevice> camera = {});
    // The back camera's street lit by its torch; the front camera's room lit by the screen.
    static std::unique_ptr<SceneCameraSource> makeBack(std::weak_ptr<const CaptureDevice> camera = {});
    static std::unique_ptr<SceneCameraSource> makeFront(std::weak_ptr<const CaptureDevice> camera = {});
    ~SceneCameraSource() override;

    bool configure(int width, int height, FourCharCode pixelFormat) override;
    // A programming error before a successful configure.
    std::shared_ptr<PixelBuffer> makeFrame(int64_t index) override;
    std::shared_ptr<PixelBuffer> makeTurnedFrame(int64_t index, FrameTransform transform) override;

private:
    struct Moment {
        double seconds;
        double zoom;
        double light;
    };

    SceneCameraSource(std::unique_ptr<Scene> scene, CaptureDevicePosition facing, Light light, std::weak_ptr<const CaptureDevice> camera);
    Moment momentOf(int64_t index) const;
    void followPhone(int extraQuarterTurns);
    std::shared_ptr<PixelBuffer> draw(int64_t index, int quarterTurns, bool mirrored);

    const std::unique_ptr<Scene> m_scene;
    const CaptureDevicePosition m_facing;
    const Light m_lightKind;
    const std::weak_ptr<const CaptureDevice> m_camera;

    std::shared_ptr<PixelBufferPool> m_pool;
    std::shared_ptr<PixelBufferPool> m_turnedPool; // the sensor's size turned a quarter, once asked for
    SceneFraming m_framing; // what the scene was last prepared for
    SceneDrawList m_list;
    SensorGrain m_grain;
    DigitalZoom m_zoom;
    std::vector<uint32_t> m_zoomed; // the part of the picture a zoom keeps, before it is scaled
};

}
