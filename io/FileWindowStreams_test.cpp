// The file-mapping stream, the size window and the hex stream.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YFileMappingStream.h"
#include "io/YHexStream.h"
#include "io/YSizeStream.h"
#include "core/CoreTestHelpers.h"
#include "core/testsupport/TextConversions.h"

using testsupport::FromLatin1;
using testsupport::Utf8;

namespace {

using coretest::Thrown;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mapping-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name, const std::string& content) const
    {
        std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::string path;
};

// --- file mapping -----------------------------------------------------------------------------

TEST(FileMappingStream, ReadsAndSeeksTheMappedFile)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string content(100, '\0');
    for (int i = 0; i < 100; ++i)
        content[i] = static_cast<char>(i);
    const std::string file = folder.File("data.bin", content);

    YFileMappingStream stream;
    EXPECT_FALSE(stream.IsOpen());
    stream.Open(FromLatin1(file));
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(Utf8(stream.GetName()), file);
    EXPECT_EQ(stream.GetSize(), 100);
    ASSERT_NE(stream.GetView(), nullptr);
    EXPECT_EQ(0, std::memcmp(stream.GetView(), content.data(), 100));

    EXPECT_EQ(stream.Seek(95, YStream::FromStart), 95);
    char buffer[10];
    EXPECT_EQ(stream.Read(buffer, 10), 5);
    EXPECT_EQ(buffer[0], 95);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_TRUE(stream.IsEnd());

    struct SeekCase {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    };
    stream.Seek(50, YStream::FromStart);
    const SeekCase cases[] = {{10, YStream::FromCurrent, 60},  {-70, YStream::FromCurrent, 0},
                              {-1, YStream::FromEnd, 99},      {5, YStream::FromEnd, 100},
                              {150, YStream::FromStart, 100},  {INT64_MAX, YStream::FromCurrent, 100},
                              {INT64_MIN, YStream::FromEnd, 0}};
    for (const SeekCase& c : cases)
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset << " " << c.origin;
    YException origin = Thrown([&] { stream.Seek(0, 3); });
    EXPECT_EQ(Utf8(origin.message), "Invalid seek origin.");
    EXPECT_EQ(origin.code, 2);
    YException negative = Thrown([&] { stream.Read(buffer, -1); });
    EXPECT_EQ(Utf8(negative.message), "Trying to read a block of negative size.");
    EXPECT_EQ(negative.code, 0);

    // Read only.
    EXPECT_EQ(Utf8(Thrown([&] { stream.Write("x", 1); }).message), "Service \"write to stream\" is not implemented.");
    EXPECT_EQ(Thrown([&] { stream.WriteZeros(3); }).code, 1);
    EXPECT_EQ(Utf8(Thrown([&] { stream.Flush(); }).message), "Service \"flush stream\" is not implemented.");
    EXPECT_EQ(Thrown([&] { stream.Truncate(); }).code, 1);
    EXPECT_EQ(Thrown([&] { stream.GetSubstream(); }).code, 1);

    // The default line read works through Read.
    const std::string lines = folder.File("lines.txt", "one\r\ntwo");
    stream.Open(FromLatin1(lines));
    YString line;
    ASSERT_TRUE(YStream::ReadLine(stream, line, false));
    EXPECT_EQ(Utf8(line), "one");
    ASSERT_TRUE(YStream::ReadLine(stream, line, false));
    EXPECT_EQ(Utf8(line), "two");
    EXPECT_FALSE(YStream::ReadLine(stream, line, false));

    // A closed stream has no name, no view and reads nothing.
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.GetName().IsEmpty());
    EXPECT_EQ(stream.GetFileHandle(), -1);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_TRUE(stream.IsEnd());
    stream.Close();  // closing twice does nothing
}

TEST(FileMappingStream, OpenFailuresNameTheStep)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string missing = folder.path + "/missing.bin";
    const std::string empty = folder.File("empty.bin", "");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {missing, "Could not open file " + missing + " for mapping. Error: No such file or directory"},
        {empty, "Could not create file mapping for " + empty + ". Error: Invalid argument"},
        // A folder opens and has a size, but cannot be mapped.
        {folder.path, "Could not create file mapping for " + folder.path + ". Error: No such device"},
    };
    for (const Case& c : cases) {
        YFileMappingStream stream;
        YException e = Thrown([&] { stream.Open(FromLatin1(c.path)); });
        EXPECT_EQ(Utf8(e.message), c.message);
        EXPECT_EQ(e.code, 0);
        EXPECT_FALSE(stream.IsOpen());
        // Half opened: nothing can be read, and the destructor closes what was opened.
        char buffer[4];
        EXPECT_EQ(stream.Read(buffer, 4), 0);
    }
    // A path that has no system form fails at the open step.
    YFileMappingStream stream;
    YString bad = FromLatin1(folder.path + "/x");
    bad.AppendChar(u'\xD800');
    YException e = Thrown([&] { stream.Open(bad); });
    EXPECT_EQ(Utf8(e.message).rfind("Could not open file ", 0), 0u);
}

