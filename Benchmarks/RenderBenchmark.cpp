// Drawing the capture screen as the desktop window does, once per displayed frame: a 390 × 844
// point screen at scale 3 with two camera previews holding 1080 × 1920 BGRA frames (the full-screen
// one and the 103 × 206 point PiP window, both aspect fill), a dozen buttons with images and three
// labels, laid out as the capture screen's storyboard lays them out. The goal is at most 8 ms a frame, so that the window keeps 60 fps beside a recording.
// The filming cases run whole seconds of the 60 fps window while the cameras deliver 30 fps: drawn
// every frame, as the window once did, or only when something shown changed, as it does now.

#include "Classes/Capture/PreviewView.hpp"
#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Render/DrawingRecord.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int frameWidth = 1080;
constexpr int frameHeight = 1920;
constexpr size_t framesPerCamera = 4;

// Camera frames cycle through a few buffers, as a camera delivers them, so none stays in the cache.
std::vector<std::shared_ptr<kit::PixelBuffer>> makeFrames(uint8_t seed)
{
    std::vector<std::shared_ptr<kit::PixelBuffer>> frames;
    for (size_t i = 0; i < framesPerCamera; ++i) {
        auto frame = kit::PixelBuffer::create(kit::PixelFormat::bgra, frameWidth, frameHeight);
        for (size_t byte = 0; byte < frame->dataSize(); ++byte)
            frame->baseAddress()[byte] = uint8_t(byte * 7 + i * 13 + seed);
        frames.push_back(frame);
    }
    return frames;
}

// A button image as the asset catalog holds them at scale 3: a white ring on transparency.
std::shared_ptr<const kit::Image> ringImage(int pixels)
{
    auto bitmap = kit::Bitmap::create(pixels, pixels);
    double centre = pixels / 2.0;
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            if (distance > centre * 0.7 && distance < centre * 0.95)
                bitmap->setPixel(x, y, { 255, 255, 255, 255 });
        }
    }
    return kit::Image::create(std::move(bitmap), 3);
}

// The capture screen's layout: the back camera full screen, the PiP window top left, the buttons
// along the top and the bottom (the record button larger), the three labels (two turned on the
// sides, as in landscape).
struct CaptureScreen {
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<PreviewView> back = std::make_shared<PreviewView>(kit::Screen::main().bounds());
    std::shared_ptr<PreviewView> pip = std::make_shared<PreviewView>(kit::Rect::make(0, 0, 103, 206));
    std::vector<std::shared_ptr<kit::Label>> timeLabels;

    CaptureScreen()
    {
        window->setBackgroundColor(kit::Color::black());
        for (auto& preview : { back, pip })
            preview->videoPreviewLayer().setVideoGravity(kit::LayerVideoGravity::resizeAspectFill);
        window->addSubview(back);
        auto pipWindow = std::make_shared<kit::View>(kit::Rect::make(16, 60, 103, 206));
        pipWindow->layer().setCornerRadius(12);
        pipWindow->layer().setBorderWidth(2);
        pipWindow->layer().setBorderColor(kit::Color::white());
        pipWindow->setClipsToBounds(true);
        pipWindow->addSubview(pip);
        window->addSubview(pipWindow);
        addButtons();
        addLabels();
        window->setHidden(false);
        window->layoutIfNeeded();
    }

    void addButtons()
    {
        auto small = ringImage(120), large = ringImage(192);
        const kit::Rect frames[] = {
            kit::Rect::make(16, 8, 40, 40), kit::Rect::make(222, 8, 40, 40), kit::Rect::make(270, 8, 40, 40),
            kit::Rect::make(334, 8, 40, 40), kit::Rect::make(334, 60, 40, 40), kit::Rect::make(334, 108, 40, 40),
            kit::Rect::make(16, 746, 40, 40), kit::Rect::make(96, 746, 40, 40), kit::Rect::make(163, 734, 64, 64),
            kit::Rect::make(254, 746, 40, 40), kit::Rect::make(318, 746, 40, 40), kit::Rect::make(16, 690, 40, 40),
        };
        for (auto& frame : frames) {
            auto button = std::make_shared<kit::Button>(kit::Button::Type::custom, frame);
            button->setImage(frame.width() > 40 ? large : small);
            window->addSubview(button);
        }
    }

