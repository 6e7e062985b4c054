#include "platform/Entry.h"
#include "platform/Library.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(EntryTest, ExecutablePathIsThisProgram)
{
    std::string path = GetExecutablePathBytes();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
}

TEST(EntryTest, ArgumentsKeepOrderAndBytes)
{
    char a0[] = "/usr/bin/prog", a1[] = "a b", a2[] = "\xff\xfe", a3[] = "";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    EXPECT_EQ(GetArgumentBytes(4, argv), (std::vector<std::string>{"/usr/bin/prog", "a b", "\xff\xfe", ""}));
    EXPECT_EQ(GetArgumentBytes(9, argv).size(), 4u);  // ends at the null entry
    EXPECT_TRUE(GetArgumentBytes(1, nullptr).empty());
}

TEST(EntryTest, HttpLibraryStartsAndStopsRepeatedly)
{
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(StartHttpLibrary());
        StopHttpLibrary();
    }
}
