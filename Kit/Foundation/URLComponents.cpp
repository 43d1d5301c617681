/*
 * Converts between a URL and its decoded parts. The constructor reads each encoded part of a URL
 * and decodes it, splitting the query into name and value items; string() encodes each field for
 * its position and joins them, refusing combinations the address form cannot carry; url() parses
 * that text back through URL::fromString(), so its checks decide the result.
 */
#include "Kit/Foundation/URLComponents.hpp"

#include "Kit/Foundation/PercentEncoding.hpp"

namespace kit {

namespace {

std::string decoded(std::string_view text)
{
    // The text came from a valid URL, whose escapes were checked.
    return percentDecode(text).value_or(std::string(text));
}

std::vector<URLQueryItem> parseQuery(std::string_view query)
{
    std::vector<URLQueryItem> items;
    if (query.empty())
        return items;
    size_t start = 0;
    for (;;) {
        // The query splits at every '&' and each piece at its first '=': "a&b=&c=1=2" gives a with
        // no value, b with an empty value and c with "1=2".
        auto end = query.find('&', start);
        auto piece = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        auto equals = piece.find('=');
        if (equals == std::string_view::npos)
            items.push_back({ decoded(piece), std::nullopt });
        else
            items.push_back({ decoded(piece.substr(0, equals)), decoded(piece.substr(equals + 1)) });
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return items;
}

}

URLComponents::URLComponents(const URL& url)
    : scheme(url.scheme())
    , host(url.host())
    , port(url.port())
    , path(decoded(url.percentEncodedPath()))
{
    if (url.query())
        queryItems = parseQuery(*url.query());
    if (url.fragment())
        fragment = decoded(*url.fragment());
    if (url.hasAuthority() && !host)
        host = std::string(); // "photos-redirect://" keeps its empty authority
    if (url.user())
        user = decoded(*url.user());
}

std::optional<URLComponents> URLComponents::fromString(std::string_view text)
{
    auto url = URL::fromString(text);
    if (!url)
        return std::nullopt;
    return URLComponents(*url);
}

std::optional<std::string> URLComponents::string() const
{
    if (!scheme)
        return std::nullopt;
    std::string text = *scheme + ":";
    bool hasAuthority = host.has_value() || user.has_value() || port.has_value();
    if (hasAuthority) {
        if (!path.empty() && path[0] != '/')
            return std::nullopt;
        text += "//";
        if (user)
            text += percentEncode(*user, URLPart::host) + "@";
        if (host) {
            // A colon marks an IPv6 literal, written in brackets and not encoded; any other host
            // is encoded.
            bool ipv6 = host->find(':') != std::string::npos;
            text += ipv6 ? "[" + *host + "]" : percentEncode(*host, URLPart::host);
        }
        if (port)
            text += ":" + std::to_string(*port);
    } else if (path.starts_with("//")) {
        return std::nullopt;
    }
    text += percentEncode(path, URLPart::path);
    if (queryItems) {
        text += "?";
        for (size_t i = 0; i < queryItems->size(); ++i) {
            auto& item = (*queryItems)[i];
            if (i > 0)
                text += "&";
            text += percentEncode(item.name, URLPart::queryItem);
            if (item.value)
                text += "=" + percentEncode(*item.value, URLPart::queryItem);
        }
    }
    if (fragment)
        text += "#" + percentEncode(*fragment, URLPart::fragment);
    return text;
}

std::optional<URL> URLComponents::url() const
{
    auto text = string();
    if (!text)
        return std::nullopt;
    return URL::fromString(*text);
}

}