TEST(FileMappingStream, ReopenReplacesTheMapping)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string a = folder.File("a.bin", "aaaa");
    const std::string b = folder.File("b.bin", "bbbbbbbb");
    YFileMappingStream stream;
    stream.Open(FromLatin1(a));
    char buffer[16];
    EXPECT_EQ(stream.Read(buffer, 2), 2);
    stream.Open(FromLatin1(b));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(stream.Read(buffer, 16), 8);
    EXPECT_EQ(std::string(buffer, 8), "bbbbbbbb");
    // A failed reopen leaves a closed, empty stream behind.
    EXPECT_THROW(stream.Open(FromLatin1(folder.path + "/none")), YException);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.Read(buffer, 16), 0);
}

// --- size window -------------------------------------------------------------------------------

TEST(SizeStream, WritesWhatFitsThenFails)
{
    YMemoryStream inner;
    YSizeStream window;
    window.Init(&inner, 4, {});
    YException e = Thrown([&] { window.Write("abcdef", 6); });
    EXPECT_EQ(Utf8(e.message), "The stream cannot be written, because its size is out of range.");
    EXPECT_EQ(e.code, 256);
    EXPECT_EQ(window.GetPosition(), 4);
    EXPECT_TRUE(window.IsEnd());
    ASSERT_EQ(inner.GetLength(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inner.GetData()), 4), "abcd");
    EXPECT_EQ(Thrown([&] { window.Write("g", 1); }).code, 256);
    EXPECT_EQ(inner.GetLength(), 4);
}

TEST(SizeStream, ReadsStopAtTheWindowEnd)
{
    std::string data = "0123456789";
    YMemoryStream inner(data.data(), 10);
    inner.Seek(2, YStream::FromStart);
    YSizeStream window;
    window.Init(&inner, 5, {.seekable = true});
    EXPECT_EQ(window.GetStart(), 2);
    EXPECT_EQ(window.GetSize(), 5);
    EXPECT_EQ(window.GetSubstream(), &inner);
    char buffer[16] = {};
    EXPECT_EQ(window.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(window.Read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "56");
    EXPECT_EQ(window.Read(buffer, 16), 0);
    EXPECT_TRUE(window.IsEnd());
    EXPECT_EQ(inner.GetPosition(), 7);

    // A window longer than what the inner stream holds ends with it.
    YMemoryStream shortInner(data.data(), 3);
    YSizeStream longWindow;
    longWindow.Init(&shortInner, 100, {});
    EXPECT_EQ(longWindow.Read(buffer, 16), 3);
    EXPECT_EQ(longWindow.Read(buffer, 16), 0);
    EXPECT_EQ(longWindow.GetPosition(), 3);
}

TEST(SizeStream, SeekableWindowMapsOntoTheInnerStream)
{
    std::vector<char> data(2000, 'x');
    YMemoryStream inner(data.data(), 2000);
    inner.Seek(1000, YStream::FromStart);
    YSizeStream window;
    window.Init(&inner, 50, {.seekable = true});
    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    const Case cases[] = {{-10, YStream::FromEnd, 40},     {10, YStream::FromEnd, 50},
                          {5, YStream::FromStart, 5},      {7, YStream::FromCurrent, 12},
                          {-100, YStream::FromCurrent, 0}, {INT64_MAX, YStream::FromStart, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(window.Seek(c.offset, c.origin), 1000 + c.position) << c.offset;
        EXPECT_EQ(window.GetPosition(), c.position);
        EXPECT_EQ(inner.GetPosition(), 1000 + c.position);
    }
    EXPECT_EQ(Thrown([&] { window.Seek(0, 7); }).code, 2);
}

TEST(SizeStream, ForwardOnlyWindowAcceptsOnlyItsPosition)
{
    std::string data = "abcdefgh";
    YMemoryStream inner(data.data(), 8);
    YSizeStream window;
    window.Init(&inner, 8, {});
    EXPECT_EQ(window.GetStart(), 0);
    window.Seek(0, YStream::FromCurrent);  // position 0: accepted with any origin
    window.Seek(0, YStream::FromEnd);
    char buffer[3];
    window.Read(buffer, 3);
    window.Seek(3, 42);
    YException e = Thrown([&] { window.Seek(0, YStream::FromCurrent); });
    EXPECT_EQ(Utf8(e.message), "Seeking operation is forbidden for the size-stream.");
    EXPECT_EQ(e.code, 256);
    EXPECT_EQ(window.GetPosition(), 3);
    EXPECT_EQ(inner.GetPosition(), 3);
}

TEST(SizeStream, OwnershipAndRelease)
{
    // Under the leak checker an owned inner stream that is not deleted fails the test.
    YSizeStream window;
    window.Init(new YMemoryStream, 10, {.seekable = true, .ownsInner = true});
    EXPECT_TRUE(window.IsOpen());
    window.Init(new YMemoryStream, 10, {.seekable = true, .ownsInner = true});  // the first one is let go
    window.ReleaseInner();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetSubstream(), nullptr);

    YMemoryStream kept;
    {
        YSizeStream borrowed;
        borrowed.Init(&kept, 3, {});
        borrowed.Write("abc", 3);
    }
    EXPECT_EQ(kept.GetLength(), 3);  // not deleted

    YSizeStream owned;
    owned.Init(new YMemoryStream, 3, {.ownsInner = true});  // deleted by the destructor

    // Without an inner stream the window is empty.
    YSizeStream none;
    none.Init(nullptr, 10, {.seekable = true});
    char buffer[4];
    EXPECT_EQ(none.Read(buffer, 4), 0);
    EXPECT_EQ(none.GetSize(), 0);
}

// --- hex stream ----------------------------------------------------------------------------------

TEST(HexStream, WritesUpperCaseDigitPairs)
{
    YMemoryStream inner;
    YHexStream hex(inner);
    const uint8_t bytes[] = {0x0F, 0xA0};
    hex.Write(bytes, 2);
    hex.WriteZeros(2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inner.GetData()), inner.GetLength()), "0FA00000");
    EXPECT_EQ(hex.GetPosition(), 4);
    EXPECT_EQ(hex.GetSize(), 4);
    EXPECT_TRUE(hex.IsOpen());
    EXPECT_EQ(Thrown([&] { hex.GetSubstream(); }).code, 1);
    EXPECT_EQ(Thrown([&] { hex.Truncate(); }).code, 1);
}

