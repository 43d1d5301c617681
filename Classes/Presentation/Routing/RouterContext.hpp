#pragma once

#include <memory>

namespace kit {
class ViewController;
}

// The screen a router works from: its own module's view controller, which it never keeps alive.
struct RouterContext {
    std::weak_ptr<kit::ViewController> sourceViewController;
};
