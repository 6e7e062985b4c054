/*
 * Checks the file stream against real files in a temporary folder, and the memory stream against
 * byte strings and a plain array. The file tests typically lay contents down with Put, work on
 * them through a YFileStream and compare the outcome with Get. Where the stream must be closed
 * before the check, it lives in an inner block whose end runs its destructor. Expected errors are
 * given as a message and a code; where the message ends in the system's own text, its beginning
 * alone is compared. Several tests carry the position from one step into the next, so their steps
 * cannot be reordered freely.
 */
#include "core/YFileStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFile.h"

namespace {

using coretest::ExpectThrows;
using coretest::ExpectThrowsStartingWith;

class YFileStreamTest : public coretest::TempFolderTest {};

TEST_F(YFileStreamTest, OpenFlagsAndTheirFailures)
{
    // The messages carry the system form of the path, so the expected text is built with Sys while
    // the stream is given P.
    const std::string missing = Sys("missing");
    ExpectThrowsStartingWith([&] { YFileStream s(P("missing"), 1); },
                             "File \"" + missing + "\" could not be opened. Make sure that it exists.\nError: \"", 257);
    ExpectThrowsStartingWith([&] { YFileStream s(P("missing"), 2); },
                             "File \"" + missing + "\" could not be opened. Make sure that it exists.\nError: \"", 257);
    {
        // Flags 6 make the file that flags 1 and 2 have just refused to open, so this block has to
        // come after them.
        YFileStream s(P("missing"), 6);
        EXPECT_TRUE(s.IsOpen());
        EXPECT_EQ(s.GetSize(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(missing));

    // A folder already stands at the path, so no regular file can take its place and the message
    // for creating is expected instead of the one for opening.
    ASSERT_EQ(mkdir(Sys("folder").c_str(), 0755), 0);
    ExpectThrowsStartingWith([&] { YFileStream s(P("folder"), 6); },
                             "File \"" + Sys("folder") +
                                 "\" could not be created. Make sure there is no write-protected file already "
                                 "existing.\nError: \"",
                             257);
    // A new stream has no earlier name to fall back on, so an empty path is an error here, with
    // code 0 instead of 257.
    ExpectThrows([] { YFileStream s(YString(), 1); }, "Empty filename cannot be created. This is an internal error.",
                 0);
    // A name that no file can have (a lone surrogate) fails like a missing file.
    ExpectThrowsStartingWith([] { YFileStream s(YString(u"bad\xD800"), 6); }, "File \"bad\" could not be created.",
                             257);

    // A failed open leaves the stream closed with its new name.
    YFileStream s;
    ExpectThrowsStartingWith([&] { s.Open(P("nothere"), 1); }, "File \"" + Sys("nothere"), 257);
    EXPECT_FALSE(s.IsOpen());
    // The name is taken over even though the open failed. A later Open with an empty path would
    // therefore try this path again.
    EXPECT_EQ(s.GetName(), P("nothere"));
}

TEST_F(YFileStreamTest, ClosedStreamRefusesEveryOperationAndReopensByName)
{
    Put("f", "hello");
    YFileStream s(P("f"), 1);
    s.Close();
    char buffer[4];
    // Wrapping the calls as functions lets one loop hold them all to the same message and code. An
    // operation added to the stream that needs an open file belongs in this list.
    std::function<void()> operations[] = {
        [&] { s.Write("x", 1); }, [&] { s.Read(buffer, 1); }, [&] { s.Seek(0, 0); },
        [&] { s.GetPosition(); }, [&] { s.Flush(); },         [&] { s.IsEnd(); },
        [&] { s.Truncate(); },    [&] { s.GetSize(); },       [&] { s.Sync(); },
    };
    for (const auto& op : operations)
        ExpectThrows(op, "File stream is not initialized.", 258);
    EXPECT_FALSE(s.IsOpen());
    // Closing a second time must do nothing, unlike the operations above, which throw.
    s.Close();
    // Close keeps the name, so the empty path finds "f" again and returns its size, 5. The read
    // that follows starts at position 0, hence "hell".
    EXPECT_EQ(s.Open(YString(), 1), 5);
    EXPECT_EQ(s.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "hell");
}

TEST_F(YFileStreamTest, ReadsWritesSeeksAndEnds)
{
    Put("f", std::string(100, 'a'));
    YFileStream s(P("f"), 2);
    EXPECT_EQ(s.GetSizeAtOpen(), 100);
    s.Seek(90, YStream::FromStart);
    char buffer[100];
    // From position 90 of 100 bytes just 10 are left: a read reaching the end returns the shorter
    // count and does not throw. The next one returns 0.
    EXPECT_EQ(s.Read(buffer, 100), 10);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 100), 0);
    s.Seek(-50, YStream::FromEnd);
    // 50 back from the end of 100 bytes is 50. Writing "bb" moves the position to 52, and one step
    // back gives 51.
    EXPECT_EQ(s.GetPosition(), 50);
    s.Write("bb", 2);
    s.Seek(-1, YStream::FromCurrent);
    EXPECT_EQ(s.GetPosition(), 51);
    ExpectThrowsStartingWith([&] { s.Seek(-1, YStream::FromStart); },
                             "Error performing seek \"" + Sys("f") + "\", error \"", 256);
    // An unknown origin is reported with the same message and code as a seek to before the start.
    ExpectThrowsStartingWith([&] { s.Seek(0, 7); }, "Error performing seek \"" + Sys("f") + "\", error \"", 256);
    s.Seek(0, YStream::FromEnd);
    s.Write("end", 3);
    s.Write("", 0);
    s.Flush();
    s.Close();
    // The two bytes replaced those at 50 and 51 and "end" was appended: 50 + 2 + 48 + 3 = 103
    // bytes. The empty write added nothing.
    EXPECT_EQ(Get("f"), std::string(50, 'a') + "bb" + std::string(48, 'a') + "end");
}

// The file stream's line read must give what the interface's byte-by-byte default gives.
TEST_F(YFileStreamTest, LineReadMatchesTheDefault)
{
    // A reference stream that supplies Read but no line read of its own, so the interface's
    // default does the work. Its counter shows exactly how many bytes that default has consumed.
    class Bytes : public YStream {
    public:
        explicit Bytes(const std::string& b) : b(b) {}
        int64_t Read(void* buffer, int64_t count) override
        {
            // At the end of the contents the minimum becomes 0, which tells the caller that no
            // more bytes follow.
            const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(b.size()) - at);
            std::memcpy(buffer, b.data() + at, static_cast<size_t>(n));
            at += n;
            return n;
        }
        std::string b;
        int64_t at = 0;
    };
    // The contents cover a 13 and 10 pair, a zero byte inside a line, a lone 13, an empty file and
    // lines longer than the middle buffer sizes. The explicit length 5 is needed because a plain
    // literal would end at its zero byte.
    const std::string contents[] = {
        "ab\r\ncd", std::string("x\0y\n\n", 5), "\r", "", std::string(1000, 'l') + "\n" + std::string(600, 'm'),
    };
    for (const std::string& content : contents) {
        // Size 1 has room for nothing but the terminating zero, 256 returns the 1000-byte line in
        // pieces of at most 255 bytes, and 2000 takes it whole.
        for (int64_t size : {int64_t(1), int64_t(2), int64_t(3), int64_t(256), int64_t(2000)}) {
            Put("lines", content);
            YFileStream file(P("lines"), 1);
            Bytes reference(content);
            // With the larger sizes twelve reads go past the end of the contents, so the results
            // of repeated reads at the end are compared as well.
            for (int i = 0; i < 12; ++i) {
                char a[2000], b[2000];
                const int32_t ra = file.ReadLine8(a, size);
                const int32_t rb = reference.YStream::ReadLine8(b, size);
                ASSERT_EQ(ra, rb) << content.size() << "/" << size << "/" << i;
                ASSERT_STREQ(a, b);
                // The file stream reads ahead, so it must set its position back to just after the
                // bytes the line used. Without this check a wrong position would show up only in a
                // later line.
                ASSERT_EQ(file.GetPosition(), reference.at);
            }
        }
    }
}

