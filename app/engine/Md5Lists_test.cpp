/*
 * Checks the list cache on real files in a temporary environment, with the log captured. The tests
 * go from one copy, through refused paths and the take-over of one folder, to the complete run
 * with its marker. Each test arranges source files, calls the function and then looks at the files
 * in the cache, at the log or at the exception.
 */
#include "app/engine/Md5Lists.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "core/YException.h"
#include "testsupport/TestData.h"

namespace {

class Md5ListsTest : public testing::Test {
protected:
    // Spells out the cache layout by hand instead of calling Md5ListPath, so a change of the
    // layout makes these tests fail.
    std::string Cached(bool package, const std::string& relative)
    {
        return env.machineData + (package ? "/MD5/Packages/" : "/MD5/Addons/") + relative;
    }
    bool Exists(const std::string& path)
    {
        // symlink_status does not follow links, so a dangling link left in the cache would still
        // count as present. With the error argument a failed lookup gives false instead of
        // throwing.
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    }

    CatalogTestEnvironment env;
    LogCapture log;
};

TEST_F(Md5ListsTest, CacheCopiesTheListAndMakesItsFolders)
{
    const std::string source = env.temp / "downloads";
    env.temp.Write("downloads/CVPKG/x/x_1.0.pkgm.md5", "x_1.0.pkgm\n5\n1048576\nABC\n");
    CacheMd5List(true, Y(source), Y("CVPKG/x/x_1.0.pkgm.md5"));
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(true, "CVPKG/x/x_1.0.pkgm.md5")), "x_1.0.pkgm\n5\n1048576\nABC\n");

    // A second copy replaces the cached one.
    env.temp.Write("downloads/CVPKG/x/x_1.0.pkgm.md5", "new");
    CacheMd5List(false, Y(source), Y("CVPKG/x/x_1.0.pkgm.md5"));
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(false, "CVPKG/x/x_1.0.pkgm.md5")), "new");

    // The path is well formed but no such file was written; just the exception type is checked,
    // not the message.
    EXPECT_THROW(CacheMd5List(true, Y(source), Y("CVPKG/missing.md5")), YException);
}

TEST_F(Md5ListsTest, CacheRefusesPathsThatLeaveEitherFolder)
{
    const std::string source = env.temp / "downloads";
    env.temp.Write("downloads/a/list.md5", "list");
    env.temp.Write("secret.md5", "secret");
    // The link leads from inside the source folder back to its parent, so "out/secret.md5" looks
    // contained by its text and is found to leave the folder only when links are resolved.
    std::filesystem::create_directory_symlink(env.temp.Path(), source + "/out");
    // "a/../../secret.md5" enters a, returns to downloads and then climbs above it, so looking at
    // the first part of a path is not enough.
    for (const char* relative : {"", ".", "..", "../secret.md5", "a/../../secret.md5", " .. /x.md5", "/etc/x.md5",
                                 "\\x.md5", "C:x.md5", "out/secret.md5"}) {
        SCOPED_TRACE(relative);
        try {
            CacheMd5List(true, Y(source), Y(relative));
            // Records the failure without leaving the loop, so the remaining paths are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const YException& error) {
            // Comparing the full message pins the same wording for every refused path, whichever
            // check refuses it.
            EXPECT_EQ(U(error.message), std::string("Invalid path of an MD5 list: ") + relative);
        }
    }
    // This is where "../secret.md5" would land if it were joined to the Packages folder unchecked.
    EXPECT_FALSE(Exists(env.machineData + "/MD5/secret.md5"));
    EXPECT_FALSE(Exists(Cached(true, "out/secret.md5")));
}

TEST_F(Md5ListsTest, TakeOverKeepsCachedListsAndGoesOnAfterAFailure)
{
    const std::string old = env.temp / "old";
    env.temp.Write("old/a/x.md5", "old x");
    env.temp.Write("old/b/c/y.MD5", "old y");
    env.temp.Write("old/b/z.txt", "not a list");
    // The link's target does not exist, so this list cannot be copied and provides the single
    // failure the log is searched for.
    std::filesystem::create_symlink(env.temp / "nowhere", old + "/a/broken.md5");
    // Seeds the cache with a different text under the same relative path, so an overwrite by "old
    // x" would show.
    env.temp.Write("machine-data/MD5/Packages/a/x.md5", "cached x");

    MigrateMd5ListsFrom(true, Y(old));
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(true, "a/x.md5")), "cached x");
    // The extension is matched without regard to case, while the cached name keeps the case of the
    // source.
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(true, "b/c/y.MD5")), "old y");
    EXPECT_FALSE(Exists(Cached(true, "b/z.txt")));
    EXPECT_TRUE(log.Contains("Cannot take over the MD5 list a/broken.md5: "));

    // Missing or empty folders do nothing.
    MigrateMd5ListsFrom(true, Y(env.temp / "none"));
    // There is nothing to compare here: an exception escaping either call would fail the test.
    MigrateMd5ListsFrom(true, YString());
}

TEST_F(Md5ListsTest, TakeOverRunsOncePerMachine)
{
    const std::string downloads = env.temp / "downloads";
    env.temp.Write("user-data/CVPKG/p/p_1.pkgm.md5", "package list");
    env.temp.Write("downloads/Addons/q.zip.md5", "addon list");

    MigrateMd5Lists(Y(downloads));
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(true, "CVPKG/p/p_1.pkgm.md5")), "package list");
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(false, "Addons/q.zip.md5")), "addon list");
    // The add-on list must not turn up among the packages, which shows that each folder is paired
    // with its own cache.
    EXPECT_FALSE(Exists(Cached(true, "Addons/q.zip.md5")));
    EXPECT_TRUE(Exists(env.machineData + "/MD5/Migrated"));
    EXPECT_TRUE(log.Contains("MD5 lists cached by the previous version taken over."));

    // With the marker present nothing more is copied.
    env.temp.Write("user-data/CVPKG/p/p_2.pkgm.md5", "later list");
    MigrateMd5Lists(Y(downloads));
    EXPECT_FALSE(Exists(Cached(true, "CVPKG/p/p_2.pkgm.md5")));

    // Without it the take-over repeats and leaves existing lists alone.
    env.temp.Write("user-data/CVPKG/p/p_1.pkgm.md5", "changed");
    // Now p_1 is cached but changed at its source and p_2 is not cached, so one run shows both the
    // skipping and the copying.
    std::filesystem::remove(env.machineData + "/MD5/Migrated");
    MigrateMd5Lists(Y(downloads));
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(true, "CVPKG/p/p_1.pkgm.md5")), "package list");
    EXPECT_EQ(testsupport::ReadFileBytes(Cached(true, "CVPKG/p/p_2.pkgm.md5")), "later list");
}

TEST_F(Md5ListsTest, AFailedTakeOverLeavesNoMarker)
{
    // This list's own failure is caught in the loop; the error that reaches the outer handler
    // comes afterwards, when the folder or the marker is to be created.
    env.temp.Write("user-data/p.md5", "package list");
    // "MD5" is a file, so neither the lists nor the marker can be written below it.
    env.temp.Write("machine-data/MD5", "in the way");
    MigrateMd5Lists(Y(env.temp / "downloads"));
    EXPECT_TRUE(log.Contains("Cannot take over the MD5 lists cached by the previous version: "));
    // The failure messages say "take over", so this text can come only from the success line.
    EXPECT_FALSE(log.Contains("taken over."));
    EXPECT_EQ(testsupport::ReadFileBytes(env.machineData + "/MD5"), "in the way");
}

}  // namespace
