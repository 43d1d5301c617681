#include "Kit/Shell/DesktopWindow.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/Shell/HomeScreen.hpp"
#include "Kit/Shell/PhotoLibraryBrowser.hpp"
#include "Kit/Shell/StopSignals.hpp"
#include "Kit/Shell/SystemPrompts.hpp"
#include "Kit/Shell/SystemSettingsPage.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/DisplayLink.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/StoreReviewController.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace kit {

namespace {

constexpr double framePeriodSeconds = 1.0 / 60;

// Premultiplied "over": the prompt and its dimming laid on the frame.
void composite(Bitmap& frame, const Bitmap& overlay)
{
    int width = std::min(frame.width(), overlay.width());
    int height = std::min(frame.height(), overlay.height());
    for (int y = 0; y < height; ++y) {
        uint8_t* to = frame.row(y);
        const uint8_t* from = overlay.row(y);
        for (int i = 0; i < width * 4; i += 4) {
            int keep = 255 - from[i + 3];
            for (int c = 0; c < 4; ++c)
                to[i + c] = uint8_t(from[i + c] + (to[i + c] * keep + 127) / 255);
        }
    }
}

std::string timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}

DesktopWindow::DesktopWindow(std::shared_ptr<Window> window, std::shared_ptr<SystemPrompts> prompts)
    : m_window(std::move(window))
    , m_prompts(std::move(prompts))
    , m_renderer(std::make_unique<WindowRenderer>())
    , m_library(std::make_unique<PhotoLibraryBrowser>(*m_renderer))
    , m_input({
          [this](Point point) { return m_prompts && m_prompts->click(point, *m_renderer); },
          [this] { return gestureWindow(); },
          [this](Point point) { click(point); },
          [this] { takeScreenshot(); },
          [this] { m_library->isOpen() ? closeLibrary() : openLibrary(); },
      })
{
}

std::unique_ptr<DesktopWindow> DesktopWindow::create(std::shared_ptr<Window> window, std::shared_ptr<SystemPrompts> prompts)
{
    std::unique_ptr<DesktopWindow> desktop(new DesktopWindow(std::move(window), std::move(prompts)));
    if (!desktop->open())
        return nullptr;
    // The store's review prompt is the system's to draw, over the application like its other prompts.
    if (desktop->m_prompts)
        StoreReviewController::setPromptHandler([prompts = std::weak_ptr(desktop->m_prompts)] {
            if (auto shown = prompts.lock())
                shown->presentReview();
        });
    return desktop;
}

bool DesktopWindow::open()
{
    // The host catches SIGINT and SIGTERM itself (StopSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Console::print(std::string("No desktop window: ") + SDL_GetError());
        return false;
    }
    auto& screen = Screen::main();
    auto points = screen.bounds().size;
    // As large as fits nine tenths of the desktop's height, and never more than two pixels a point.
    double zoom = 1;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0)
        zoom = std::min(2.0, 0.9 * mode.h / points.height);
    m_sdlWindow = SDL_CreateWindow(Bundle::main().applicationName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        std::max(1, int(std::lround(points.width * zoom))), std::max(1, int(std::lround(points.height * zoom))), SDL_WINDOW_SHOWN);
    if (m_sdlWindow) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        m_sdlRenderer = SDL_CreateRenderer(m_sdlWindow, -1, 0);
    }
    // The screen is drawn at the window's own pixel size, never finer than the phone's: drawing the
    // phone's 1170 × 2532 pixels for a window a third of that would be mostly thrown away.
    m_drawScale = screen.scale();
    int outputWidth = 0, outputHeight = 0;
    if (m_sdlRenderer && SDL_GetRendererOutputSize(m_sdlRenderer, &outputWidth, &outputHeight) == 0 && outputWidth > 0)
        m_drawScale = std::min(screen.scale(), outputWidth / points.width);
    int width = WindowRenderer::pixels(points.width, m_drawScale);
    int height = WindowRenderer::pixels(points.height, m_drawScale);
    if (m_sdlRenderer)
        m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    m_screen = Bitmap::create(width, height);
    if (!m_texture || !m_screen) {
        Console::print(std::string("No desktop window: ") + (m_texture ? "no memory for the screen" : SDL_GetError()));
        return false;
    }
    return true;
}