TEST_F(YFileStreamTest, ReadFailureNamesTheFile)
{
    // Reading this process's memory at address 0 fails with an I/O error.
    YFileStream s(YString("/proc/self/mem"), 1);
    char buffer[16];
    ExpectThrowsStartingWith([&] { s.Read(buffer, sizeof buffer); },
                             "Error reading from file \"/proc/self/mem\", error \"", 256);
    // A failed read reports the error but leaves the stream open.
    EXPECT_TRUE(s.IsOpen());
}

TEST_F(YFileStreamTest, EndTestFollowsTheCurrentSize)
{
    YFileStream s(P("new"), 6);
    s.Write("0123456789", 10);
    s.Seek(0, YStream::FromStart);
    // The file was empty when it was opened, so an end test based on GetSizeAtOpen would already
    // answer true at position 0. The current size of 10 has to be used.
    EXPECT_FALSE(s.IsEnd());
    s.Seek(10, YStream::FromStart);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.GetSize(), 10);
}

TEST_F(YFileStreamTest, TruncateCutsAtThePositionAndReportsFailure)
{
    Put("f", "0123456789");
    {
        YFileStream s(P("f"), 2);
        s.Seek(5, YStream::FromStart);
        s.Truncate();
        EXPECT_EQ(s.GetSize(), 5);
    }
    EXPECT_EQ(Get("f"), "01234");
    YFileStream readOnly(P("f"), 1);
    // Position 2 lies inside the five remaining bytes, so a cut that wrongly succeeded would show
    // in the final comparison.
    readOnly.Seek(2, YStream::FromStart);
    ExpectThrowsStartingWith([&] { readOnly.Truncate(); }, "Error writing to file \"" + Sys("f") + "\", error \"", 256);
    ExpectThrowsStartingWith([&] { readOnly.Write("x", 1); }, "Error writing to file \"" + Sys("f") + "\", error \"",
                             256);
    EXPECT_EQ(Get("f"), "01234");
}

