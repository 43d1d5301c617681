#pragma once

#include <string_view>

namespace kit {

// The rule every resource name (image, colour, storyboard) obeys before it becomes part of a path:
// a plain file name inside its resource folder. Names come from our own resource files, but a
// name must never reach outside the folder ("../x", "a/b", "/etc/x", "..").
// Thread contract: stateless.
class AssetName {
public:
    static bool isSafe(std::string_view name)
    {
        if (name.empty() || name == "." || name == ".." || name.front() == '.')
            return false;
        for (char c : name) {
            if (c == '/' || c == '\\' || c == '\0')
                return false;
        }
        return true;
    }
};

}
