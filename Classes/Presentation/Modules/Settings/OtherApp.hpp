#pragma once

#include <string>

// One of the publisher's other applications, as the strip shows it: the name under its icon, the
// icon's image asset, and the address of its store page. A value.
struct OtherApp {
    std::string name;
    std::string imageName;
    std::string link;

    friend bool operator==(const OtherApp&, const OtherApp&) = default;
};