TEST_F(YFileStreamTest, CreatingReplacesAPlantedLinkWithoutFollowingIt)
{
    Put("target", "precious");
    ASSERT_EQ(symlink(Sys("target").c_str(), Sys("link").c_str()), 0);
    {
        YFileStream s(P("link"), 6);
        s.Write("new", 3);
    }
    struct stat st;
    // lstat describes the entry itself. stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(Sys("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Get("link"), "new");
    EXPECT_EQ(Get("target"), "precious");
}

TEST_F(YFileStreamTest, BackslashSeparatesFoldersAsEverywhereElse)
{
    // Package entries name files with '\\'; the stream must reach the same file as YFile does.
    ASSERT_EQ(mkdir(Sys("sub").c_str(), 0700), 0);
    {
        YFileStream s;
        s.Open(PathFromSystem(dir + "\\sub\\f"), 6);
        s.Write("x", 1);
    }
    EXPECT_EQ(Get("sub/f"), "x");
    // YFile must find the file under the same backslash path, while Get above reached it with a
    // forward slash.
    EXPECT_TRUE(YFile::Exists(PathFromSystem(dir + "\\sub\\f")));
}

TEST_F(YFileStreamTest, OpenForAppend)
{
    {
        YFileStream s;
        // No file exists yet, so opening for read and write fails and the file is created.
        s.OpenForAppend(P("a"));
        s.Write("x", 1);
    }
    EXPECT_EQ(Get("a"), "x");
    Put("b", std::string(1000, 'b'));
    {
        YFileStream s;
        s.OpenForAppend(P("b"));
        // The existing file must be opened before creation is tried, because creating would remove
        // its 1000 bytes. The position starts at the old end, so "c" lands after them.
        EXPECT_EQ(s.GetPosition(), 1000);
        s.Write("c", 1);
    }
    EXPECT_EQ(Get("b"), std::string(1000, 'b') + "c");
}

