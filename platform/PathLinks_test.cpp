/*
 * Builds a small tree with real links in a temporary folder and compares the result and component
 * count of FindLinkBelow with a table of relative paths.
 */
#include "platform/PathLinks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TestData.h"

namespace {

TEST(PathLinksTest, FindsTheFirstLinkBelowTheFolderOnly)
{
    testsupport::TempFolder dir;
    const std::string target = dir / "target";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((target + "/a").c_str(), 0700), 0);
    dir.Write("target/a/file", "x");
    ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (target + "/a/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (target + "/dangling").c_str()), 0);
    // The folder itself may be a link: it is the user's own choice.
    ASSERT_EQ(::symlink(target.c_str(), (dir / "target-link").c_str()), 0);

    // ".//a/./link/x" expects 2 because only "a" and "link" count. "dangling/x" expects 1 although
    // the link's target does not exist, since the link itself is looked at.
    struct Case {
        const char* relative;
        int result;
        size_t components;
    } cases[] = {
        {"a/new/x", 0, 0},           {"missing/deeper/x", 0, 0}, {"a/file", 0, 0},
        {"a/file/x", 0, 0},          {"a/link", ELOOP, 2},       {"a/link/x", ELOOP, 2},
        {".//a/./link/x", ELOOP, 2}, {"dangling/x", ELOOP, 1},
    };
    // The same table must hold when the folder is reached through a link, which is not counted.
    for (const std::string& folder : {target, dir / "target-link"}) {
        for (const Case& c : cases) {
            // No case expects 99, so the rows with 0 show that the count is reset.
            size_t components = 99;
            EXPECT_EQ(platform::FindLinkBelow(folder, c.relative, components), c.result) << folder << " " << c.relative;
            EXPECT_EQ(components, c.components) << folder << " " << c.relative;
        }
    }
    size_t components = 99;
    EXPECT_EQ(platform::FindLinkBelow(dir / "no-such-folder", "a/link", components), 0);
}

}  // namespace
