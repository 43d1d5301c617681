#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Application;
class Window;

// The application's delegate, as the platform's application main drives it: the host makes the
// window from the application's main interface and hands it over (setWindow) before it reports the
// end of launch. Thread-bound to the main thread.
class ApplicationDelegate {
public:
    // What the application was launched with (an address it was opened for, a notification);
    // absent for a plain launch.
    using LaunchOptions = std::optional<std::map<std::string, std::string>>;

    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application& application, const LaunchOptions& launchOptions) = 0;

    virtual const std::shared_ptr<Window>& window() const = 0;
    virtual void setWindow(std::shared_ptr<Window> window) = 0;
};

}
