/*
 * Checks the path codec in both directions on plain UTF-8, on malformed bytes that travel as
 * escape units, on texts that must be refused and on random bytes. Apart from the random test,
 * results are compared with written-out values, so two faults that cancel each other in a round
 * trip would still show.
 */
#include "core/PathCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/YString.h"

TEST(PathCodecTest, WellFormedUtf8DecodesNormally)
{
    const YString text = PathFromSystem("/home/caf\xC3\xA9/\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(text, YString(u"/home/caf\u00E9/\xD83D\xDE00.txt"));
    std::string bytes;
    ASSERT_TRUE(PathToSystem(text, bytes));
    EXPECT_EQ(bytes, "/home/caf\xC3\xA9/\xF0\x9F\x98\x80.txt");
    ASSERT_TRUE(PathToSystem(YString("plain"), bytes));
    EXPECT_EQ(bytes, "plain");
}

TEST(PathCodecTest, MalformedBytesAreEscapedAndComeBack)
{
    struct Case {
        const char* bytes;
        const char16_t* text;
    };
    // A hex escape takes in every hex digit that follows, so a literal is split where the next
    // character is one, as before the "A".
    const Case cases[] = {
        {"\xFF", u"\xDCFF"},
        {"a\x80z", u"a\xDC80z"},
        {"\xC3", u"\xDCC3"},  // truncated sequence
        {"\xE2\x82"
         "A",
         u"\xDCE2\xDC82"
         u"A"},                                             // truncated, then ASCII
        {"\xC0\x80", u"\xDCC0\xDC80"},                      // overlong
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
        {"\xE9t\xE9", u"\xDCE9t\xDCE9"},                    // Latin-1 name
    };
    for (const Case& c : cases) {
        const YString text = PathFromSystem(c.bytes);
        EXPECT_EQ(text, YString(c.text)) << c.bytes;
        std::string back;
        ASSERT_TRUE(PathToSystem(text, back));
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(PathCodecTest, UnencodableTextsFail)
{
    // U+DC7F and U+DD00 lie just outside the escape range on either side.
    const char16_t* bad[] = {u"a\xD800",
                             u"\xD800"
                             u"b",
                             u"\xDC00",
                             u"\xDC7F",
                             u"\xDD00",
                             u"\xDFFF"
                             u"x"};
    for (const char16_t* t : bad) {
        // Starts out filled, so that the check below proves a failed call clears it.
        std::string out = "junk";
        EXPECT_FALSE(PathToSystem(YString(t), out));
        EXPECT_TRUE(out.empty());
    }
    std::string out;
    EXPECT_FALSE(PathToSystem(YString(u"a\0b", 3), out));
    // An escaped byte after a high surrogate would pair with it: that text is not a decoder result
    // and is encoded as the pair.
    ASSERT_TRUE(PathToSystem(YString(u"\xD83D\xDE00\xDC80"), out));
    // D83D takes DE00 as its second half, so DC80 stands alone and comes back as the byte 80
    // behind the four bytes of U+1F600.
    EXPECT_EQ(out, "\xF0\x9F\x98\x80\x80");
}

TEST(PathCodecTest, RandomBytesRoundTrip)
{
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        // Values start at 0x20: a zero byte would decode to U+0000, which PathToSystem refuses.
        for (char& b : bytes) {
            // Mostly high bytes and lead bytes so that broken sequences are common.
            const unsigned v = random() % 4 == 0 ? 0x20 + random() % 0x60 : 0x80 + random() % 0x80;
            b = static_cast<char>(v);
        }
        std::string back;
        ASSERT_TRUE(PathToSystem(PathFromSystem(bytes), back));
        ASSERT_EQ(back, bytes);
    }
}
