/*
 * Builds the test application's screen: a blue root holding a status label, a red draggable and
 * pinchable view, and Record, Ask and Link buttons. Each button action, the camera request's
 * answer, the link's open result and orientation changes all write to the one status label. The
 * closures hold the label weakly, so they never keep it alive, and gesture callbacks log their
 * state names into the shared m_gestures list. Launch begins orientation notifications and sets
 * m_launched, and the destructor ends them only in that case, so the two calls stay paired.
 * afterLaunch runs last, once the window is key and visible.
 */
#include "Tests/Shell/TestApplicationDelegate.hpp"

#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Controllers/ViewController.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/PanGestureRecognizer.hpp"
#include "Kit/UI/Input/PinchGestureRecognizer.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Window.hpp"

namespace kit::testing {

namespace {

const char* stateName(GestureRecognizer::State state)
{
    // Any state other than the four handled here is logged as "other".
    switch (state) {
    case GestureRecognizer::State::began:
        return "began";
    case GestureRecognizer::State::changed:
        return "changed";
    case GestureRecognizer::State::ended:
        return "ended";
    case GestureRecognizer::State::cancelled:
        return "cancelled";
    default:
        return "other";
    }
}

std::shared_ptr<View> makePip(std::shared_ptr<std::vector<std::string>> gestures)
{
    auto pip = std::make_shared<View>(TestApplicationDelegate::pipFrame());
    pip->setIdentifier("pipView");
    pip->setBackgroundColor(Color::rgb(1, 0, 0));
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addAction([gestures](GestureRecognizer& sender) {
        gestures->push_back(std::string("pan ") + stateName(sender.state()));
        auto& recognizer = static_cast<PanGestureRecognizer&>(sender);
        auto view = recognizer.view();
        // The movement is read in the superview's coordinates and then reset to zero, so each
        // callback applies only the change since the last one: callbacks reporting 5 and then 3
        // points move the view 8 points in total.
        auto moved = recognizer.translation(view->superview().get());
        view->setCenter({ view->center().x + moved.x, view->center().y + moved.y });
        recognizer.setTranslation({}, view->superview().get());
    });
    pip->addGestureRecognizer(pan);
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    pinch->addAction([gestures](GestureRecognizer& sender) {
        gestures->push_back(std::string("pinch ") + stateName(sender.state()));
        auto& recognizer = static_cast<PinchGestureRecognizer&>(sender);
        auto view = recognizer.view();
        auto bounds = view->bounds();
        // The scale is reset to 1 after each use, so changes compound one step at a time: 1.2
        // followed by 1.1 leaves the view 1.32 times its size.
        view->setBounds(Rect::make(0, 0, bounds.width() * recognizer.scale(), bounds.height() * recognizer.scale()));
        recognizer.setScale(1);
    });
    pip->addGestureRecognizer(pinch);
    return pip;
}

std::shared_ptr<Button> makeButton(const std::string& identifier, const std::string& title, Rect frame)
{
    auto button = std::make_shared<Button>(Button::Type::system, frame);
    button->setIdentifier(identifier);
    button->setTitle(title);
    return button;
}

}

TestApplicationDelegate::~TestApplicationDelegate()
{
    if (m_launched)
        Device::current().endGeneratingDeviceOrientationNotifications();
}

bool TestApplicationDelegate::didFinishLaunchingWithOptions(Application&, const LaunchOptions&)
{
    auto controller = std::make_shared<ViewController>();
    auto root = controller->view();
    root->setBackgroundColor(Color::rgb(0, 0, 1));
    auto status = std::make_shared<Label>(Rect::make(20, 60, 350, 30));
    status->setIdentifier("statusLabel");
    root->addSubview(status);
    root->addSubview(makePip(m_gestures));

    auto record = makeButton("recordButton", "Record", Rect::make(20, 700, 120, 44));
    // The counter lives on the heap and is shared by every copy of the closure, so successive taps
    // show "Tapped 1", then "Tapped 2".
    auto taps = std::make_shared<int>(0);
    std::weak_ptr<Label> weakStatus = status;
    record->addAction([taps, weakStatus](Control&) {
        if (auto label = weakStatus.lock())
            label->setText("Tapped " + std::to_string(++*taps));
    }, ControlEvent::touchUpInside);
    root->addSubview(record);

    auto ask = makeButton("askButton", "Ask", Rect::make(200, 700, 120, 44));
    ask->addAction([weakStatus](Control&) {
        Phone::shared().privacyStore()->requestAccess(PrivacyService::camera, [weakStatus](bool granted) {
            // The access answer is passed to the main queue before the label is changed.
            DispatchQueue::main()->async([weakStatus, granted] {
                if (auto label = weakStatus.lock())
                    label->setText(granted ? "camera allowed" : "camera denied");
            });
        });
    }, ControlEvent::touchUpInside);
    root->addSubview(ask);

    // An address with a query a shell would take apart at the '&'.
    auto link = makeButton("linkButton", "Link", Rect::make(20, 640, 120, 44));
    link->addAction([weakStatus](Control&) {
        // The completion reports whether the address was opened; the label says which.
        Application::shared().openURL(*URL::fromString("https://example.com/privacy?a=1&b=2"), {}, [weakStatus](bool opened) {
            if (auto label = weakStatus.lock())
                label->setText(opened ? "link opened" : "link refused");
        });
    }, ControlEvent::touchUpInside);
    root->addSubview(link);

    Device::current().beginGeneratingDeviceOrientationNotifications();
    NotificationCenter::defaultCenter().addObserver(Device::orientationDidChangeNotification, nullptr, [weakStatus](const Notification&) {
        // The orientation is shown as its integer value.
        if (auto label = weakStatus.lock())
            label->setText("turned " + std::to_string(int(Device::current().orientation())));
    });

    m_window->setRootViewController(controller);
    m_window->makeKeyAndVisible();
    // The flag is set only after orientation notifications have begun, so the destructor ends them
    // only when they were started.
    m_launched = true;
    if (afterLaunch)
        afterLaunch();
    return true;
}

}
