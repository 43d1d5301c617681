/*
 * Builds the settings page as its own window of rows over the privacy store and applies the user's
 * taps to it. open() creates the window, builds it and sends the application to the background.
 * Each row's action calls change(), which sets the permission through the phone's controls, ends
 * the application when access drops, and posts a rebuild so every row shows the store's new state.
 * close() drops the window and brings the application to the foreground if it is still in the
 * background.
 */
#include "Kit/Shell/SystemSettingsPage.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Shell/ApplicationProcess.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/Window.hpp"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

// Heights in points: the bar and each row are 44, sections are 24 apart, and a header is 28, of
// which its label takes 20.
constexpr double barHeight = 44;
constexpr double rowHeight = 44;
constexpr double sectionGap = 24;
constexpr double headerHeight = 28;

const Color pageColor = Color::rgb(0.95, 0.95, 0.97);
const Color switchOnColor = Color::rgb(0.20, 0.78, 0.35);
const Color switchOffColor = Color::rgb(0.89, 0.89, 0.91);
const Color tintColor = Color::rgb(0.0, 0.48, 1.0);

std::shared_ptr<Label> makeLabel(const std::string& text, Rect frame, double size, Color color, Font::Weight weight = Font::Weight::regular)
{
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setTextColor(color);
    label->setFont(Font::system(size, weight));
    return label;
}

// How much of a service the status gives: a lower rank after a change is a withdrawal.
int rank(PrivacyService service, AuthorizationStatus status)
{
    // Limited ranks 1 for any service; otherwise a status ranks 2 when it grants access and 0 when
    // it does not. Photos going from authorized to limited is 2 to 1, a withdrawal; limited to
    // authorized is 1 to 2, which is not.
    if (status == AuthorizationStatus::limited)
        return 1;
    return grantsAccess(service, status) ? 2 : 0;
}

std::string withdrawnName(PrivacyService service)
{
    // Gives the end message its wording, as in "photo library access was withdrawn".
    return service == PrivacyService::photoLibrary ? "photo library" : std::string(privacyServiceName(service));
}

