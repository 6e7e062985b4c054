/*
 * Checks lock naming, folder choice and mutual exclusion. The naming and folder cases only compare
 * returned strings, while the locking case uses a temporary folder and several lock objects in one
 * process, each acting as a separate holder. Its steps build on each other, so their order
 * matters.
 */
#include "platform/LockFile.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

TEST(LockFileTest, NamesKeepOnlyPortableCharacters)
{
    // Replacement goes byte by byte: the two UTF-8 bytes of the accented letter give two
    // underscores, while dots inside a longer name stay.
    struct Case {
        const char* mutex;
        const char* file;
    } cases[] = {
        {"Quarrio-Instance_1.lock", "Quarrio-Instance_1.lock"},
        {"Global\\Quarrio Setup", "Global_Quarrio_Setup"},
        {"a/b/../c", "a_b_.._c"},
        {"caf\xc3\xa9", "caf__"},
        {"", "_"},
        {".", "_"},
        {"..", "__"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockFileName(c.mutex), c.file) << c.mutex;
}

TEST(LockFileTest, SecondHolderIsRefusedUntilTheFirstReleases)
{
    testsupport::TempFolder temp;
    const std::string folder = temp.Path();

    PlatformLockFile first, second;
    ASSERT_EQ(first.Acquire(folder, "Quarrio Instance"), 0);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(first.Path(), folder + "/Quarrio_Instance");
    // The second object opens the file itself, so flock treats it as another holder even within
    // one process.
    EXPECT_EQ(second.Acquire(folder, "Quarrio Instance"), EWOULDBLOCK);
    EXPECT_FALSE(second.IsHeld());
    // Another name is another mutex.
    PlatformLockFile other;
    EXPECT_EQ(other.Acquire(folder, "Other"), 0);

    first.Release();
    EXPECT_EQ(second.Acquire(folder, "Quarrio Instance"), 0);
    {
        PlatformLockFile scoped;
        EXPECT_EQ(scoped.Acquire(folder, "Scoped"), 0);
    }
    // The destructor released it.
    EXPECT_EQ(first.Acquire(folder, "Scoped"), 0);

    // A planted link is not followed.
    const std::string target = folder + "/target";
    ASSERT_EQ(symlink(target.c_str(), (folder + "/Linked").c_str()), 0);
    PlatformLockFile linked;
    EXPECT_EQ(linked.Acquire(folder, "Linked"), ELOOP);
    // The target never existed, so finding it here would mean the open had created it through the
    // link.
    EXPECT_FALSE(std::filesystem::exists(target));

    // A missing folder gives its errno.
    PlatformLockFile missing;
    EXPECT_EQ(missing.Acquire(folder + "/none", "x"), ENOENT);

    first.Release();
    second.Release();
    other.Release();
}

TEST(LockFileTest, FolderChoice)
{
    EXPECT_EQ(ChooseLockFolder("/run/user/1000", false), "/run/user/1000");
    EXPECT_EQ(ChooseLockFolder("/run/user/0", true), "/run/user/0");
    EXPECT_EQ(ChooseLockFolder(nullptr, true), "/run/corvanta");
    // A relative path counts as unset, so root gets the same folder as for null.
    EXPECT_EQ(ChooseLockFolder("relative", true), "/run/corvanta");
    EXPECT_EQ(ChooseLockFolder(nullptr, false), "/tmp");
    EXPECT_EQ(ChooseLockFolder("", false), "/tmp");
}