    void addLabels()
    {
        struct Placed {
            const char* text;
            kit::Rect frame;
            double turn;
        };
        const Placed labels[] = {
            { "00:00:12", kit::Rect::make(160, 690, 70, 24), 0 },
            { "00:00:12", kit::Rect::make(-12, 410, 70, 24), std::numbers::pi / 2 },
            { "00:00:12", kit::Rect::make(332, 410, 70, 24), -std::numbers::pi / 2 },
        };
        for (auto& placed : labels) {
            auto label = std::make_shared<kit::Label>(placed.frame);
            label->setText(placed.text);
            label->setTextColor(kit::Color::white());
            label->setFont(kit::Font::system(17, kit::Font::Weight::semibold));
            label->setTextAlignment(kit::TextAlignment::center);
            label->setTransform(kit::AffineTransform::rotation(placed.turn));
            window->addSubview(label);
            timeLabels.push_back(label);
        }
    }
};

// What the window host does each displayed frame: the newest frames in, the screen drawn into the
// bitmap it keeps.
void drawFrames(benchmark::State& state, CaptureScreen& screen)
{
    auto backFrames = makeFrames(1), frontFrames = makeFrames(2);
    auto target = kit::Bitmap::create(1170, 2532);
    kit::WindowRenderer renderer;
    size_t i = 0;
    for (auto _ : state) {
        screen.back->videoPreviewLayer().enqueueFrame(backFrames[i % framesPerCamera]);
        screen.pip->videoPreviewLayer().enqueueFrame(frontFrames[(i + 1) % framesPerCamera]);
        if (!renderer.render(*screen.window, *target))
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_DrawCaptureScreen(benchmark::State& state)
{
    CaptureScreen screen;
    drawFrames(state, screen);
}
BENCHMARK(BM_DrawCaptureScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two previews alone: the camera-frame path's share of the frame.
void BM_DrawCaptureScreenPreviewsOnly(benchmark::State& state)
{
    CaptureScreen screen;
    for (auto& view : screen.window->subviews())
        view->setHidden(view != screen.back && view != screen.pip->superview());
    drawFrames(state, screen);
}
BENCHMARK(BM_DrawCaptureScreenPreviewsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One iteration is one second of the window while filming: 60 window frames; the cameras hand both
// previews a frame every second window frame and the recording's time labels change once a
// second, as the screen's timer sets them. Reports the draws and the drawing thread's CPU
// milliseconds per second of filming.
void filmSeconds(benchmark::State& state, bool onlyChangedFrames)
{
    constexpr int windowFramesPerSecond = 60;
    constexpr int windowFramesPerCameraFrame = 2;
    CaptureScreen screen;
    auto backFrames = makeFrames(1), frontFrames = makeFrames(2);
    auto target = kit::Bitmap::create(1170, 2532);
    kit::WindowRenderer renderer;
    kit::DrawingRecord record;
    size_t cameraFrame = 0;
    int64_t seconds = 0, draws = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        double cpuStart = threadCPUSeconds();
        std::string time = "00:00:" + std::to_string(10 + seconds % 50);
        for (auto& label : screen.timeLabels)
            label->setText(time);
        for (int frame = 0; frame < windowFramesPerSecond; ++frame) {
            if (frame % windowFramesPerCameraFrame == 0) {
                screen.back->videoPreviewLayer().enqueueFrame(backFrames[cameraFrame % framesPerCamera]);
                screen.pip->videoPreviewLayer().enqueueFrame(frontFrames[(cameraFrame + 1) % framesPerCamera]);
                ++cameraFrame;
            }
            screen.window->layoutIfNeeded();
            if (onlyChangedFrames && !kit::WindowRenderer::needsDisplay(*screen.window, record))
                continue;
            if (!renderer.render(*screen.window, *target, &record))
                state.SkipWithError("render failed");
            ++draws;
        }
        benchmark::ClobberMemory();
        cpuSeconds += threadCPUSeconds() - cpuStart;
        ++seconds;
    }
    state.counters["draws_per_s"] = double(draws) / double(seconds);
    state.counters["cpu_ms_per_s"] = cpuSeconds * 1000 / double(seconds);
}

void BM_FilmingDrawEveryFrame(benchmark::State& state)
{
    filmSeconds(state, false);
}
BENCHMARK(BM_FilmingDrawEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FilmingDrawChangedFrames(benchmark::State& state)
{
    filmSeconds(state, true);
}
BENCHMARK(BM_FilmingDrawChangedFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}

BENCHMARK_MAIN();
