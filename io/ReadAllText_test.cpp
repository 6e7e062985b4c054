#include "io/ReadAllText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "core/YFileStream.h"

namespace {

void Fill(YMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::u16string ReadAll(const std::string& bytes)
{
    YMemoryStream stream;
    Fill(stream, bytes);
    return ReadAllTextUTF8(stream, true).ToU16String();
}

TEST(ReadAllTextUTF8Test, LinesDecodedAndControlCharactersRemoved)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"", u""},
        {"\n", u"\n"},
        {"a", u"a\n"},
        {"a\r\nb", u"a\nb\n"},
        {std::string("a\0b\n", 4), u"a\nb\n"},  // a zero byte ends a line
        {"\xEF\xBB\xBF"
         "caf\xC3\xA9 \xE2\x82\xAC",
         u"caf\u00E9 \u20AC\n"},              // the mark is dropped
        {"x\x01\ty\x1F\x7F", u"x\ty\x7F\n"},  // below 32 only, tab kept
        {"\xC0\x80z", u"z\n"},                // the fault character goes too
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.bytes), c.text) << c.bytes;
}

TEST(ReadAllTextUTF8Test, FromStartOrFromThePosition)
{
    YMemoryStream stream;
    Fill(stream, "first\nsecond\n");
    stream.Seek(6, YStream::FromStart);
    EXPECT_EQ(ReadAllTextUTF8(stream, false).ToU16String(), u"second\n");
    EXPECT_EQ(ReadAllTextUTF8(stream, false).ToU16String(), u"");
    YString text("stale");
    ReadAllTextUTF8(stream, text, true);
    EXPECT_EQ(text.ToU16String(), u"first\nsecond\n");
}

TEST(ReadAllTextUTF8Test, LongTextsAcrossTheLineBuffer)
{
    // Multi-byte characters straddle every 1024-byte refill; one line is longer than the buffer.
    std::string bytes;
    std::u16string expected;
    for (int i = 0; i < 3000; ++i) {
        bytes += "\xE2\x82\xAC";
        expected += u'\u20AC';
        if (i % 700 == 699) {
            bytes += '\n';
            expected += u'\n';
        }
    }
    bytes += "\xC3\xA9";
    expected += u"\u00E9\n";
    EXPECT_EQ(ReadAll(bytes), expected);
}

// Gives its bytes, then fails.
class FailingStream : public YStream {
public:
    int64_t Read(void* buffer, int64_t count) override
    {
        if (given)
            ThrowException("Error reading from file \"x\".", 256);
        given = true;
        const int64_t n = std::min<int64_t>(count, 4);
        std::memcpy(buffer, "ab\ncd", static_cast<size_t>(n));
        return n;
    }
    bool given = false;
};

TEST(ReadAllTextUTF8Test, AReadFailurePassesOn)
{
    FailingStream stream;
    try {
        ReadAllTextUTF8(stream, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Error reading from file \"x\".");
        EXPECT_EQ(e.code, 256);
    }
}

}  // namespace
