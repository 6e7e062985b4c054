#include "platform/MemoryMap.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int64_t Page = 4096;

// A file of four pages, mapped, then cut to one page behind the mapping's back.
class ShrunkMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = testsupport::PatternBytes(4 * Page, 11);
        path = folder.Write("mapped.bin", bytes);
        ASSERT_EQ(platform::OpenFileForMapping(path, fd), 0);
        ASSERT_EQ(platform::MapFileReadOnly(fd, 4 * Page, view), 0);
        ASSERT_EQ(::ftruncate(fd, 0), -1) << "read-only descriptor";
        ASSERT_EQ(::truncate(path.c_str(), Page), 0);
    }
    void TearDown() override
    {
        platform::UnmapFile(view, 4 * Page);
        platform::CloseMappedFile(fd);
    }
    const char* At(int64_t offset) const { return static_cast<const char*>(view) + offset; }

    testsupport::TempFolder folder;
    std::string bytes;
    std::string path;
    int fd = -1;
    const void* view = nullptr;
};

// Copies within the remaining page succeed with the file's bytes; a copy that reaches a lost
// page reports the fault, however it straddles the end, and the thread can take the next one.
TEST_F(ShrunkMappingTest, CopyReportsLostPagesAndKeepsWorking)
{
    struct Case {
        int64_t offset;
        int64_t count;
        bool copied;
    } cases[] = {
        {0, Page, true},       {Page - 1, 1, true},  {10, 0, true},          {Page, 1, false},
        {Page - 8, 16, false}, {0, 4 * Page, false}, {3 * Page, 100, false}, {100, 200, true},
    };
    std::string target(static_cast<size_t>(4 * Page), '\0');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        EXPECT_EQ(platform::CopyFromMapping(target.data(), At(c.offset), static_cast<size_t>(c.count)), c.copied);
        if (c.copied) {
            EXPECT_EQ(target.substr(0, static_cast<size_t>(c.count)),
                      bytes.substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.count)));
        }
    }
}

// A fault outside a guarded copy is not swallowed: the process still dies of it.
TEST_F(ShrunkMappingTest, FaultOutsideAGuardedCopyStillEndsTheProcess)
{
    std::string target(16, '\0');
    ASSERT_FALSE(platform::CopyFromMapping(target.data(), At(2 * Page), 16));  // the handler is in place
    EXPECT_DEATH(
        {
            volatile const char* lost = At(2 * Page);
            target[0] = *lost;
        },
        "");
}

}  // namespace
