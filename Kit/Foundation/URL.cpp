/*
 * Parses address text into its parts and rebuilds the text after path edits. fromString() first
 * screens the whole text for forbidden characters and bad escapes, then peels parts off from the
 * right: the scheme at the first colon, the fragment at the first '#', the query at the first '?',
 * then an authority if "//" follows, leaving the path. Each part is stored still encoded, next to
 * the full text, and accessors decode on read. The path helpers edit the encoded path and go
 * through withPath(), which joins the parts and parses them again, so each URL they return has
 * passed the same checks.
 */
#include "Kit/Foundation/URL.hpp"

#include "Kit/Foundation/PercentEncoding.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace kit {

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Characters that never appear unescaped in an address.
bool isForbidden(char ch)
{
    // The cast makes bytes of 0x80 and above compare as large rather than negative, so every
    // non-ASCII byte is forbidden along with controls, space and DEL.
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F)
        return true;
    return std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos;
}

bool hasValidEscapes(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // A '%' needs two hex digits after it: in "a%4" the check at i = 1 sees i + 2 = 3, which
        // is not below the size 3, and fails.
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

bool isValidScheme(std::string_view scheme)
{
    // A scheme must start with a letter, so "1http:x" is refused, and so is ":x", whose scheme is
    // empty.
    if (scheme.empty() || !isAlpha(scheme[0]))
        return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; });
}

std::optional<int> parsePort(std::string_view text, bool& valid)
{
    // valid stays true for an empty port, so "host:" parses and gives no port.
    valid = true;
    if (text.empty())
        return std::nullopt;
    // At most five digits keeps stoi within int range; 65536 to 99999 pass this test and are
    // refused below.
    if (text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)) {
        valid = false;
        return std::nullopt;
    }
    int port = std::stoi(std::string(text));
    if (port > 65535)
        valid = false;
    return port;
}

}

