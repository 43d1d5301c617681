/*
 * Tests kit::URL and kit::URLComponents. fromString accepts well-formed text, keeps it verbatim as
 * absoluteString and exposes the scheme, host and decoded path; it rejects malformed text. fileURL
 * builds encoded file URLs that the path helpers take apart. deletingPathExtension works on
 * percent-encoded paths. URLComponents decodes query items on input and encodes them on output, so
 * a round trip gives back the same items.
 */
#include "Kit/Foundation/URL.hpp"
#include "Kit/Foundation/URLComponents.hpp"

#include <gtest/gtest.h>

namespace {

// Expected parts of a good address: the scheme, a host that is nullopt when none is expected, and
// the path after decoding.
struct GoodCase {
    const char* text;
    const char* scheme;
    std::optional<std::string> host;
    const char* path;
};

TEST(URL, ParsesWellFormedAddresses)
{
    const GoodCase cases[] = {
        { "https://example.com", "https", "example.com", "" },
        { "https://example.com/privacy-policy?lang=en#top", "https", "example.com", "/privacy-policy" },
        { "photos-redirect://", "photos-redirect", std::nullopt, "" },
        { "app-settings:BundleID", "app-settings", std::nullopt, "BundleID" },
        { "mailto:support@duvik.app", "mailto", std::nullopt, "support@duvik.app" },
        { "itms-apps://apps.example.com/app/id1234567890?action=write-review", "itms-apps", "apps.example.com", "/app/id1234567890" },
        { "file:///tmp/a%20movie.MOV", "file", std::nullopt, "/tmp/a movie.MOV" },
        { "http://user@[::1]:8080/x/", "http", "::1", "/x" },
        { "HTTP://EXAMPLE.COM:80", "HTTP", "EXAMPLE.COM", "" },
        { "a+b-c.d:rest", "a+b-c.d", std::nullopt, "rest" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = kit::URL::fromString(c.text);
        ASSERT_TRUE(url);
        // absoluteString is the exact input text; nothing is normalised.
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
    }
}

TEST(URL, RefusesMalformedText)
{
    // Each entry must be refused as a whole; none may be partly accepted.
    const char* cases[] = {
        "",                             // empty
        "example.com/path",             // no scheme
        "://example.com",               // empty scheme
        "1http://example.com",          // scheme begins with a digit
        "ht_tp://example.com",          // invalid scheme character
        "ht tp://example.com",          // space in the scheme
        "https://exa mple.com",         // space
        "https://example.com/a b",      // space in the path
        "https://example.com/\n",       // control character
        "https://example.com/\x7f",     // delete
        "https://example.com/caf\xc3\xa9", // unescaped non-ASCII
        "https://example.com/<tag>",    // characters that must be escaped
        "https://example.com/a|b",
        "https://example.com/%zz",      // bad percent escape
        "https://example.com/%2",       // truncated percent escape
        "https://example.com/%",
        "https://example.com:80a/",     // bad port
        "https://example.com:99999/",   // port out of range
        "https://[::1/",                // unclosed IPv6 literal
        "https://example.com/#a#b",     // two fragments
    };
    for (auto* text : cases)
        EXPECT_FALSE(kit::URL::fromString(text)) << "accepted: " << text;
}

TEST(URL, FileURLsAndPathHelpers)
{
    // The space is encoded as %20 in absoluteString, while path returns it decoded.
    auto url = kit::URL::fileURL("/tmp/Duvik movies/E621E1F8.MOV");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.absoluteString(), "file:///tmp/Duvik%20movies/E621E1F8.MOV");
    EXPECT_EQ(url.path(), "/tmp/Duvik movies/E621E1F8.MOV");
    EXPECT_EQ(url.lastPathComponent(), "E621E1F8.MOV");
    EXPECT_EQ(url.pathExtension(), "MOV");
    EXPECT_EQ(url.deletingPathExtension().path(), "/tmp/Duvik movies/E621E1F8");
    EXPECT_EQ(url.deletingLastPathComponent().path(), "/tmp/Duvik movies");
    EXPECT_EQ(url.deletingLastPathComponent().appendingPathComponent("test.png").path(), "/tmp/Duvik movies/test.png");
    EXPECT_EQ(kit::URL::fileURL("/tmp/x").appendingPathExtension("MOV").lastPathComponent(), "x.MOV");
    // In a file URL, ? and # are part of the path rather than a query or fragment.
    EXPECT_EQ(kit::URL::fileURL("/tmp/a?b#c").path(), "/tmp/a?b#c");
    // The true argument marks a directory and adds a trailing slash.
    EXPECT_EQ(kit::URL::fileURL("/tmp", true).absoluteString(), "file:///tmp/");
    // The root path's last component is "/" itself.
    EXPECT_EQ(kit::URL::fileURL("/").lastPathComponent(), "/");
    // A name that starts with a dot and has no other dot has no extension.
    EXPECT_EQ(kit::URL::fileURL("/tmp/.hidden").pathExtension(), "");
    EXPECT_FALSE(kit::URL::fromString("https://example.com")->isFileURL());
    // A relative path is made absolute.
    EXPECT_TRUE(kit::URL::fileURL("relative/file.txt").path().starts_with("/"));
}

TEST(URL, DeletingThePathExtensionCutsTheEncodedPathAtTheDecodedDot)
{
    // The extension is found on the decoded last component and cut from the encoded text.
    // "t:q%2EA" decodes to "q.A", so the cut at %2E leaves "t:q". "b.txt%2F" decodes to "b.txt/",
    // so ".txt" goes and the escaped slash stays. "end." (an empty extension), ".hidden" and
    // "t:%2E" stay unchanged, and the query and fragment are left alone.
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        { "file:///tmp/Duvik%20movies/E621E1F8.MOV", "file:///tmp/Duvik%20movies/E621E1F8" },
        { "t:q%2EA", "t:q" },                                                   // an escaped dot
        { "file:///tmp/photo.v1/clip%2Emov", "file:///tmp/photo.v1/clip" },     // a dot in a folder before it
        { "file:///tmp/photo.v1/clip", "file:///tmp/photo.v1/clip" },           // none in the last component
        { "file:///tmp/archive.tar.gz", "file:///tmp/archive.tar" },
        { "file:///tmp/caf%C3%A9.%C3%A9t%C3%A9", "file:///tmp/caf%C3%A9" },     // escapes of several bytes
        { "file:///tmp/folder.d/", "file:///tmp/folder/" },
        { "file:///tmp/b.txt%2F", "file:///tmp/b%2F" },                         // an escaped trailing slash
        { "file:///tmp/.hidden", "file:///tmp/.hidden" },
        { "file:///tmp/end.", "file:///tmp/end." },
        { "https://example.com/a.b?x=1.2#f.g", "https://example.com/a?x=1.2#f.g" },
        { "t:%2E", "t:%2E" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = kit::URL::fromString(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->deletingPathExtension().absoluteString(), c.expected);
    }
}

TEST(URLComponents, QueryItemsAreDecodedOnInputAndEncodedOnOutput)
{
    // "+" in the query stays "+" rather than becoming a space; "flag" without "=" gives nullopt,
    // while "empty=" gives an empty string.
    auto components = kit::URLComponents::fromString("https://example.com/search?q=a%20b&flag&empty=&plus=1+2#frag");
    ASSERT_TRUE(components);
    EXPECT_EQ(components->scheme, "https");
    EXPECT_EQ(components->host, "example.com");
    EXPECT_EQ(components->path, "/search");
    ASSERT_TRUE(components->queryItems);
    EXPECT_EQ(*components->queryItems, (std::vector<kit::URLQueryItem> { { "q", "a b" }, { "flag", std::nullopt }, { "empty", "" }, { "plus", "1+2" } }));
    EXPECT_EQ(components->fragment, "frag");

    kit::URLComponents built;
    built.scheme = "https";
    built.host = "duvik.app";
    built.path = "/terms of use";
    // Values containing &, =, space and + must be escaped, and the bare item is written without
    // "=".
    built.queryItems = std::vector<kit::URLQueryItem> { { "lang", "en" }, { "q", "a&b=c d+e" }, { "bare", std::nullopt } };
    auto url = built.url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "https://duvik.app/terms%20of%20use?lang=en&q=a%26b%3Dc%20d%2Be&bare");
    // Parsing the built URL again gives back equal query items and the decoded path.
    auto back = kit::URLComponents(*url);
    EXPECT_EQ(back.queryItems, built.queryItems);
    EXPECT_EQ(back.path, "/terms of use");
}

TEST(URLComponents, RefusesPartsThatDoNotMakeAnAddress)
{
    kit::URLComponents noScheme;
    noScheme.path = "/x";
    EXPECT_FALSE(noScheme.url());

    kit::URLComponents relativePathAfterHost;
    relativePathAfterHost.scheme = "https";
    relativePathAfterHost.host = "example.com";
    // When there is a host, the path must be empty or start with "/".
    relativePathAfterHost.path = "x";
    EXPECT_FALSE(relativePathAfterHost.url());

    kit::URLComponents badScheme;
    // A scheme must start with a letter.
    badScheme.scheme = "1x";
    EXPECT_FALSE(badScheme.url());

    // A scheme with an empty authority round-trips unchanged.
    EXPECT_EQ(kit::URLComponents::fromString("photos-redirect://")->url()->absoluteString(), "photos-redirect://");
    EXPECT_FALSE(kit::URLComponents::fromString("no scheme"));
}

}
