#pragma once

namespace kit {
class ViewController;
}

// The house style of the navigation bar of the controller's navigation controller: no shadow, white
// bar and tint, title text in "65 82 91", an opaque white appearance at rest and at the scroll edge;
// every navigation bar's tint becomes "65 82 91". Does nothing outside a navigation controller.
void styleNavigationBar(kit::ViewController& controller);
