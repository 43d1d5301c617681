#pragma once

#include <filesystem>

namespace kit {

// The desktop user's own folders, where a copy shared out of the phone's library goes: the
// folder `xdg-user-dir VIDEOS` (or PICTURES) names when that program is there and the user has
// one set, else $HOME/Videos (or $HOME/Pictures).
// Thread contract: stateless; waits for xdg-user-dir, which only reads a file.
class UserFolders {
public:
    static std::filesystem::path videos();
    static std::filesystem::path pictures();

private:
    static std::filesystem::path named(const char* xdgName, const char* fallback);
};

}
