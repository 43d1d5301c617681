#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Render/DrawingRecord.hpp"
#include "Kit/Shell/DesktopInput.hpp"
#include "Kit/Shell/HomeScreen.hpp"
#include "Kit/Shell/URLOpener.hpp"

#include <filesystem>
#include <memory>
#include <optional>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace kit {

class Bitmap;
class PhotoLibraryBrowser;
class SystemPrompts;
class SystemSettingsPage;
class View;
class Window;
class WindowRenderer;

// The phone's screen in a desktop window (SDL2), drawn at 60 frames a second with the window's
// view tree laid out before each frame, and the desktop's mouse and keys as the user's hands
// (DesktopInput turns them into taps, pans, pinches and the phone's controls). The window says
// where they land: a system prompt takes every click while it shows; the library and the settings
// page over the application take clicks and no gestures; in the background the phone's home screen
// (HomeScreen) takes the application's place, its icon bringing the application back. The window
// losing the focus, a system prompt coming up or the library opening mid-gesture cancels the
// gesture, as a call taking the screen does. S saves a screenshot in the sandbox's Screenshots
// folder; L, or the application opening "photos-redirect://", shows the photo library over the
// application (PhotoLibraryBrowser), which goes to the background meanwhile, as it does when the
// user switches to another application; the library's Done brings it back.
// The window shows the screen scaled to fit the desktop; points are the screen's. A frame in which
// nothing shown changed (no view marked for display, no preview handed a new camera frame, the
// same prompt and library) is neither drawn nor uploaded: an idle screen costs no drawing, and a
// preview filming at 30 fps is drawn at 30. Every frame period is still reported to the display
// links, drawn or not, as the screen's refresh is.
//
// Thread contract: the main thread, which runs the main run loop between frames.
class DesktopWindow {
public:
    // Null, with one console line, when SDL finds no display or cannot make the window.
    static std::unique_ptr<DesktopWindow> create(std::shared_ptr<Window> window, std::shared_ptr<SystemPrompts> prompts);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Runs frames until the window is closed (0) or a signal stops the host (128 + the signal).
    int run();

    // One frame: the queued desktop events, the main run loop's due work, layout and drawing. False
    // once the window was closed.
    bool frame();
    // The desktop window's coordinates of a point of the screen, for synthetic events.
    Point windowPoint(Point screenPoint) const;
    uint32_t windowID() const;
    // The last frame drawn: the screen at drawScale() pixels a point.
    const Bitmap& screen() const { return *m_screen; }
    // The window's own pixels a point when it opened, at most the phone's (Screen::scale()).
    double drawScale() const { return m_drawScale; }
    // The frames drawn since the window opened (frames with nothing changed are not).
    uint64_t framesDrawn() const { return m_framesDrawn; }
    std::optional<std::filesystem::path> lastScreenshot() const { return m_lastScreenshot; }

    // Installs the application's handler (removed with the window): "photos-redirect://" shows the
    // library; http, https and mailto addresses go to the desktop's own handler (URLOpener).
    void installURLHandler();
    // The phone's settings page, drawn over the application while it is open and taking the
    // clicks; the application's "app-settings:" address opens it.
    void setSettingsPage(std::shared_ptr<SystemSettingsPage> page) { m_settingsPage = std::move(page); }
    void openLibrary();
    void closeLibrary();
    const PhotoLibraryBrowser& library() const { return *m_library; }

private:
    DesktopWindow(std::shared_ptr<Window> window, std::shared_ptr<SystemPrompts> prompts);
    bool open();
    void handle(const SDL_Event& event);
    void cancelTouches();
    std::shared_ptr<Window> gestureWindow();
    void click(Point point);
    void tap(Point point);
    bool openSettingsPage();
    void draw();
    bool needsDrawing(const Window& onScreen, const View* library, const View* prompt) const;
    void present();
    void takeScreenshot();
    Point screenPoint(int x, int y) const;

    std::shared_ptr<Window> m_window;
    std::shared_ptr<SystemPrompts> m_prompts;
    std::unique_ptr<WindowRenderer> m_renderer;
    std::unique_ptr<PhotoLibraryBrowser> m_library;
    std::shared_ptr<SystemSettingsPage> m_settingsPage;
    std::shared_ptr<Bitmap> m_screen;
    double m_drawScale { 1 };
    SDL_Window* m_sdlWindow { nullptr };
    SDL_Renderer* m_sdlRenderer { nullptr };
    SDL_Texture* m_texture { nullptr };
    bool m_closed { false };
    bool m_urlHandlerInstalled { false };
    URLOpener m_urlOpener;
    HomeScreen m_home;
    // What the screen bitmap shows: the window (the application's, or the home screen's in the
    // background), and the library and the prompt laid over it.
    DrawingRecord m_drawnWindow;
    DrawingRecord m_drawnLibrary;
    DrawingRecord m_drawnPrompt;
    DrawingRecord m_drawnSettings;
    uint64_t m_framesDrawn { 0 };
    bool m_needsPresent { false }; // the desktop uncovered or resized the window: show the frame again
    std::optional<std::filesystem::path> m_lastScreenshot;
    int m_screenshotCount { 0 }; // names apart the screenshots of one second
    // Last: its handlers reach the screens above.
    DesktopInput m_input;
};

}