TEST(HexStream, ReadsEitherCaseAndRoundTripsLongData)
{
    std::string text = "0fa0";
    YMemoryStream inner(text.data(), 4);
    YHexStream hex(inner);
    uint8_t bytes[4] = {};
    EXPECT_EQ(hex.Read(bytes, 4), 2);
    EXPECT_EQ(bytes[0], 0x0F);
    EXPECT_EQ(bytes[1], 0xA0);
    EXPECT_TRUE(hex.IsEnd());

    // Several 128-byte pieces, and a seek that counts characters.
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37);
    YMemoryStream buffer;
    YHexStream writer(buffer);
    writer.Write(data.data(), 1000);
    EXPECT_EQ(buffer.GetLength(), 2000);
    writer.Seek(0, YStream::FromStart);
    std::vector<uint8_t> back(1200);
    EXPECT_EQ(writer.Read(back.data(), 1200), 1000);
    back.resize(1000);
    EXPECT_TRUE(back == data);
    writer.Seek(200, YStream::FromStart);
    EXPECT_EQ(writer.GetPosition(), 100);
    uint8_t one = 0;
    EXPECT_EQ(writer.Read(&one, 1), 1);
    EXPECT_EQ(one, data[100]);
}

TEST(HexStream, OddLengthAndBadCharacters)
{
    std::string five = "41424";
    YMemoryStream inner(five.data(), 5);
    YHexStream hex(inner);
    EXPECT_EQ(hex.GetSize(), 2);
    uint8_t bytes[8] = {};
    EXPECT_EQ(hex.Read(bytes, 8), 2);  // the odd last digit is dropped
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes[1], 0x42);

    std::string bad = "0G";
    YMemoryStream badInner(bad.data(), 2);
    YHexStream badHex(badInner);
    YException e = Thrown([&] { badHex.Read(bytes, 1); });
    EXPECT_EQ(Utf8(e.message), "Invalid character to be converted to a number.");
    EXPECT_EQ(e.code, 0);

    // A bad pair in the second piece: the first piece is already in the buffer.
    std::string text(256, 'A');
    text += "Z1";
    YMemoryStream longInner(text.data(), static_cast<int64_t>(text.size()));
    YHexStream longHex(longInner);
    std::vector<uint8_t> out(200, 0);
    EXPECT_THROW(longHex.Read(out.data(), 200), YException);
    EXPECT_EQ(out[127], 0xAA);
}

}  // namespace
