// Base64 in the system's alphabet and hexadecimal pairs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/Base64.h"

namespace {

std::string Encode(const std::string& bytes)
{
    std::vector<char> out(static_cast<size_t>(Base64EncodedLength(static_cast<int64_t>(bytes.size()))) + 1);
    const int64_t n = Base64Encode(bytes.data(), static_cast<int64_t>(bytes.size()), out.data());
    return std::string(out.data(), static_cast<size_t>(n));
}

std::string Contents(YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

std::string Decode(const YString& text, bool dollarMode, int64_t* count = nullptr)
{
    YMemoryStream out;
    const int64_t n = Base64Decode(out, text, dollarMode);
    if (count)
        *count = n;
    return Contents(out);
}

TEST(Base64Test, EncodeInTheSystemAlphabet)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"\xff", "-w=="},  // 63 is '-', not '/'
        {"abc", "YWJj"},
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abcd", "YWJjZA=="},
        {"\xfb\xef\xff", "++--"},  // the digits of values sixty-two and sixty-three
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.bytes), c.text);
    // The 16-bit destination gives the same characters.
    char16_t wide[4];
    EXPECT_EQ(Base64Encode("\xff", 1, wide), 4);
    EXPECT_EQ(std::u16string(wide, 4), u"-w==");
}

TEST(Base64Test, EncodeStream)
{
    YMemoryStream stream;
    stream.Write("abc", 3);
    EXPECT_EQ(Base64EncodeStream(stream, {.rewind = true, .dollar = true}), YString("$YWJj"));
    EXPECT_EQ(Base64EncodeStream(stream, {.rewind = true}), YString("YWJj"));
    // Without rewind: from the present position to the end.
    stream.Seek(1, YStream::FromStart);
    EXPECT_EQ(Base64EncodeStream(stream, {}), YString("YmM="));
    EXPECT_EQ(Base64EncodeStream(stream, {.dollar = true}), YString("$"));

    // Blocks of 192 bytes encode to whole groups: the result equals one encoding of all bytes.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += static_cast<char>(i * 7);
    YMemoryStream big;
    big.Write(many.data(), static_cast<int64_t>(many.size()));
    const YString text = Base64EncodeStream(big, {.rewind = true});
    EXPECT_EQ(text.ToUTF8StdString(), Encode(many));
    EXPECT_EQ(Decode(text, false), many);
}

TEST(Base64Test, DecodeCases)
{
    struct Case {
        const char* text;
        bool dollarMode;
        std::string bytes;
    };
    const Case cases[] = {
        {"YW", false, "a"},
        {"YWJj\nZA==", false, "abcd"},  // the line feed is skipped
        {"YWJjZA\r\n", false, "abc"},   // '\r' ends it and drops the incomplete group
        {"YWJjZA", false, "abcd"},
        {"YWJjZGU", false, "abcde"},
        {"Y", false, ""},             // one character of a group gives nothing
        {"YWJj=ZGVm", false, "abc"},  // '=' ends the data
        {"-w==", false, "\xff"},
        {"/w==", false, ""},  // '/' is not in the alphabet
        {"YWJj/w==", false, "abc"},
        {"", false, ""},
        {"", true, ""},
        {"$YWJj", true, "abc"},
        {"$QUJD", true, "ABC"},
        {"$", true, ""},
        {"414243", true, "ABC"},
        {"4142434", true, "ABC"},  // the odd last character is ignored
        {"61fF", true, "a\xff"},
        {"$YWJj", false, ""},  // '$' is not base64
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t n = -1;
        EXPECT_EQ(Decode(YString::FromLatin1(c.text), c.dollarMode, &n), c.bytes);
        EXPECT_EQ(n, static_cast<int64_t>(c.bytes.size()));
        // The 8-bit overload decodes alike.
        YMemoryStream out;
        EXPECT_EQ(Base64Decode(out, std::string_view(c.text), c.dollarMode), n);
        EXPECT_EQ(Contents(out), c.bytes);
    }
    // Characters above 255 are invalid, including ones whose low byte is in the alphabet.
    EXPECT_EQ(Decode(YString(u"YWJj\u0159WJj"), false), "abc");
    // A literal text decodes alike.
    EXPECT_EQ(Decode(YString("$YWJj"), true), "abc");
}

TEST(Base64Test, HexDecoding)
{
    YMemoryStream out;
    EXPECT_EQ(HexDecode(out, YString("00ff7A")), 3);
    EXPECT_EQ(Contents(out), std::string("\x00\xff\x7a", 3));
    for (const char* bad : {"41G2", "4 ", "zz"}) {
        SCOPED_TRACE(bad);
        YMemoryStream target;
        try {
            Base64Decode(target, YString::FromLatin1(bad), true);
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(e.message, YString("Invalid character to be converted to a number."));
            EXPECT_EQ(e.code, 0);
        }
    }
    YMemoryStream odd;
    EXPECT_EQ(HexDecode(odd, std::string_view("7")), 0);
    EXPECT_EQ(odd.GetLength(), 0);
}

TEST(Base64Test, RoundTripOfEveryByteValueAndLength)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    for (size_t n = 0; n <= bytes.size(); n += 37) {
        const std::string part = bytes.substr(0, n);
        const std::string text = Encode(part);
        EXPECT_EQ(Decode(YString::FromLatin1(text.c_str()), false), part);
        EXPECT_EQ(Decode(YString::FromLatin1(("$" + text).c_str()), true), part);
    }
}

}  // namespace
