#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// An absolute address, as the platform's URL: always valid once made. fromString() refuses what
// the platform refuses: empty text, text without a scheme, spaces, control characters and other
// characters that must be escaped, a malformed scheme, a bad percent escape, a bad port. Parts are
// kept as written (percent-encoded); path() and the path helpers decode. A value type; thread-safe.
class URL {
public:
    static std::optional<URL> fromString(std::string_view text);
    // A "file://" address for a local path (made absolute against the working folder); a folder
    // gets a trailing slash.
    static URL fileURL(const std::filesystem::path& path, bool isDirectory = false);

    const std::string& absoluteString() const { return m_text; }
    const std::string& scheme() const { return m_scheme; }
    // Nothing when there is no authority or its host is empty ("file:///tmp").
    std::optional<std::string> host() const;
    std::optional<int> port() const { return m_port; }
    // "//" follows the scheme; the host may still be empty.
    bool hasAuthority() const { return m_hasAuthority; }
    // The user part before "@" in the authority, as written.
    const std::optional<std::string>& user() const { return m_userInfo; }
    // The decoded path, without a trailing slash (except the root "/").
    std::string path() const;
    const std::string& percentEncodedPath() const { return m_path; }
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }
    bool isFileURL() const;

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    URL appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    URL appendingPathExtension(std::string_view extension) const;
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;

    friend bool operator==(const URL& a, const URL& b) { return a.m_text == b.m_text; }

private:
    URL() = default;
    // Rebuilds m_text from the parts after a path change.
    URL withPath(std::string encodedPath) const;

    std::string m_text;
    std::string m_scheme;
    bool m_hasAuthority { false };
    std::optional<std::string> m_userInfo;
    std::string m_host;
    std::optional<int> m_port;
    std::string m_path; // percent-encoded
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

}
