#pragma once

#include "Kit/Foundation/URL.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value; // "a" has none, "a=" an empty one
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

// An address taken apart, as the platform's URL components. The fields hold decoded text; string()
// and url() encode each part. A "+" in a query is a plus, not a space. A value type.
class URLComponents {
public:
    URLComponents() = default;
    explicit URLComponents(const URL& url);
    // Nothing when the text is not a valid address.
    static std::optional<URLComponents> fromString(std::string_view text);

    // Nothing when the parts do not make an address: an invalid or missing scheme, a path that does
    // not begin with "/" after a host, or a path that begins with "//" without one.
    std::optional<std::string> string() const;
    std::optional<URL> url() const;

    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
    std::optional<std::vector<URLQueryItem>> queryItems;
    std::optional<std::string> fragment;
};

}