std::optional<URL> URL::fromString(std::string_view text)
{
    if (text.empty() || std::any_of(text.begin(), text.end(), isForbidden) || !hasValidEscapes(text))
        return std::nullopt;

    // The scheme ends at the first colon anywhere in the text, so "a/b:c" is refused because '/'
    // is not a scheme character.
    auto colon = text.find(':');
    if (colon == std::string_view::npos || !isValidScheme(text.substr(0, colon)))
        return std::nullopt;

    URL url;
    url.m_text = std::string(text);
    url.m_scheme = std::string(text.substr(0, colon));
    auto rest = text.substr(colon + 1);

    // The fragment is split off before the query, so a '?' after '#' belongs to the fragment:
    // "x:a#b?c" gives fragment "b?c" and no query.
    auto fragmentStart = rest.find('#');
    if (fragmentStart != std::string_view::npos) {
        auto fragment = rest.substr(fragmentStart + 1);
        if (fragment.find_first_of("#[]") != std::string_view::npos)
            return std::nullopt;
        url.m_fragment = std::string(fragment);
        rest = rest.substr(0, fragmentStart);
    }
    auto queryStart = rest.find('?');
    if (queryStart != std::string_view::npos) {
        auto query = rest.substr(queryStart + 1);
        if (query.find_first_of("[]") != std::string_view::npos)
            return std::nullopt;
        url.m_query = std::string(query);
        rest = rest.substr(0, queryStart);
    }

    if (rest.starts_with("//")) {
        url.m_hasAuthority = true;
        auto authorityEnd = rest.find('/', 2);
        auto authority = rest.substr(2, authorityEnd == std::string_view::npos ? std::string_view::npos : authorityEnd - 2);
        rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

        // The last '@' ends the user part: "a@b@host" gives user "a@b" and host "host".
        auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            url.m_userInfo = std::string(authority.substr(0, at));
            authority = authority.substr(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        // A bracketed host keeps its brackets and may hold colons; only a ':' right after ']' may
        // start the port, so "[::1]x" is refused.
        if (authority.starts_with('[')) {
            auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            host = authority.substr(0, close + 1);
            auto after = authority.substr(close + 1);
            if (!after.empty() && after[0] != ':')
                return std::nullopt;
            if (!after.empty())
                port = after.substr(1);
        } else if (auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (!host.starts_with('[') && host.find_first_of("[]:@") != std::string_view::npos)
            return std::nullopt;
        bool portValid = true;
        url.m_port = parsePort(port, portValid);
        if (!portValid)
            return std::nullopt;
        url.m_host = std::string(host);
    }
    // Brackets are allowed only in the host, so one anywhere in the path fails the parse.
    if (rest.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    url.m_path = std::string(rest);
    return url;
}

URL URL::fileURL(const std::filesystem::path& path, bool isDirectory)
{
    // The non-throwing overload reports failure in error; the path is then anchored at the root
    // instead of the working folder.
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = std::filesystem::path("/") / path;
    // lexically_normal removes "." and ".." segments without touching the disk, before the path is
    // encoded.
    auto encoded = percentEncode(absolute.lexically_normal().string(), URLPart::path);
    if (isDirectory && !encoded.ends_with('/'))
        encoded.push_back('/');
    return *fromString("file://" + encoded);
}

std::optional<std::string> URL::host() const
{
    if (!m_hasAuthority || m_host.empty())
        return std::nullopt;
    if (m_host.starts_with('[')) // an IPv6 literal, given without its brackets as the platform does
        return m_host.substr(1, m_host.size() - 2);
    // Falls back to the host as written if it cannot be decoded.
    return percentDecode(m_host).value_or(m_host);
}

std::string URL::path() const
{
    auto decoded = percentDecode(m_path).value_or(m_path);
    // One trailing slash is dropped except from the root: "/a/b/" gives "/a/b", "/" stays "/".
    if (decoded.size() > 1 && decoded.ends_with('/'))
        decoded.pop_back();
    return decoded;
}

bool URL::isFileURL() const
{
    // The comparison lowers each scheme character, so "FILE:" and "File:" count as file addresses.
    return m_scheme.size() == 4 && std::equal(m_scheme.begin(), m_scheme.end(), "file", [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string URL::lastPathComponent() const
{
    auto decoded = path();
    // Root and empty paths come back as they are; "/a/b.txt" gives "b.txt", the text after the
    // last slash.
    if (decoded == "/" || decoded.empty())
        return decoded;
    auto slash = decoded.rfind('/');
    return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

std::string URL::pathExtension() const
{
    auto last = lastPathComponent();
    auto dot = last.rfind('.');
    // No extension when there is no dot, the dot leads (".profile") or ends the name ("a.");
    // "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
        return {};
    return last.substr(dot + 1);
}

URL URL::withPath(std::string encodedPath) const
{
    std::string text = m_scheme + ":";
    if (m_hasAuthority) {
        text += "//";
        if (m_userInfo)
            text += *m_userInfo + "@";
        text += m_host;
        if (m_port)
            text += ":" + std::to_string(*m_port);
        // With an authority the path must start with '/', or it would run straight on from the
        // host or port.
        if (!encodedPath.empty() && encodedPath[0] != '/')
            encodedPath.insert(encodedPath.begin(), '/');
    }
    text += encodedPath;
    if (m_query)
        text += "?" + *m_query;
    if (m_fragment)
        text += "#" + *m_fragment;
    // The parts came from a valid address and the new path is encoded, so this parses.
    return *fromString(text);
}

URL URL::appendingPathComponent(std::string_view component, bool isDirectory) const
{
    std::string encoded = m_path;
    // Exactly one slash joins the parts, since leading slashes of the component are dropped: "/a"
    // plus "/b" gives "/a/b", not "/a//b".
    if (!encoded.ends_with('/'))
        encoded.push_back('/');
    while (component.starts_with('/'))
        component.remove_prefix(1);
    encoded += percentEncode(component, URLPart::path);
    if (isDirectory && !encoded.ends_with('/'))
        encoded.push_back('/');
    return withPath(std::move(encoded));
}

URL URL::appendingPathExtension(std::string_view extension) const
{
    // An empty extension, or a path with no named last component, leaves the address unchanged.
    if (extension.empty() || lastPathComponent().empty() || lastPathComponent() == "/")
        return *this;
    std::string encoded = m_path;
    // A folder's trailing slash moves past the extension: "/a/dir/" plus "x" gives "/a/dir.x/".
    bool directory = encoded.size() > 1 && encoded.ends_with('/');
    if (directory)
        encoded.pop_back();
    encoded += "." + percentEncode(extension, URLPart::path);
    if (directory)
        encoded.push_back('/');
    return withPath(std::move(encoded));
}

URL URL::deletingLastPathComponent() const
{
    std::string encoded = m_path;
    // "/a/b/" becomes "/a/"; a path with no slash at all, as in "mailto:x", becomes empty.
    if (encoded.size() > 1 && encoded.ends_with('/'))
        encoded.pop_back();
    auto slash = encoded.rfind('/');
    if (slash == std::string::npos)
        return withPath("");
    return withPath(encoded.substr(0, slash + 1));
}

// The extension is found in the decoded path, but the cut is made in the encoded one: each decoded
// byte comes from one unit of the encoded path (a character or a "%XX" escape), so the dot is the
// unit that many units before the end. An escaped dot ("%2E") is a dot like any other.
URL URL::deletingPathExtension() const
{
    auto extension = pathExtension();
    if (extension.empty())
        return *this;
    std::vector<size_t> units;
    // A unit starts at a '%' with two characters after it, else at a single character; "a%2Eb" has
    // units at 0, 1 and 4.
    for (size_t i = 0; i < m_path.size(); i += m_path[i] == '%' && i + 2 < m_path.size() ? 3 : 1)
        units.push_back(i);
    // A trailing slash, written or escaped, is not part of the last component; it is kept.
    size_t end = m_path.size();
    auto decodedPath = percentDecode(m_path).value_or(m_path);
    // The last unit is then the slash; end marks its start so the slash is appended back after the
    // cut.
    if (decodedPath.size() > 1 && decodedPath.ends_with('/')) {
        end = units.back();
        units.pop_back();
    }
    // The extension's units plus one for the dot must exist.
    if (units.size() < extension.size() + 1)
        return *this;
    // For "/a.txt" the units are 0 to 5 and the extension has 3 bytes, so the dot is units[6 - 3 -
    // 1] = 2 and the result is "/a".
    size_t dot = units[units.size() - extension.size() - 1];
    std::string encoded = m_path.substr(0, dot) + m_path.substr(end);
    return withPath(std::move(encoded));
}

}
