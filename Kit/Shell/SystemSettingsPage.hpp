#pragma once

#include "Kit/Device/AuthorizationStatus.hpp"
#include "Kit/Device/PrivacyService.hpp"

#include <memory>
#include <string>

namespace kit {

class ApplicationProcess;
class Button;
class URL;
class View;
class Window;

// The phone's Settings page for the application, which the application opens with the settings
// address (Application::openSettingsURLString): drawn by the host over the application, which goes
// to the background meanwhile, as it does when the user switches to the Settings app. It shows the
// application's switches over the privacy store: Camera, Microphone and Notifications on or off,
// and Photos as a choice of None, Limited Access or Full Access; a row is tapped where its title
// is. A change is the user's in the settings app (PhoneControls::setPermission) and takes effect
// as on the platform: a permission granted reaches the application when it comes back; one
// withdrawn (camera, microphone or photos, Full to Limited included; notifications never) ends the
// application at once (ApplicationProcess), which "‹ <name>" then launches again, as tapping its
// icon would. "‹ <name>" brings the application back to the foreground.
//
// The page is a window of its own (never key), so that taps reach its rows as they reach the
// application's views. Identifiers: settingsBackButton, cameraSwitch, microphoneSwitch,
// notificationsSwitch, photosNone, photosLimited, photosAll (a switch's row is selected when on,
// a choice's when chosen).
// Thread-bound to the main thread.
class SystemSettingsPage : public std::enable_shared_from_this<SystemSettingsPage> {
public:
    // The process outlives the page.
    explicit SystemSettingsPage(ApplicationProcess& process);
    ~SystemSettingsPage();
    SystemSettingsPage(const SystemSettingsPage&) = delete;
    SystemSettingsPage& operator=(const SystemSettingsPage&) = delete;

    // The settings address, with whatever follows its scheme.
    static bool opens(const URL& url);

    bool isOpen() const { return m_window != nullptr; }
    // Shows the page; the application goes to the background. Nothing when it is open already.
    void open();
    // Back to the application: to the foreground, or launched anew when a withdrawal ended it.
    void close();
    // What the page shows, over the screen's bounds; null while closed.
    const std::shared_ptr<Window>& window() const { return m_window; }

private:
    void build();
    void addBar(View& root, double top);
    double addHeader(View& root, const std::string& text, double y);
    std::shared_ptr<Button> addRow(View& root, const std::string& title, const std::string& identifier, double y);
    void addSwitch(View& root, PrivacyService service, const std::string& title, const std::string& identifier, double y);
    void addChoice(View& root, AuthorizationStatus status, const std::string& title, const std::string& identifier, double y);
    void change(PrivacyService service, AuthorizationStatus status);

    ApplicationProcess& m_process;
    std::shared_ptr<Window> m_window;
};

}
