/*
 * Runs ParseUriList over a table of lists, each with the paths it should give. The table covers
 * decoding, hosts, skipped lines and malformed escapes. A second test takes data of exactly the
 * size limit and then one byte more.
 */
#include "platform/UriList.h"

#include <gtest/gtest.h>

using Paths = std::vector<std::string>;

TEST(UriListTest, LocalFileUrisGiveTheirDecodedPaths)
{
    const struct {
        const char* data;
        Paths paths;
    } cases[] = {
        {"file:///tmp/a%20b/%C3%A9.txt\r\nfile:///tmp/x%25y\r\n", {"/tmp/a b/\xC3\xA9.txt", "/tmp/x%y"}},
        {"file://localhost/a\nFILE://LocalHost/b\nfile:/c", {"/a", "/b", "/c"}},
        {"# comment\r\n\r\nhttp://example.org/x\r\nfile:///kept\r\n", {"/kept"}},
        {"file://otherhost/x\nfile:relative\nfile://localhost\nfile:///z", {"/z"}},
        {"file:///%ff%FE", {"/\xFF\xFE"}},
        {"file:///a%00b\nfile:///c", {"/c"}},           // a zero byte cannot be in a path
        {"file:///a\nfile:///b%4\nfile:///c", {"/a"}},  // a malformed escape ends the list
        {"file:///a\nfile:///b%zz", {"/a"}},
        {"file:///a%", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // The old entry shows that the list is replaced, not added to.
        Paths paths{"stale"};
        EXPECT_TRUE(platform::ParseUriList(c.data, paths)) << c.data;
        EXPECT_EQ(paths, c.paths) << c.data;
    }
}

TEST(UriListTest, DataAboveOneMebibyteIsRefused)
{
    std::string data = "file:///a\r\n";
    // The filler is one long comment line, so the full-size data still gives only /a.
    data.resize(platform::MaxUriListBytes, '#');
    Paths paths;
    EXPECT_TRUE(platform::ParseUriList(data, paths));
    EXPECT_EQ(paths, Paths{"/a"});
    data += '#';
    EXPECT_FALSE(platform::ParseUriList(data, paths));
    EXPECT_TRUE(paths.empty());
}