TEST_F(YFileStreamTest, LargeFilesAndNamesThatAreNotUtf8)
{
    // 5 GiB does not fit in 32 bits: cut to 32 bits, the offset would become 1 GiB and the sizes
    // below would not match.
    const int64_t big = 5LL * 1024 * 1024 * 1024;
    {
        YFileStream s(P("big"), 6);
        // Seeking past the end is allowed. The single byte written there extends the file, and
        // file systems with sparse files store the gap without using disk blocks for it.
        s.Seek(big, YStream::FromStart);
        s.Write("z", 1);
        EXPECT_EQ(s.GetSize(), big + 1);
    }
    EXPECT_EQ(YFile::GetFileSize(P("big")), big + 1);
    EXPECT_EQ(YFile::GetFileSize(P("nothing")), -1);

    // The bytes E9 and FF do not form valid UTF-8 here, so the name must survive the way through
    // YString and back byte for byte. The '-' and '.' also end the hexadecimal escapes.
    const std::string raw = "caf\xE9-\xFF.bin";
    {
        YFileStream s(P(raw), 6);
        s.Write("ok", 2);
    }
    EXPECT_EQ(Get(raw), "ok");
}

TEST(YMemoryStream, GrowsByTheRule)
{
    YMemoryStream m;
    std::vector<int64_t> capacities;
    for (int i = 0; i < 5; ++i) {
        m.Write("x", 1);
        capacities.push_back(m.GetCapacity());
    }
    // The first block has exactly the size needed. Later growth goes to a power of two that is
    // large enough: 3 bytes need 4, 5 bytes need 8.
    EXPECT_EQ(capacities, (std::vector<int64_t>{1, 2, 4, 4, 8}));

    YMemoryStream n;
    n.Write("abc", 3);
    EXPECT_EQ(n.GetCapacity(), 3);
    n.Write("de", 2);
    EXPECT_EQ(n.GetCapacity(), 8);

    YMemoryStream o;
    o.Write("0123456789", 10);
    o.Seek(4, YStream::FromStart);
    o.Write("0123456789", 10);
    // Writing 10 bytes at position 4 replaces the last 6 and adds 4, so the length is 14, not 20.
    EXPECT_EQ(o.GetLength(), 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(o.GetData()), 14), "01230123456789");
}