DesktopWindow::~DesktopWindow()
{
    // The fingers leave with the window: the gestures they drive are cancelled, not left running.
    cancelTouches();
    if (m_prompts)
        StoreReviewController::setPromptHandler({});
    if (m_urlHandlerInstalled)
        Application::shared().setURLHandler({});
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_sdlRenderer)
        SDL_DestroyRenderer(m_sdlRenderer);
    if (m_sdlWindow)
        SDL_DestroyWindow(m_sdlWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

uint32_t DesktopWindow::windowID() const
{
    return SDL_GetWindowID(m_sdlWindow);
}

int DesktopWindow::run()
{
    using Steady = std::chrono::steady_clock;
    auto period = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(framePeriodSeconds));
    auto next = Steady::now();
    while (frame()) {
        if (auto signal = StopSignals::received())
            return StopSignals::exitStatus(signal);
        next += period;
        auto now = Steady::now();
        // A frame that ran late does not make the next ones hurry to catch up.
        if (next < now)
            next = now;
        RunLoop::main().runFor(std::chrono::duration_cast<Clock::Duration>(next - now));
    }
    return 0;
}

bool DesktopWindow::frame()
{
    m_urlOpener.reap();
    SDL_Event event;
    while (!m_closed && SDL_PollEvent(&event))
        handle(event);
    m_input.frameEnded();
    // A system prompt that came up takes the touches, as an alert over the screen does.
    if (m_input.isTouching() && m_prompts && m_prompts->currentPrompt())
        cancelTouches();
    RunLoop::main().runUntilIdle();
    if (m_closed)
        return false;
    draw();
    // The screen refreshes whether or not this frame had anything new to draw.
    DisplayLink::screenDidShowFrame(Clock::current()->now());
    return true;
}

// Layout first: it may move views, which marks them.
void DesktopWindow::draw()
{
    m_window->layoutIfNeeded();
    std::shared_ptr<View> library;
    if (m_library->isOpen()) {
        m_library->tick();
        library = m_library->view();
        library->layoutIfNeeded();
    }
    std::shared_ptr<View> prompt = m_prompts ? m_prompts->currentPrompt() : nullptr;
    if (prompt)
        prompt->layoutIfNeeded();
    // In the background the phone shows its home screen where the application was.
    const Window& onScreen = HomeScreen::isShown() ? *m_home.window() : *m_window;
    // The phone's settings page, over the application or its home screen.
    std::shared_ptr<Window> settings = m_settingsPage && m_settingsPage->isOpen() ? m_settingsPage->window() : nullptr;
    if (settings)
        settings->layoutIfNeeded();
    bool settingsChanged = settings ? WindowRenderer::needsDisplay(*settings, m_drawScale, m_drawnSettings) : !m_drawnSettings.isEmpty();
    if (!settingsChanged && !needsDrawing(onScreen, library.get(), prompt.get())) {
        if (m_needsPresent)
            present();
        return;
    }
    m_drawnLibrary.reset();
    m_drawnPrompt.reset();
    m_drawnSettings.reset();
    if (!m_renderer->render(onScreen, *m_screen, m_drawScale, &m_drawnWindow))
        return;
    double scale = m_drawScale;
    if (library) {
        if (auto shown = m_renderer->render(*library, scale, &m_drawnLibrary))
            composite(*m_screen, *shown);
    }
    if (settings) {
        if (auto page = m_renderer->render(*settings, scale, &m_drawnSettings))
            composite(*m_screen, *page);
    }
    if (prompt) {
        if (auto overlay = m_renderer->render(*prompt, scale, &m_drawnPrompt))
            composite(*m_screen, *overlay);
    }
    ++m_framesDrawn;
    SDL_UpdateTexture(m_texture, nullptr, m_screen->data(), int(m_screen->bytesPerRow()));
    present();
}

// A layer that shows nothing now and showed nothing last time has not changed either.
bool DesktopWindow::needsDrawing(const Window& onScreen, const View* library, const View* prompt) const
{
    double scale = m_drawScale;
    auto stale = [&](const View* shown, const DrawingRecord& record) {
        return shown ? WindowRenderer::needsDisplay(*shown, scale, record) : !record.isEmpty();
    };
    return WindowRenderer::needsDisplay(onScreen, scale, m_drawnWindow) || stale(library, m_drawnLibrary) || stale(prompt, m_drawnPrompt);
}

void DesktopWindow::present()
{
    m_needsPresent = false;
    SDL_RenderClear(m_sdlRenderer);
    SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_sdlRenderer);
}

