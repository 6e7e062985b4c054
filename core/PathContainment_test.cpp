/*
 * Builds a small folder tree with symbolic links on disk and asks IsInsideFolder about paths that
 * reach in and out of it. The answers depend on the real links, so the tree is complete before the
 * case table runs. A last check outside the table covers a text that cannot become bytes.
 */
#include "core/PathContainment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/PathCodec.h"
#include "core/testsupport/TextConversions.h"
#include "testsupport/TestData.h"

using testsupport::FromSystemPath;

namespace {

TEST(PathContainmentTest, FollowsLinksOutOfTheFolder)
{
    testsupport::TempFolder dir;
    const std::string data = dir.Path() + "/data";
    dir.Write("data/CVPKG/x/y", "1");
    dir.Write("outside/z", "2");
    ASSERT_EQ(::symlink((dir.Path() + "/outside").c_str(), (data + "/escape").c_str()), 0);
    // A relative target counts from the folder holding the link, so alias leads to data/CVPKG and
    // stays inside.
    ASSERT_EQ(::symlink("CVPKG", (data + "/alias").c_str()), 0);
    // The target does not exist, yet creating a file through this link would put it in outside, so
    // the answer must still be false.
    ASSERT_EQ(::symlink((dir.Path() + "/outside/new").c_str(), (data + "/planted").c_str()), 0);
    // The folder itself reached through a link.
    ASSERT_EQ(::symlink(data.c_str(), (dir.Path() + "/datalink").c_str()), 0);

    struct Case {
        std::string folder;
        std::string path;
        bool inside;
    } cases[] = {
        {data, data + "/CVPKG/x/y", true},
        {data, data + "/CVPKG/not/made/yet", true},
        {data, data + "/alias/x", true},
        {dir.Path() + "/datalink", data + "/CVPKG/x", true},
        {data, dir.Path() + "/datalink/CVPKG", true},
        {data, data, false},
        {data, data + "/.", false},
        {data, data + "/CVPKG/..", false},
        {data, data + "/../outside/z", false},
        {data, data + "/a/../../outside", false},
        {data, data + "/escape/z", false},
        {data, data + "/planted", false},
        {data, dir.Path() + "/data2/x", false},
        {data, "", false},
        {"", data + "/x", false},
        {"/", data, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideFolder(FromSystemPath(c.folder), FromSystemPath(c.path)), c.inside)
            << c.folder << " | " << c.path;

    // A text with no byte form names nothing inside.
    YString bad = FromSystemPath(data + "/x");
    // A high surrogate with no partner after it has no byte form.
    bad.AppendChar(u'\xD800');
    EXPECT_FALSE(IsInsideFolder(FromSystemPath(data), bad));
}

}  // namespace
