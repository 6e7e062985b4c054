// The URL helpers and the server settings.

#include "io/HttpAddresses.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/testsupport/TextConversions.h"

using testsupport::FromLatin1;
using testsupport::Utf8;

TEST(HttpUrl, UrlEncodeKeepsOnlyLettersAndDigits)
{
    // The one character U+00E4 is two UTF-8 bytes, C3 A4, and each gets its own escape; the space
    // and the hyphen are escaped as well.
    EXPECT_EQ(Utf8(UrlEncode(YString(u"a b-\u00e4"))), "a%20b%2D%C3%A4");
    EXPECT_EQ(Utf8(UrlEncode(YString("abc"))), "abc");
    EXPECT_EQ(Utf8(UrlEncode(YString("AZaz09"))), "AZaz09");
    EXPECT_EQ(Utf8(UrlEncode(YString("._~@/"))), "%2E%5F%7E%40%2F");
    EXPECT_EQ(Utf8(UrlEncode(YString())), "");
}

TEST(HttpUrl, SplitUrlCases)
{
    // The port is read up to the first character that is no digit, so "12ab" gives 12, and "h:"
    // gives none and falls back to 443. An http scheme does not change that default. Ports wrap to
    // 16 bits: 70000 - 65536 = 4464.
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        int16_t port;
    } cases[] = {
        {"https://h:8080/p/q", "h", "/p/q", 8080},
        {"h", "h", "/", 443},
        {"h:0/x", "h", "/x", 443},
        {"http://example.org/a?b=c", "example.org", "/a?b=c", 443},
        {"h:", "h", "/", 443},
        {"h:12ab/x", "h", "/x", 12},
        {"h:-1/x", "h", "/x", -1},
        {"h:65536", "h", "/", 443},   // wraps to 0 in 16 bits
        {"h:70000", "h", "/", 4464},  // 70000 mod 65536
        {"", "", "/", 443},
        {"://", "", "/", 443},
    };
    for (const Case& c : cases) {
        YString host, path;
        // No row expects 0, so a port left unset would show up.
        int16_t port = 0;
        SplitUrl(FromLatin1(c.url), host, path, port);
        EXPECT_EQ(Utf8(host), c.host) << c.url;
        EXPECT_EQ(Utf8(path), c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

TEST(HttpSettings, ServersFromTheEnvironment)
{
    unsetenv("QUARRIO_DOWNLOAD_SERVER");
    EXPECT_FALSE(GetDownloadServer().IsEmpty());
    EXPECT_TRUE(GetDownloadServerUrl().StartsWith(YString("https://")));
    // The earlier calls saw the default, so this passes only if the variable is read again on each
    // call.
    setenv("QUARRIO_DOWNLOAD_SERVER", "127.0.0.1:8443", 1);
    EXPECT_EQ(Utf8(GetDownloadServerUrl()), "https://127.0.0.1:8443");
    // The scheme and the trailing slash go, the port stays.
    setenv("QUARRIO_DOWNLOAD_SERVER", "http://mirror.example:81/", 1);
    EXPECT_EQ(Utf8(GetDownloadServer()), "mirror.example:81");
    EXPECT_EQ(Utf8(GetDownloadServerUrl()), "https://mirror.example:81");
    unsetenv("QUARRIO_DOWNLOAD_SERVER");
    setenv("QUARRIO_WEB_SERVER", "web.example", 1);
    EXPECT_EQ(Utf8(GetBrandWebSiteUrl()), "https://web.example");
    unsetenv("QUARRIO_WEB_SERVER");
    // Both variables are unset by now, so this compares the built-in defaults.
    EXPECT_NE(GetWebServer(), GetDownloadServer());
}
