#pragma once

#include <any>
#include <map>
#include <string>

namespace kit {

using UserInfo = std::map<std::string, std::any>;

// What a NotificationCenter delivers: a name, the object that posted it (identity only, never
// dereferenced by the center) and extra values by key.
struct Notification {
    std::string name;
    const void* object { nullptr };
    UserInfo userInfo;

    // The value under `key` if present and of type T.
    template<typename T>
    const T* userInfoValue(const std::string& key) const
    {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

}