Point DesktopWindow::screenPoint(int x, int y) const
{
    int width = 1, height = 1;
    SDL_GetWindowSize(m_sdlWindow, &width, &height);
    auto points = Screen::main().bounds().size;
    return { x * points.width / std::max(width, 1), y * points.height / std::max(height, 1) };
}

Point DesktopWindow::windowPoint(Point screenPoint) const
{
    int width = 1, height = 1;
    SDL_GetWindowSize(m_sdlWindow, &width, &height);
    auto points = Screen::main().bounds().size;
    return { screenPoint.x * width / points.width, screenPoint.y * height / points.height };
}

void DesktopWindow::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        m_closed = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            m_closed = true;
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m_needsPresent = true;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            cancelTouches();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            m_input.press(screenPoint(event.button.x, event.button.y), event.button.timestamp);
        break;
    case SDL_MOUSEMOTION:
        m_input.move(screenPoint(event.motion.x, event.motion.y), event.motion.timestamp);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            m_input.release(screenPoint(event.button.x, event.button.y), event.button.timestamp);
        break;
    case SDL_MOUSEWHEEL: {
        // A trackpad turns the wheel by fractions, and y holds only the whole turns SDL has added
        // up from them: a slow scroll would come as nothing, then a jump. The precise value keeps
        // every fraction.
#if SDL_VERSION_ATLEAST(2, 0, 18)
        double turned = event.wheel.preciseY;
#else
        double turned = event.wheel.y;
#endif
        m_input.wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -turned : turned, event.wheel.timestamp);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        m_input.key(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0);
        break;
    default:
        break;
    }
}

void DesktopWindow::installURLHandler()
{
    m_urlHandlerInstalled = true;
    Application::shared().setURLHandler({
        [this](const URL& url) { return url.scheme() == "photos-redirect" || URLOpener::opensOutside(url) || (m_settingsPage && SystemSettingsPage::opens(url)); },
        [this](const URL& url, const Application::OpenURLOptions&) {
            if (SystemSettingsPage::opens(url))
                return openSettingsPage();
            if (url.scheme() != "photos-redirect")
                return m_urlOpener.open(url);
            openLibrary();
            return true;
        },
    });
}

bool DesktopWindow::openSettingsPage()
{
    if (!m_settingsPage)
        return false;
    cancelTouches();
    m_settingsPage->open();
    return true;
}

void DesktopWindow::openLibrary()
{
    if (m_library->isOpen())
        return;
    cancelTouches();
    m_library->open();
    Phone::shared().controls().enterBackground();
}

void DesktopWindow::closeLibrary()
{
    if (!m_library->isOpen())
        return;
    m_library->close();
    Phone::shared().controls().enterForeground();
}

void DesktopWindow::cancelTouches()
{
    m_input.cancelTouches();
}

// The application's window takes the fingers' gestures unless something the host shows covers it.
std::shared_ptr<Window> DesktopWindow::gestureWindow()
{
    if (m_library->isOpen() || (m_settingsPage && m_settingsPage->isOpen()) || (m_prompts && m_prompts->currentPrompt()))
        return nullptr;
    return HomeScreen::isShown() ? m_home.window() : m_window;
}

// A click goes to what is on top: the library, the settings page, or the window under them.
void DesktopWindow::click(Point point)
{
    if (m_library->isOpen()) {
        m_library->click(point);
        // Its Done closed it: the application comes back.
        if (!m_library->isOpen())
            Phone::shared().controls().enterForeground();
        return;
    }
    tap(point);
}

void DesktopWindow::tap(Point point)
{
    if (m_settingsPage && m_settingsPage->isOpen()) {
        m_settingsPage->window()->layoutIfNeeded();
        UserInput::tapAt(m_settingsPage->window(), point);
        return;
    }
    auto& window = HomeScreen::isShown() ? m_home.window() : m_window;
    window->layoutIfNeeded();
    UserInput::tapAt(window, point);
}

void DesktopWindow::takeScreenshot()
{
    auto path = Sandbox::directory("Screenshots") / ("screenshot-" + timestamp() + "-" + std::to_string(++m_screenshotCount) + ".png");
    m_window->layoutIfNeeded();
    if (!m_renderer->writeScreenshot(*m_window, path))
        return;
    m_lastScreenshot = path;
    Console::print("Screenshot: " + path.string());
}

}
