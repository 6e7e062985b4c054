#include "core/YException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/YFormatter.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8;

namespace {

// Captures what reaches the log sink while a test runs.
class LogCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines().clear();
        BindLogSink([](const YString& text) { lines().push_back(text.ToUTF8StdString()); });
    }
    void TearDown() override { BindLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
};

// A place that must not let an exception out, following the catch-all convention.
bool ProtectedPlace(void (*body)())
{
    try {
        body();
    } catch (const YException&) {
        // handled: dropped
    } catch (...) {
        ReportSystemException("YEvent::ExecuteImmediately");
    }
    return true;
}

}  // namespace

TEST(YExceptionTest, CopiesAtThrowKeepTitleMessageAndCode)
{
    YString longMessage;
    longMessage.AppendRepeated(u'm', 100);  // a heap block, shared by the copies
    try {
        try {
            throw YException(YString("Title"), longMessage, 513);
        } catch (const YException& e) {
            YException copy(e);
            EXPECT_EQ(copy.message.WideChars(), longMessage.WideChars());
            throw copy;
        }
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.title), "Title");
        EXPECT_EQ(e.message, longMessage);
        EXPECT_EQ(e.code, 513);
        EXPECT_GE(longMessage.GetRefCount(), 2);
    }
    EXPECT_EQ(longMessage.GetRefCount(), 1);  // every copy released its reference once

    try {
        ThrowError("Could not open \"{0}\" ({1}).", YString("a.txt"), 2);
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "Could not open \"a.txt\" (2).");
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(e.title.IsEmpty());
    }
    try {
        ThrowException("Current download has been aborted.", ErrorCodeTransfer);
    } catch (const YException& e) {
        EXPECT_EQ(e.code, 513);
    }
}

TEST_F(LogCapture, ForeignExceptionsAreReportedAndTheCallerGoesOn)
{
    EXPECT_TRUE(ProtectedPlace([] { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(ProtectedPlace([] { throw 42; }));
    EXPECT_TRUE(ProtectedPlace([] { ThrowException("handled"); }));
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0], "SYSTEM EXCEPTION! YEvent::ExecuteImmediately");
    EXPECT_EQ(lines()[1], "SYSTEM EXCEPTION! YEvent::ExecuteImmediately");
    DoNothing("direct");
    EXPECT_EQ(lines().back(), "direct");
}

TEST(GetSystemErrorTextTest, KnownUnknownAndLastError)
{
    EXPECT_EQ(Utf8(GetSystemErrorText(ENOENT)), "No such file or directory");
    EXPECT_EQ(Utf8(GetSystemErrorText(EACCES)), "Permission denied");
    for (int unknown : {-1, 99999, 4095}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(Utf8(GetSystemErrorText(unknown)), "No error description available.");
    }
    // The saved error of the failed call, and asking leaves it as it was.
    errno = EEXIST;
    EXPECT_EQ(Utf8(GetSystemErrorText()), "File exists");
    EXPECT_EQ(errno, EEXIST);
    // Texts never end in blanks or line breaks.
    for (int code = 1; code < 134; ++code) {
        const YString text = GetSystemErrorText(code);
        ASSERT_FALSE(text.IsEmpty());
        EXPECT_GT(text.CharAt(text.Length() - 1), u' ') << code;
        EXPECT_GT(text.CharAt(0), u' ') << code;
    }
}

TEST(YVirtualMemoryTest, CommitsExactlyThePagesCoveringTheSize)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    ASSERT_GT(page, 0);
    EXPECT_EQ(YVirtualMemory::Reserve(0), nullptr);
    EXPECT_EQ(YVirtualMemory::Reserve(-5), nullptr);

    auto* base = static_cast<unsigned char*>(YVirtualMemory::Reserve(16 * page));
    ASSERT_NE(base, nullptr);
    YVirtualMemory::Resize(base, 0, 1);  // one page
    base[0] = 1;
    base[page - 1] = 2;
    YVirtualMemory::Resize(base, 1, 2 * page);
    base[2 * page - 1] = 3;
    // From a size in the second page to one still in it: nothing decommitted.
    YVirtualMemory::Resize(base, page + 904, page + 1);
    EXPECT_EQ(base[2 * page - 1], 3);
    // Both pages given back: committed again they read as zero.
    YVirtualMemory::Resize(base, 2 * page, 0);
    YVirtualMemory::Resize(base, 0, 2 * page);
    EXPECT_EQ(base[0], 0);
    EXPECT_EQ(base[2 * page - 1], 0);
    YVirtualMemory::Free(base);
    YVirtualMemory::Free(nullptr);

    try {
        YVirtualMemory::Resize(nullptr, 0, page);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message).rfind("Error reallocating virtual memory: ", 0), 0u);
        EXPECT_EQ(e.code, 0);
    }
}