TEST(YMemoryStream, SeeksClampToTheContent)
{
    YMemoryStream m;
    m.WriteZeros(20);
    // The cases run in order on one stream, and those with origin 1 start where the previous case
    // ended: 17 + 2 = 19. From there INT64_MAX would overflow a plain addition, yet the result
    // must be 20.
    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    } cases[] = {
        {-5, 0, 0}, {5, 2, 20}, {25, 0, 20}, {-3, 2, 17}, {2, 1, 19}, {INT64_MAX, 1, 20}, {INT64_MIN, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.Seek(c.offset, c.origin), c.expected) << c.offset << "/" << c.origin;
        EXPECT_EQ(m.GetPosition(), c.expected);
    }
    ExpectThrows([&] { m.Seek(0, 3); }, "Invalid seek origin.", 2);
    // The memory stream does not override Truncate, so the call reaches the interface's default,
    // which throws code 1.
    ExpectThrows([&] { m.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
    EXPECT_FALSE(m.IsEnd());
    m.Seek(0, 2);
    EXPECT_TRUE(m.IsEnd());
}

TEST(YMemoryStream, LineRead)
{
    // Result 0 is a finished line, 1 a full buffer and 2 the end of the stream. With size 3 the
    // text comes in pieces of two bytes, and "ef" still gives 1 although nothing follows it.
    struct Case {
        std::string bytes;
        int64_t size;
        std::vector<std::pair<int32_t, std::string>> lines;
    } cases[] = {
        {"ab\r\ncd", 64, {{0, "ab"}, {0, "cd"}, {2, ""}}},
        {"abcdef", 3, {{1, "ab"}, {1, "cd"}, {1, "ef"}, {2, ""}}},
        {"abc", 64, {{0, "abc"}, {2, ""}}},
        {"\n\n", 64, {{0, ""}, {0, ""}, {2, ""}}},
        {std::string("a\0b\n", 4), 64, {{0, "a"}, {2, ""}}},
    };
    for (const Case& c : cases) {
        YMemoryStream m;
        m.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        m.Seek(0, 0);
        for (const auto& [result, text] : c.lines) {
            char line[64];
            EXPECT_EQ(m.ReadLine8(line, c.size), result) << c.bytes;
            EXPECT_STREQ(line, text.c_str()) << c.bytes;
        }
    }
    YMemoryStream m;
    m.Write("abc", 3);
    m.Seek(0, 0);
    char line[4] = "zzz";
    // Size 0 leaves no room even for a terminating zero, so the buffer must stay untouched. Size 1
    // stores just that zero and consumes nothing.
    EXPECT_EQ(m.ReadLine8(line, 0), 0);
    EXPECT_STREQ(line, "zzz");
    EXPECT_EQ(m.ReadLine8(line, 1), 1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(m.GetPosition(), 0);
    // Three bytes fill a four-byte buffer: reported as full, even though the data ends there.
    EXPECT_EQ(m.ReadLine8(line, 4), 1);
    EXPECT_EQ(m.GetPosition(), 3);
    EXPECT_EQ(m.ReadLine8(line, 4), 2);
}

TEST(YMemoryStream, NegativeSizesAreRefused)
{
    YMemoryStream m;
    char buffer[4];
    ExpectThrows([&] { m.Write("x", -1); }, "Trying to write a block of negative size.", 0);
    ExpectThrows([&] { m.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    ExpectThrows([&] { m.ReadLine8(buffer, -1); }, "Trying to read a string of negative size.", 0);
    // The refused calls have left the stream empty, so an ordinary read returns 0 and does not
    // throw.
    EXPECT_EQ(m.Read(buffer, 4), 0);
}

TEST(YMemoryStream, BorrowedBlocksAreNeverFreedOrResized)
{
    char outside[4] = {'a', 'b', 'c', 'd'};
    {
        YMemoryStream m(outside, 4);
        EXPECT_TRUE(m.IsBorrowed());
        EXPECT_EQ(m.GetLength(), 4);
        char two[2];
        EXPECT_EQ(m.Read(two, 2), 2);
        // The read moved the position to 2, so the write goes straight into the third byte of the
        // outside array.
        m.Write("X", 1);
        EXPECT_EQ(outside[2], 'X');
        // Growing beyond the outside block moves the content into a block of the stream's own.
        m.Seek(0, 2);
        m.Write("ef", 2);
        EXPECT_FALSE(m.IsBorrowed());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetData()), 6), "abXdef");
    }
    // The array has the "X" written while it was borrowed, but not "ef", which went to the
    // stream's own block.
    EXPECT_EQ(std::string(outside, 4), "abXd");

    YMemoryStream owned;
    owned.Write("12345", 5);
    owned.Attach(outside, 4);  // the owned block is freed (ASan reports a leak otherwise)
    EXPECT_EQ(owned.GetLength(), 4);
    EXPECT_EQ(owned.GetPosition(), 0);
    owned.FreeBuffer();
    EXPECT_EQ(owned.GetLength(), 0);
    EXPECT_EQ(owned.GetData(), nullptr);

    YMemoryStream kept;
    kept.SetKeepCapacity(true);
    kept.Write("12345", 5);
    // With the capacity kept, the length drops to 0 but the block of 5 bytes stays, and the next
    // two bytes are written without a new one.
    kept.FreeBuffer();
    EXPECT_EQ(kept.GetLength(), 0);
    EXPECT_EQ(kept.GetCapacity(), 5);
    kept.Write("ab", 2);
    EXPECT_EQ(kept.GetCapacity(), 5);
}

TEST(YMemoryStream, SetSize)
{
    YMemoryStream m;
    m.SetSize(10);
    EXPECT_EQ(m.GetLength(), 10);
    EXPECT_EQ(m.GetCapacity(), 10);
    m.Seek(0, 2);
    // Shrinking pulls the position back from 10 to 4 and keeps the block. Growing to 11 then
    // exceeds the capacity of 10 and gives 16.
    m.SetSize(4);
    EXPECT_EQ(m.GetPosition(), 4);
    EXPECT_EQ(m.GetCapacity(), 10);
    m.SetSize(11);
    EXPECT_EQ(m.GetCapacity(), 16);
}

}  // namespace
