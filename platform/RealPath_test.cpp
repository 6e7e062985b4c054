#include "platform/RealPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "testsupport/TestData.h"

namespace {

// The folder's own real path (the temporary folder itself may sit behind a link).
std::string Real(const std::string& path)
{
    char* r = ::realpath(path.c_str(), nullptr);
    std::string s = r ? r : "";
    std::free(r);
    return s;
}

TEST(RealPathTest, ResolvesLinksAndTakesTheMissingRestAsWritten)
{
    testsupport::TempFolder dir;
    const std::string root = Real(dir.Path());
    dir.Write("data/file", "x");
    dir.Write("outside/secret", "y");
    ASSERT_EQ(::symlink((root + "/outside").c_str(), (root + "/data/out").c_str()), 0);
    ASSERT_EQ(::symlink("../outside/new", (root + "/data/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop2", (root + "/data/loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (root + "/data/loop2").c_str()), 0);

    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {root + "/data/file", root + "/data/file"},
        {root + "//data/./file/", root + "/data/file"},
        {root + "/data/out/secret", root + "/outside/secret"},
        {root + "/data/missing/a/b", root + "/data/missing/a/b"},
        {root + "/data/missing/../../outside", root + "/outside"},
        // A ".." after a missing name leads back to existing names, whose links still count.
        {root + "/data/missing/../out/x", root + "/outside/x"},
        // A dangling link is followed to where a new file would be made.
        {root + "/data/dangling", root + "/outside/new"},
        {root + "/data/file/below", root + "/data/file/below"},
        {"/..", "/"},
    };
    for (const Case& c : cases) {
        std::string resolved;
        EXPECT_EQ(platform::ResolvePathThroughLinks(c.path, resolved), 0) << c.path;
        EXPECT_EQ(resolved, c.expected) << c.path;
    }

    std::string resolved = "old";
    EXPECT_EQ(platform::ResolvePathThroughLinks(root + "/data/loop1/x", resolved), ELOOP);
    EXPECT_EQ(resolved, "");
    EXPECT_EQ(platform::ResolvePathThroughLinks("", resolved), ENOENT);
}

}  // namespace
