#include "Kit/Capture/Scene/SceneCameraSource.hpp"

#include "Kit/Capture/CaptureDevice.hpp"
#include "Kit/Capture/Scene/RoomScene.hpp"
#include "Kit/Capture/Scene/StreetScene.hpp"
#include "Kit/Capture/SensorOrientation.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/FatalError.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelBufferPool.hpp"
#include "Kit/UI/Application/Screen.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// A row flipped left to right in place, four pixels from each end at a time where the processor
// has it: the front camera's every row goes through here.
void flipRow(uint32_t* row, int width)
{
    int left = 0, right = width;
#if defined(__SSE2__)
    for (; right - left >= 8; left += 4, right -= 4) {
        auto* front = reinterpret_cast<__m128i*>(row + left);
        auto* back = reinterpret_cast<__m128i*>(row + right - 4);
        __m128i a = _mm_shuffle_epi32(_mm_loadu_si128(front), 0x1b), b = _mm_shuffle_epi32(_mm_loadu_si128(back), 0x1b);
        _mm_storeu_si128(front, b);
        _mm_storeu_si128(back, a);
    }
#endif
    std::reverse(row + left, row + right);
}

// What a camera attaches to its frames: its pictures are BT.709.
Attachments colourDescription()
{
    return { { AttachmentKey::colorPrimaries, "ITU_R_709_2" }, { AttachmentKey::yCbCrMatrix, "ITU_R_709_2" }, { AttachmentKey::transferFunction, "ITU_R_709_2" } };
}

// The room is drawn as the screen lights it at half brightness, the phone's default.
constexpr double drawnBrightness = 0.5;

}

std::unique_ptr<SceneCameraSource> SceneCameraSource::create(std::unique_ptr<Scene> scene, CaptureDevicePosition facing, Light light, std::weak_ptr<const CaptureDevice> camera)
{
    if (!scene)
        return nullptr;
    return std::unique_ptr<SceneCameraSource>(new SceneCameraSource(std::move(scene), facing, light, std::move(camera)));
}

std::unique_ptr<SceneCameraSource> SceneCameraSource::makeBack(std::weak_ptr<const CaptureDevice> camera)
{
    return create(std::make_unique<StreetScene>(), CaptureDevicePosition::back, Light::torch, std::move(camera));
}

std::unique_ptr<SceneCameraSource> SceneCameraSource::makeFront(std::weak_ptr<const CaptureDevice> camera)
{
    return create(std::make_unique<RoomScene>(), CaptureDevicePosition::front, Light::screen, std::move(camera));
}

SceneCameraSource::SceneCameraSource(std::unique_ptr<Scene> scene, CaptureDevicePosition facing, Light light, std::weak_ptr<const CaptureDevice> camera)
    : m_scene(std::move(scene))
    , m_facing(facing)
    , m_lightKind(light)
    , m_camera(std::move(camera))
{
}

SceneCameraSource::~SceneCameraSource() = default;

bool SceneCameraSource::configure(int width, int height, FourCharCode pixelFormat)
{
    bool sizeFits = width > 1 && height > 1 && width <= PixelBuffer::maximumDimension && height <= PixelBuffer::maximumDimension;
    if (!hasBGRA32Layout(pixelFormat) || !sizeFits) {
        Console::print("SceneCameraSource: cannot make " + std::to_string(width) + "x" + std::to_string(height) + " '" + fourCharCodeString(pixelFormat) + "' frames");
        return false;
    }
    auto pool = PixelBufferPool::create({}, { pixelFormat, width, height, colourDescription() });
    if (!pool)
        return false; // the pool printed why
    m_pool = std::move(pool);
    m_turnedPool = nullptr;
    // The still parts and the grain are painted for the first frame, turned as it is asked for.
    m_framing = {};
    return true;
}

// The sensor sees the world turned as the phone is held now, and a connection may turn that
// further; the still parts are painted again only when the framing changes.
void SceneCameraSource::followPhone(int extraQuarterTurns)
{
    auto& attributes = m_pool->pixelBufferAttributes();
    bool across = extraQuarterTurns % 2;
    SceneFraming framing(across ? attributes.height : attributes.width, across ? attributes.width : attributes.height,
        SensorOrientation::quarterTurns(Phone::shared().orientation(), m_facing) + extraQuarterTurns);
    if (framing == m_framing)
        return;
    m_framing = framing;
    m_scene->prepare(framing);
}

