#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kit {

class ViewController;

// A transition from one scene's controller to another's. The platform's base class performs
// nothing: a subclass says what happens (show, present, embed). The source prepares for it first
// (ViewController::prepare). Thread-bound to the main thread.
class StoryboardSegue {
public:
    StoryboardSegue(std::optional<std::string> identifier, std::shared_ptr<ViewController> source, std::shared_ptr<ViewController> destination);
    virtual ~StoryboardSegue() = default;

    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::shared_ptr<ViewController>& source() const { return m_source; }
    const std::shared_ptr<ViewController>& destination() const { return m_destination; }

    virtual void perform() { }

private:
    std::optional<std::string> m_identifier;
    std::shared_ptr<ViewController> m_source;
    std::shared_ptr<ViewController> m_destination;
};

}
