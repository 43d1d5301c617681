#pragma once

#include <functional>
#include <memory>

namespace kit {
class ViewController;
}

// What every router does from its own screen: close it, and find the screen on top.
class Routable {
public:
    virtual ~Routable() = default;
    virtual void close(bool animated, std::function<void()> completion = {}) = 0;
    virtual std::shared_ptr<kit::ViewController> topViewController() const = 0;
};