SceneCameraSource::Moment SceneCameraSource::momentOf(int64_t index) const
{
    Moment moment { double(index) / 30, 1, 0 };
    if (auto camera = m_camera.lock()) {
        auto duration = camera->activeVideoMinFrameDuration();
        if (duration.isValid() && duration.seconds() > 0)
            moment.seconds = double(index) * duration.seconds();
        double zoom = camera->videoZoomFactor();
        moment.zoom = std::isfinite(zoom) ? std::max(1.0, zoom) : 1;
        if (m_lightKind == Light::torch)
            moment.light = camera->torchLevel();
    }
    if (m_lightKind == Light::screen)
        moment.light = std::clamp((Screen::main().brightness() - drawnBrightness) / (1 - drawnBrightness), 0.0, 1.0);
    return moment;
}

std::shared_ptr<PixelBuffer> SceneCameraSource::makeFrame(int64_t index)
{
    return draw(index, 0, false);
}

std::shared_ptr<PixelBuffer> SceneCameraSource::makeTurnedFrame(int64_t index, FrameTransform transform)
{
    return draw(index, ((transform.quarterTurns % 4) + 4) % 4, transform.mirrored);
}

std::shared_ptr<PixelBuffer> SceneCameraSource::draw(int64_t index, int quarterTurns, bool mirrored)
{
    if (!m_pool)
        fatalError("makeFrame before a successful configure", "Kit/SceneCameraSource");
    auto* pool = m_pool.get();
    if (quarterTurns % 2) {
        if (!m_turnedPool) {
            auto attributes = m_pool->pixelBufferAttributes();
            std::swap(attributes.width, attributes.height);
            m_turnedPool = PixelBufferPool::create({}, attributes);
            if (!m_turnedPool)
                return nullptr; // the pool printed why
        }
        pool = m_turnedPool.get();
    }
    auto buffer = pool->createPixelBuffer(size_t(bufferCount)).buffer;
    if (!buffer)
        return nullptr;
    followPhone(quarterTurns);
    auto moment = momentOf(index);
    int width = buffer->width(), height = buffer->height();
    // A fresh buffer has no pending work, so the lock never waits.
    buffer->lockBaseAddress();
    SceneCanvas canvas { m_framing, { 0, 0, width, height }, buffer->baseAddress(), buffer->bytesPerRow() };
    bool zoomed = moment.zoom > 1.0005;
    if (zoomed) {
        // Only the middle that the zoom keeps is drawn, then scaled up into the buffer.
        canvas.window = DigitalZoom::window(width, height, moment.zoom);
        m_zoomed.resize(size_t(canvas.window.width) * size_t(canvas.window.height));
        canvas.pixels = reinterpret_cast<uint8_t*>(m_zoomed.data());
        canvas.bytesPerRow = size_t(canvas.window.width) * 4;
    }
    m_list.clear();
    m_scene->fill(m_list, moment.seconds);
    m_list.place(canvas);
    m_grain.prepare(width, height);
    m_grain.beginFrame();
    for (int y = canvas.window.y; y < canvas.window.y + canvas.window.height; ++y) {
        m_list.drawRow(canvas, y);
        m_scene->light().applyRow(canvas, y, moment.light);
        if (!zoomed) {
            if (mirrored)
                flipRow(canvas.row(y), canvas.window.width);
            m_grain.applyRow(reinterpret_cast<uint8_t*>(canvas.row(y)), y);
        }
    }
    if (zoomed) {
        m_zoom.scale(canvas.pixels, canvas.bytesPerRow, moment.zoom, buffer->baseAddress(), buffer->bytesPerRow(), width, height);
        for (int y = 0; y < height; ++y) {
            auto* row = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
            if (mirrored)
                flipRow(reinterpret_cast<uint32_t*>(row), width);
            m_grain.applyRow(row, y);
        }
    }
    buffer->unlockBaseAddress();
    return buffer;
}

}
