/*
 * Draws the phone's home screen as a window of its own, built on the first call to window() and
 * kept: a wallpaper colour, the application's icon as a custom button and its name in a label
 * under it. A tap on the icon asks the phone's controls to enter the foreground. isShown() reads
 * the phone's application state and keeps no flag here.
 */
#include "Kit/Shell/HomeScreen.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"
#include "Kit/UI/Views/Window.hpp"

namespace kit {

namespace {

// The first place of the phone's icon grid, below the status bar.
constexpr double gridLeft = 27;
constexpr double gridTop = 70;
constexpr double nameHeight = 16;

std::string infoValue(const char* key, const char* fallback)
{
    auto value = Bundle::main().objectForInfoDictionaryKey(key);
    // Both a missing key and an empty value give the fallback.
    return value && !value->empty() ? *value : std::string(fallback);
}

}

HomeScreen::HomeScreen() = default;

bool HomeScreen::isShown()
{
    return Phone::shared().applicationState() == ApplicationState::background;
}

const std::shared_ptr<Window>& HomeScreen::window()
{
    if (!m_window)
        build();
    // Each call refits the window to the main screen's bounds before layout, so it follows a
    // change in the screen's size.
    Rect screen = Screen::main().bounds();
    if (m_window->frame() != screen)
        m_window->setFrame(screen);
    m_window->layoutIfNeeded();
    return m_window;
}

void HomeScreen::build()
{
    m_window = std::make_shared<Window>(Screen::main().bounds());
    m_window->setIdentifier("homeScreen");
    m_window->setBackgroundColor(Color::rgb(0.11, 0.25, 0.36));
    // The system's screen is always visible; it is never made key, as it is not the application's.
    m_window->setHidden(false);

    auto name = infoValue("CFBundleDisplayName", "Application");
    auto icon = std::make_shared<Button>(Button::Type::custom, Rect::make(gridLeft, gridTop, iconSize, iconSize));
    icon->setIdentifier("homeScreenIcon");
    // Without an image by that name, the icon shows a plain grey square instead.
    if (auto image = ImageAssets::named(infoValue("CFBundleIconName", "AppIcon"), Bundle::main()))
        icon->setImage(image, ControlState::normal);
    else
        icon->setBackgroundColor(Color::rgb(0.2, 0.2, 0.22));
    // The platform's icon shape: a rounded square, about a sixth of its size at the corners.
    icon->layer().setCornerRadius(iconSize * 0.225);
    icon->setClipsToBounds(true);
    icon->addAction([](Control&) { Phone::shared().controls().enterForeground(); }, ControlEvent::touchUpInside);
    m_window->addSubview(icon);

    // Centred under the icon and 20 points wider, 10 on each side: with the icon at x 27 to 87,
    // the label spans 17 to 97. It starts at y 134, 4 points below the icon's bottom at 130.
    auto label = std::make_shared<Label>(Rect::make(gridLeft - 10, gridTop + iconSize + 4, iconSize + 20, nameHeight));
    label->setText(name);
    label->setFont(Font::system(12));
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::center);
    m_window->addSubview(label);
}

}
