#pragma once

#include <memory>

namespace kit {
class ViewController;
}

// The controller an alert is presented on: the key window's root, followed through what it
// presents, then into its navigation stack's top. Nothing when there is no key window, no root
// controller, or an empty navigation controller at the end of the chain.
// Main thread only: it walks the application's windows and controllers.
std::shared_ptr<kit::ViewController> topPresenter();