std::string upper(std::string text)
{
    // The cast to unsigned char keeps toupper's argument in its allowed range for every byte;
    // "Notes" becomes "NOTES".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}

SystemSettingsPage::SystemSettingsPage(ApplicationProcess& process)
    : m_process(process)
{
}

SystemSettingsPage::~SystemSettingsPage() = default;

bool SystemSettingsPage::opens(const URL& url)
{
    // Only the scheme is compared, with its colon, so whatever follows it does not change the
    // answer.
    return url.scheme() + ":" == Application::openSettingsURLString;
}

void SystemSettingsPage::open()
{
    if (m_window)
        return;
    m_window = std::make_shared<Window>();
    // Shown, never key: the application's window stays its own.
    m_window->setHidden(false);
    build();
    // The application is sent to the background only when it is not there already, so it is never
    // sent twice.
    if (Phone::shared().applicationState() != ApplicationState::background)
        Phone::shared().controls().enterBackground();
}

// An application that a withdrawal ended is launched again as it comes to the foreground.
void SystemSettingsPage::close()
{
    if (!m_window)
        return;
    // Releasing the window closes the page: window() and isOpen() now report it closed.
    m_window = nullptr;
    // The phone's own keys may have brought the application back already.
    if (Phone::shared().applicationState() == ApplicationState::background)
        Phone::shared().controls().enterForeground();
}

void SystemSettingsPage::build()
{
    // Removes the previous rows first, since change() calls build() again after every change.
    while (!m_window->subviews().empty())
        m_window->subviews().back()->removeFromSuperview();
    auto root = std::make_shared<View>(m_window->bounds());
    root->setBackgroundColor(pageColor);
    m_window->addSubview(root);
    double top = Screen::main().safeAreaInsets().top;
    addBar(*root, top);
    // With a top inset T, the header sits at T+68, Camera at T+96, Microphone at T+140 and
    // Notifications at T+184. The Photos header sits at T+252, and None, Limited and Full at
    // T+280, T+324 and T+368.
    double y = top + barHeight + sectionGap;
    y = addHeader(*root, "ALLOW " + upper(Bundle::main().applicationName()) + " TO ACCESS", y);
    addSwitch(*root, PrivacyService::camera, "Camera", "cameraSwitch", y);
    addSwitch(*root, PrivacyService::microphone, "Microphone", "microphoneSwitch", y += rowHeight);
    addSwitch(*root, PrivacyService::notifications, "Notifications", "notificationsSwitch", y += rowHeight);
    y = addHeader(*root, "PHOTOS", y + rowHeight + sectionGap);
    addChoice(*root, AuthorizationStatus::denied, "None", "photosNone", y);
    addChoice(*root, AuthorizationStatus::limited, "Limited Access", "photosLimited", y += rowHeight);
    addChoice(*root, AuthorizationStatus::authorized, "Full Access", "photosAll", y += rowHeight);
}

void SystemSettingsPage::addBar(View& root, double top)
{
    auto bounds = root.bounds();
    auto name = Bundle::main().applicationName();
    auto title = makeLabel(name, Rect::make(100, top, bounds.width() - 200, barHeight), 17, Color::black(), Font::Weight::semibold);
    title->setTextAlignment(TextAlignment::center);
    root.addSubview(title);
    auto back = std::make_shared<Button>(Button::Type::system, Rect::make(8, top, 120, barHeight));
    back->setIdentifier("settingsBackButton");
    back->setTitle("\u2039 " + name);
    back->setTitleColor(tintColor);
    back->setFont(Font::system(17));
    // The action captures the page weakly, so the button does not keep the page alive.
    back->addAction([weak = weak_from_this()](Control&) {
        if (auto self = weak.lock())
            self->close();
    },
        ControlEvent::touchUpInside);
    root.addSubview(back);
}

double SystemSettingsPage::addHeader(View& root, const std::string& text, double y)
{
    root.addSubview(makeLabel(text, Rect::make(20, y, root.bounds().width() - 40, headerHeight - 8), 13, Color::rgb(0.43, 0.43, 0.45)));
    return y + headerHeight;
}

// A row is one control the width of the screen; its words and drawing let touches through to it.
std::shared_ptr<Button> SystemSettingsPage::addRow(View& root, const std::string& title, const std::string& identifier, double y)
{
    double width = root.bounds().width();
    auto row = std::make_shared<Button>(Button::Type::custom, Rect::make(0, y, width, rowHeight));
    row->setIdentifier(identifier);
    row->setBackgroundColor(Color::white());
    row->addSubview(makeLabel(title, Rect::make(20, 0, width - 100, rowHeight), 17, Color::black()));
    auto separator = std::make_shared<View>(Rect::make(20, rowHeight - 0.5, width - 20, 0.5));
    separator->setBackgroundColor(Color::rgb(0.78, 0.78, 0.8));
    row->addSubview(separator);
    root.addSubview(row);
    return row;
}

void SystemSettingsPage::addSwitch(View& root, PrivacyService service, const std::string& title, const std::string& identifier, double y)
{
    auto status = Phone::shared().privacyStore()->authorizationStatus(service);
    // Any status other than authorized draws the switch off, and a tap on it then asks for
    // authorized.
    bool on = status == AuthorizationStatus::authorized;
    auto row = addRow(root, title, identifier, y);
    row->setSelected(on);
    // What the system restricts (a device profile's rule) is not the user's to change.
    row->setEnabled(status != AuthorizationStatus::restricted);
    // A 51 by 31 track sits 16 from the row's right edge, centred vertically at (44 - 31) / 2 =
    // 6.5.
    auto track = std::make_shared<View>(Rect::make(row->bounds().width() - 16 - 51, (rowHeight - 31) / 2, 51, 31));
    track->setBackgroundColor(on ? switchOnColor : switchOffColor);
    track->layer().setCornerRadius(15.5);
    // The track takes no touches, so a tap on it reaches the row's button.
    track->setUserInteractionEnabled(false);
    // The 27-point knob sits 2 from the left when off and at 22 when on, which leaves 2 at the
    // right of the 51-point track.
    auto knob = std::make_shared<View>(Rect::make(on ? 22 : 2, 2, 27, 27));
    knob->setBackgroundColor(Color::white());
    knob->layer().setCornerRadius(13.5);
    track->addSubview(knob);
    row->addSubview(track);
    // `on` is fixed when the row is built; it stays current because every change rebuilds the
    // rows.
    row->addAction([weak = weak_from_this(), service, on](Control&) {
        if (auto self = weak.lock())
            self->change(service, on ? AuthorizationStatus::denied : AuthorizationStatus::authorized);
    },
        ControlEvent::touchUpInside);
}

void SystemSettingsPage::addChoice(View& root, AuthorizationStatus status, const std::string& title, const std::string& identifier, double y)
{
    auto current = Phone::shared().privacyStore()->authorizationStatus(PrivacyService::photoLibrary);
    // A status that is none of the three leaves every choice unchecked.
    bool chosen = current == status;
    auto row = addRow(root, title, identifier, y);
    row->setSelected(chosen);
    row->setEnabled(current != AuthorizationStatus::restricted);
    auto check = makeLabel("\u2713", Rect::make(row->bounds().width() - 40, 0, 24, rowHeight), 17, tintColor, Font::Weight::semibold);
    check->setHidden(!chosen);
    row->addSubview(check);
    row->addAction([weak = weak_from_this(), status](Control&) {
        if (auto self = weak.lock())
            self->change(PrivacyService::photoLibrary, status);
    },
        ControlEvent::touchUpInside);
}

void SystemSettingsPage::change(PrivacyService service, AuthorizationStatus status)
{
    auto before = Phone::shared().privacyStore()->authorizationStatus(service);
    // Nothing happens when the status is already in force, or when the phone's controls refuse the
    // change.
    if (before == status || !Phone::shared().controls().setPermission(service, status))
        return;
    // The platform ends an application whose access is taken away, never one that is given more.
    if (service != PrivacyService::notifications && rank(service, status) < rank(service, before))
        m_process.end(withdrawnName(service) + " access was withdrawn");
    // The row's own action is running: the rows are rebuilt once it has returned.
    RunLoop::main().post([weak = weak_from_this()] {
        // The page may be gone or closed by the time the post runs; then nothing is rebuilt.
        auto self = weak.lock();
        if (self && self->m_window)
            self->build();
    });
}

}
