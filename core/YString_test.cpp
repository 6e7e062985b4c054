/*
 * Exercises the string class in its three storage modes (Literal, Inline and Heap), its editing,
 * searching and number formatting, and the reference-counted blocks behind heap texts. MakeText
 * supplies texts of a chosen length, because length decides how a new text is stored: 59
 * characters stay inline, 60 go to a block. Many cases check the mode, the reference count or a
 * character pointer next to the contents, so they pin when a text is shared and when it is copied.
 * The block tests at the end fill memory with patterns that depend on an id and compare the slab
 * count with a reading taken at their start.
 */
#include "core/YString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A wide string of n characters 'a', 'b', ... (cycling through the alphabet).
YString MakeText(int32_t n)
{
    std::u16string s;
    // A shorter text is a prefix of any longer one, so a text that was cut can be compared with a
    // smaller MakeText.
    for (int32_t i = 0; i < n; ++i)
        s.push_back(static_cast<char16_t>('a' + i % 26));
    return YString(s);
}

// Reads through CharAt, so it works in each storage mode, and goes by Length, so zero characters
// are kept. Only the low byte survives: U+0141 would come out as 'A', which limits it to texts
// below U+0100.
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i)
        out.push_back(static_cast<char>(s.CharAt(i)));
    return out;
}

}  // namespace

// --- representation ---------------------------------------------------------------------------------

TEST(YStringTest, EmptyStringIsTheSharedEmptyLiteral)
{
    YString s;
    EXPECT_EQ(s.GetMode(), YString::Literal);
    EXPECT_EQ(s.Length(), 0);
    ASSERT_NE(s.LiteralChars(), nullptr);
    EXPECT_EQ(s.LiteralChars()[0], '\0');
    EXPECT_EQ(s.CharAt(0), u'\0');
    // Separate empty strings point at the same characters, so making one needs no storage of its
    // own.
    EXPECT_EQ(s.LiteralChars(), YString().LiteralChars());
}

TEST(YStringTest, LiteralIsWrappedWithoutCopying)
{
    // The string keeps this pointer instead of copying, so the array has to live as long as the
    // strings made from it.
    static const char kText[] = "hello";
    YString s = kText;
    EXPECT_EQ(s.GetMode(), YString::Literal);
    EXPECT_EQ(s.LiteralChars(), kText);
    EXPECT_EQ(s.Length(), 5);
    YString copy(s);
    EXPECT_EQ(copy.LiteralChars(), kText);
    EXPECT_EQ(YString::FromLiteral(kText, 3).Length(), 3);
}

TEST(YStringTest, Latin1ConstructionWidensBytes)
{
    const char bytes[] = {'A', static_cast<char>(0xE9), static_cast<char>(0xFF), 0};
    YString s = YString::FromLatin1(bytes);
    EXPECT_EQ(s.GetMode(), YString::Inline);
    ASSERT_EQ(s.Length(), 3);
    // A char of 0xE9 may be negative; widening it with its sign would give U+FFE9 instead.
    EXPECT_EQ(s[1], u'\u00E9');
    EXPECT_EQ(s[2], u'\u00FF');
    std::string sixty(60, 'x');
    EXPECT_EQ(YString::FromLatin1(sixty.c_str()).GetMode(), YString::Heap);
    EXPECT_EQ(YString::FromLatin1(sixty.c_str()).GetRefCount(), 1);
}

TEST(YStringTest, BlockCapacitiesArePowersOfTwo)
{
    struct Case {
        int32_t chars;
        int32_t bytes;
    };
    // The figures fit 8 bytes plus two for each character and the terminator, rounded up to a
    // power of two: 59 characters take 8 + 120 = 128 bytes, 60 take 130 and so get 256.
    for (Case c : {Case{0, 16}, Case{3, 16}, Case{59, 128}, Case{60, 256}, Case{123, 256}, Case{124, 512}}) {
        EXPECT_EQ(YStringBlock::CapacityFor(c.chars), c.bytes) << c.chars;
    }
    EXPECT_EQ(MakeText(60).GetBlockCapacity(), 256);
    EXPECT_EQ(MakeText(124).GetBlockCapacity(), 512);
    EXPECT_EQ(MakeText(59).GetMode(), YString::Inline);
}

TEST(YStringTest, CopyRulesFollowTheLength)
{
    YString s59 = MakeText(59);
    YString c59(s59);
    EXPECT_EQ(c59.GetMode(), YString::Inline);
    EXPECT_EQ(c59, s59);

    YString s60 = MakeText(60);
    YString c60(s60);
    EXPECT_EQ(c60.GetMode(), YString::Heap);
    // Equal pointers show that the copy shares the block; equal contents alone would not.
    EXPECT_EQ(c60.WideChars(), s60.WideChars());
    EXPECT_EQ(s60.GetRefCount(), 2);
    {
        YString third = c60;
        EXPECT_EQ(s60.GetRefCount(), 3);
    }
    EXPECT_EQ(s60.GetRefCount(), 2);
}

TEST(YStringTest, ShortTextInAHeapBlockIsCopiedInline)
{
    YString s = MakeText(100);
    const char16_t* block = s.WideChars();
    // Removing 60 of 100 characters edits the unshared block in place, so the text stays in Heap
    // mode although its 40 characters would fit inline.
    s.Remove(40, 60);
    EXPECT_EQ(s.GetMode(), YString::Heap);
    EXPECT_EQ(s.WideChars(), block);
    EXPECT_EQ(s.Length(), 40);
    YString copy(s);
    // The length of the text decides how it is copied, not the mode of the source, so the block
    // gains no second owner.
    EXPECT_EQ(copy.GetMode(), YString::Inline);
    EXPECT_EQ(s.GetRefCount(), 1);
    EXPECT_EQ(copy, s);
}

TEST(YStringTest, ReserveRules)
{
    YString s = MakeText(10);
    // Moves a text of 10 characters into a block ahead of need, because 60 no longer fit inline.
    s.Reserve(60);
    EXPECT_EQ(s.GetMode(), YString::Heap);
    EXPECT_EQ(s.GetBlockCapacity(), 256);
    EXPECT_EQ(s, MakeText(10));

    // Enough capacity already: nothing changes, whatever n is.
    const char16_t* block = s.WideChars();
    for (int32_t n : {0, 5, 100, 123}) {
        s.Reserve(n);
        EXPECT_EQ(s.WideChars(), block);
        EXPECT_EQ(s.GetBlockCapacity(), 256);
        EXPECT_EQ(s, MakeText(10));
    }
    // 123 characters are the most a 256-byte block holds, so one more forces the next size.
    s.Reserve(124);
    EXPECT_EQ(s.GetBlockCapacity(), 512);
    EXPECT_EQ(s, MakeText(10));

    // A shared text cut by a small reservation; the other owner keeps all.
    YString shared = MakeText(80);
    YString other(shared);
    // Being shared makes the difference: the new private copy takes only the 3 characters asked
    // for, whereas the unshared text above kept all 10 even after Reserve(0).
    shared.Reserve(3);
    EXPECT_EQ(shared.GetMode(), YString::Inline);
    EXPECT_EQ(shared, YString(u"abc"));
    EXPECT_EQ(other, MakeText(80));
    EXPECT_EQ(other.GetRefCount(), 1);

    // A shared block with room to spare is still unshared before anything is written to it.
    YString roomy = MakeText(80);
    YString keeper(roomy);
    roomy.Reserve(100);
    EXPECT_NE(roomy.WideChars(), keeper.WideChars());
    EXPECT_EQ(roomy.GetRefCount(), 1);
    EXPECT_EQ(keeper.GetRefCount(), 1);
    // Index 80 is one past the text but within the reserved room; the character counts as part of
    // the text only after SetLength(81).
    roomy.GetWritableChars()[80] = u'#';
    roomy.SetLength(81);
    EXPECT_EQ(keeper, MakeText(80));
    EXPECT_EQ(roomy.Length(), 81);
    EXPECT_EQ(roomy.CharAt(80), u'#');
    YString written(keeper);
    // Asking for writable characters separates the two owners by itself, without a Reserve before
    // it.
    written.GetWritableChars()[1] = u'#';
    EXPECT_EQ(keeper, MakeText(80));
    EXPECT_EQ(written.CharAt(1), u'#');
}

TEST(YStringTest, EditingACopyLeavesTheOriginal)
{
    YString a = MakeText(70);
    YString b(a);
    // Appending gives b a block of its own and drops its hold on the shared one, so both counts
    // end at 1.
    b.AppendChar(u'!');
    EXPECT_EQ(a, MakeText(70));
    EXPECT_EQ(b.Length(), 71);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);

    YString c(a);
    // The 70 characters have an 'a' at 0, 26 and 52.
    EXPECT_EQ(c.ReplaceChar(u'a', u'A'), 3);
    EXPECT_EQ(a, MakeText(70));
    EXPECT_EQ(c[0], u'A');
}

TEST(YStringTest, EditingALiteralNeverWritesIt)
{
    static const char kText[] = "literal";
    YString s = kText;
    s.AppendChar(u'X');
    EXPECT_STREQ(kText, "literal");
    EXPECT_EQ(s.GetMode(), YString::Inline);
    EXPECT_EQ(s, YString(u"literalX"));

    YString t = kText;
    EXPECT_EQ(t.ReplaceChar(u'l', u'L'), 2);
    EXPECT_STREQ(kText, "literal");
    EXPECT_EQ(t, YString(u"LiteraL"));

    YString u = kText;
    // Asking a literal for wide characters changes its mode, even when the result is ignored,
    // since its own characters are narrow.
    u.GetWideChars();
    EXPECT_EQ(u.GetMode(), YString::Inline);
    EXPECT_EQ(u, YString("literal"));
}

TEST(YStringTest, SelfAssignmentAndMove)
{
    YString s = MakeText(70);
    YString& alias = s;
    // Releasing the old block before taking the new one would free the very text being assigned;
    // the count has to stay at 1.
    s = alias;
    EXPECT_EQ(s, MakeText(70));
    EXPECT_EQ(s.GetRefCount(), 1);
    // Moving a text onto itself must not leave it empty, as moving from another object does.
    s.MoveFrom(alias);
    EXPECT_EQ(s, MakeText(70));

    YString t(s);
    t = s;  // shares the same block already
    EXPECT_EQ(s.GetRefCount(), 2);

    YString moved(std::move(t));
    EXPECT_EQ(t.GetMode(), YString::Literal);
    EXPECT_TRUE(t.IsEmpty());
    // The move hands over t's reference instead of adding one, so the owners are still two: s and
    // moved.
    EXPECT_EQ(s.GetRefCount(), 2);
    t = "again";
    EXPECT_EQ(t, YString(u"again"));

    YString inl = MakeText(20);
    YString target = MakeText(90);
    // The target gives up its 90-character block and ends with an inline text.
    target = std::move(inl);
    EXPECT_EQ(target, MakeText(20));
    EXPECT_TRUE(inl.IsEmpty());
}

TEST(YStringTest, CopiesOnOtherThreadsKeepTheCountBalanced)
{
    // 200 characters are stored in a block, so each copy below changes one shared count instead of
    // duplicating characters. Four threads make and drop 10000 copies each; an update lost between
    // them would leave the final count different from 1.
    YString s = MakeText(200);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s] {
            for (int i = 0; i < 10000; ++i) {
                YString copy(s);
                ASSERT_EQ(copy.Length(), 200);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(s.GetRefCount(), 1);
}

TEST(YStringTest, EqualityAndOrderAcrossModes)
{
    EXPECT_EQ(YString("abc"), YString(u"abc"));
    EXPECT_NE(YString("abc"), YString(u"abd"));
    EXPECT_LT(YString("ab"), YString(u"abc"));
    // Order goes by character code with case respected: 'B' is 0x42 and 'a' is 0x61.
    EXPECT_LT(YString(u"B"), YString("a"));
    // Equal texts must hash alike whatever their storage, or a hashed lookup could miss one of
    // them.
    EXPECT_EQ(YString("abc").Hash(), YString(u"abc").Hash());
    EXPECT_EQ(YString("ab") + YString(u"cd"), YString("abcd"));
}

// --- editing --------------------------------------------------------------------------------------------

TEST(YStringOpsTest, Append)
{
    YString s = "ab";
    // The source is the object being changed, so its length has to be taken before the append
    // alters it.
    s.Append(s);
    EXPECT_EQ(s, YString("abab"));
    s.Append(YString());
    EXPECT_EQ(s, YString("abab"));
    const char bytes[] = {'x', 0, 'y'};
    // The byte count rules, not the zero inside: 4 + 3 = 7 characters, with the zero at index 5.
    s.AppendLatin1(bytes, 3);
    EXPECT_EQ(s.Length(), 7);
    EXPECT_EQ(s[5], u'\0');
    s.AppendRepeated(u'-', 0);
    s.AppendRepeated(u'-', 3);
    EXPECT_EQ(s.Length(), 10);
    EXPECT_EQ(s[9], u'-');

    // Growth through the inline limit into a block that is reallocated only at powers of two.
    YString g;
    for (int i = 0; i < 200; ++i)
        g.AppendChar(static_cast<char16_t>('a' + i % 26));
    EXPECT_EQ(g, MakeText(200));
    // 200 characters and the terminator take 402 bytes, which is past 256 and so leads to 512.
    EXPECT_EQ(g.GetBlockCapacity(), 512);

    // Appending part of its own characters.
    YString h = MakeText(100);
    // The result of 150 characters no longer fits the 256-byte block, so the block is replaced
    // while the source pointer still refers to the old one. The 50 characters have to be copied
    // before that memory is given up.
    h.Append(h.WideChars() + 10, 50);
    EXPECT_EQ(h, MakeText(100) + MakeText(60).Mid(10));
}

TEST(YStringOpsTest, InsertAndRemove)
{
    YString s = "abc";
    // Positions outside the text are moved to the nearer end: 100 inserts after the last
    // character, -5 before the first.
    s.Insert(100, YString("x"));
    EXPECT_EQ(s, YString("abcx"));
    s.Insert(-5, YString("<"));
    EXPECT_EQ(s, YString("<abcx"));
    s.Insert(2, YString(u"--"));
    EXPECT_EQ(s, YString("<a--bcx"));
    s.InsertChar(99, u'!');
    EXPECT_EQ(s, YString("<a--bcx!"));

    struct Case {
        int32_t start, count;
        const char* result;
    };
    // Remove treats its arguments differently from Insert: a negative start or count removes
    // nothing, while a count reaching past the end is cut, so 2 and 100 leave "ab".
    for (Case c : {Case{2, 100, "ab"}, Case{6, 1, "abcdef"}, Case{-1, 1, "abcdef"}, Case{0, 0, "abcdef"},
                   Case{1, -3, "abcdef"}, Case{1, 2, "adef"}, Case{0, 6, ""}}) {
        YString t = "abcdef";
        t.Remove(c.start, c.count);
        EXPECT_EQ(Narrow(t), c.result) << c.start << "," << c.count;
    }
}

TEST(YStringOpsTest, TrimAndCharacterRemoval)
{
    // The control character U+0001 counts as blank for trimming, just like the space and the tab.
    YString s(u" \t\x01 x y \r\n");
    s.TrimLeft();
    EXPECT_EQ(s, YString(u"x y \r\n"));
    s.TrimRight();
    EXPECT_EQ(s, YString(u"x y"));
    YString blanks(u" \t \t");
    blanks.TrimRight();
    EXPECT_TRUE(blanks.IsEmpty());

    YString r(u" a\tb\nc ");
    r.RemoveBlanks();
    EXPECT_EQ(r, YString("abc"));

    // Only ASCII letters and digits are kept, so U+00E9 goes although it is a letter.
    YString k(u"a-1_B\u00E9 z9");
    k.KeepAlphanumeric();
    EXPECT_EQ(k, YString("a1Bz9"));

    // Tab, line feed and U+007F survive; the carriage return and the other control characters go.
    YString c(u"a\tb\r\nc\x01\x1F\x7F");
    c.RemoveControlCharacters();
    EXPECT_EQ(c, YString(u"a\tb\nc\x7F"));

    // The filter judges single characters, not the number as a whole, so what is left need not be
    // a valid number.
    YString n(u"1,5e+3-x.2");
    n.KeepAcceptedCharacters(CharacterFilter::Number());
    EXPECT_EQ(n, YString("1,53-.2"));
}

TEST(YStringOpsTest, Replace)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        bool caseSensitive;
        const char* result;
        int32_t count;
    };
    // Replaced text is not searched again: "aaaa" with "aa" turned into "a" makes two replacements
    // and stops at "aa".
    const Case cases[] = {
        {"banana", "a", "aa", true, "baanaanaa", 3},
        {"banana", "AN", "-", false, "b--a", 2},
        {"banana", "AN", "-", true, "banana", 0},
        {"banana", "", "", true, "banana", 0},  // an empty text to find replaces nothing
        {"banana", "", "x", false, "banana", 0},
        {"aaaa", "aa", "a", true, "aa", 2},
        {"abc", "abc", "", true, "", 1},
    };
    for (const Case& c : cases) {
        YString s = YString::FromLatin1(c.text);
        EXPECT_EQ(s.Replace(YString::FromLatin1(c.find), YString::FromLatin1(c.replacement), c.caseSensitive), c.count)
            << c.text << " " << c.find;
        EXPECT_EQ(Narrow(s), c.result);
    }
    YString self = "ab";
    // The text to find is the object being rewritten, so it has to stay readable until the
    // replacement is finished.
    EXPECT_EQ(self.Replace(self, YString("x")), 1);
    EXPECT_EQ(self, YString("x"));

    YString e = "a/B/b";
    // ASCII case is ignored here: looking for 'b' replaces the 'B' as well, which makes two.
    EXPECT_EQ(e.ReplaceEachChar(u'b', YString("bb")), 2);
    EXPECT_EQ(e, YString("a/bb/bb"));
}

// --- searching -----------------------------------------------------------------------------------------------

TEST(YStringOpsTest, FindFamily)
{
    const YString banana = "banana";
    const YString wide(u"banana");
    // Runs the same searches on a literal and on a wide text, as both kinds of storage must give
    // the same positions.
    for (const YString* s : {&banana, &wide}) {
        EXPECT_EQ(s->Find(YString("na"), 4), 4);
        EXPECT_EQ(s->Find(YString(u"na"), 5), -1);
        EXPECT_EQ(s->Find(YString("x"), 7), -1);
        EXPECT_EQ(s->Find(YString("ban")), 0);
        // An empty text is never found, not even at position 0.
        EXPECT_EQ(s->Find(YString("")), -1);
        EXPECT_EQ(s->FindNoCase(YString("NAN")), 2);
        EXPECT_EQ(s->Find(YString("NAN")), -1);
        EXPECT_EQ(s->FindLastNoCase(YString("A")), 5);
        // The second argument is the last position at which a match may start: from 4 backwards
        // the nearest 'a' is at 3.
        EXPECT_EQ(s->FindLastNoCase(YString("A"), 4), 3);
        EXPECT_EQ(s->FindLastNoCase(YString("bananas")), -1);
        EXPECT_EQ(s->FindChar(u'n'), 2);
        EXPECT_EQ(s->FindLastChar(u'n'), 4);
    }
    // No folding beyond ASCII case in the search.
    EXPECT_EQ(YString(u"caf\u00C9").FindNoCase(YString(u"\u00E9")), -1);
}

TEST(YStringOpsTest, Mid)
{
    const YString s = "abcdef";
    // A negative start becomes 0 without shortening the count, so two characters are still
    // returned.
    EXPECT_EQ(s.Mid(-3, 2), YString("ab"));
    EXPECT_EQ(s.Mid(4, 10), YString("ef"));
    EXPECT_TRUE(s.Mid(6, 1).IsEmpty());
    EXPECT_TRUE(s.Mid(2, 0).IsEmpty());
    YString wideMid = YString(u"abcdef").Mid(1, 3);
    EXPECT_EQ(wideMid, YString("bcd"));
    const YString long100 = MakeText(100);
    // Taking the whole of a long text shares its block instead of copying it.
    YString whole = long100.Mid(0, 100);
    EXPECT_EQ(whole.WideChars(), long100.WideChars());
    EXPECT_EQ(long100.GetRefCount(), 2);
}

// --- numbers ----------------------------------------------------------------------------------------------------

TEST(YStringOpsTest, FromInteger)
{
    struct Case {
        int64_t value;
        int32_t base, width;
        char16_t fill;
        const char* text;
    };
    // The width counts digits only and the sign comes on top, so -5 with width 3 gives "-005"; a
    // number wider than asked is not cut. The smallest int64_t is listed because its magnitude
    // does not fit the signed type.
    const Case cases[] = {
        {255, 16, 4, u'0', "00FF"},
        {0, 10, 0, u' ', "0"},
        {-12, 10, 0, u' ', "-12"},
        {-5, 10, 3, u'0', "-005"},
        {5, 2, 0, u' ', "101"},
        {123, 10, 2, u'0', "123"},
        {std::numeric_limits<int64_t>::max(), 10, 0, u' ', "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), 10, 0, u' ', "-9223372036854775808"},
        {std::numeric_limits<int64_t>::min(), 16, 0, u' ', "-8000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(YString::FromInteger(c.value, c.base, c.width, c.fill)), c.text) << c.value;
    YString wide = YString::FromInteger(-1, 2, 70, u'0');
    // 70 digits and the sign; the width may exceed the 64 binary digits an int64_t can need.
    EXPECT_EQ(wide.Length(), 71);
}

TEST(YStringOpsTest, FromDouble)
{
    struct Case {
        double value;
        int32_t decimals;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Exact halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), and a result that rounds
    // to zero loses its minus sign. Without decimals, infinities, NaN and 9.3e18, which is beyond
    // the int64_t range, give "0". From 10 on, the second argument means significant digits
    // instead of decimals, so 0.1 with 12 stays "0.1".
    const Case cases[] = {
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {-0.4, 0, "0"},
        {1e10, 0, "10000000000"},
        {3e9, 0, "3000000000"},
        {9.3e18, 0, "0"},
        {-inf, 0, "0"},
        {std::nan(""), 0, "0"},
        {-0.0000001, 3, "0.000"},
        {0.125, 2, "0.12"},
        {1.5, 1, "1.5"},
        {-1.25, 3, "-1.250"},
        {0.1, 12, "0.1"},
        {1234567.0, 10, "1234567"},
        {1e-7, 10, "1e-07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(YString::FromDouble(c.value, c.decimals)), c.text) << c.value << " " << c.decimals;

    // Equal to the C library's formatting for the same precision.
    for (double v : {3.14159, -271.828, 1e300, 6.02e23, 0.5}) {
        for (int d : {1, 4, 9}) {
            // 1e300 with 9 decimals needs 301 digits, the point, 9 more digits and the terminator:
            // 312 bytes.
            char expected[400];
            std::snprintf(expected, sizeof(expected), "%.*f", d, v);
            EXPECT_EQ(Narrow(YString::FromDouble(v, d)), expected);
        }
        char expected[400];
        std::snprintf(expected, sizeof(expected), "%.*g", 15, v);
        EXPECT_EQ(Narrow(YString::FromDouble(v, 15)), expected);
    }
}

TEST(YStringOpsTest, ToUTF8StdString)
{
    EXPECT_EQ(YString(u"\u00E9").ToUTF8StdString(), "\xC3\xA9");
    // The two surrogates form one character, U+1F600, and so one sequence of four bytes.
    EXPECT_EQ(YString(u"\xD83D\xDE00").ToUTF8StdString(), "\xF0\x9F\x98\x80");
    // A surrogate without its partner is left out and the text after it is kept. The literal is in
    // two parts because the hexadecimal escape would otherwise take the A as another digit.
    EXPECT_EQ(YString(u"\xD800"
                      u"A")
                  .ToUTF8StdString(),
              "A");
    EXPECT_EQ(YString(u"\xDC00").ToUTF8StdString(), "");
    EXPECT_EQ(YString("plain").ToUTF8StdString(), "plain");
    EXPECT_EQ(YString::FromLatin1("\xE9").ToUTF8StdString(), "\xC3\xA9");
}

TEST(TextAppenderTest, AppendsInPiecesAndAtTheEnd)
{
    YString target = "x";
    {
        TextAppender appender(target);
        for (int i = 0; i < 600; ++i)
            appender.Put(static_cast<char16_t>('a' + i % 26));
        appender.Put(YString("--"));
        appender.Put(u'\0');  // a zero character is kept, not an end mark
        appender.Put(u'z');
        // The target is sure to hold all the text only after a flush, so one comes before its
        // length is read.
        appender.Flush();
        EXPECT_EQ(target.Length(), 1 + 600 + 2 + 2);
        // A flush with nothing pending must not append the last piece a second time.
        appender.Flush();
        EXPECT_EQ(target.Length(), 605);
    }
    // Checked after the appender is gone, so text added twice by its destructor would show up in
    // the length-dependent positions that follow or in an earlier check.
    EXPECT_EQ(target.Mid(1, 600), MakeText(600));
    EXPECT_EQ(target[603], u'\0');
    EXPECT_EQ(target[604], u'z');
}

TEST(YStringTest, AsciiCaseChangesTouchOnlyAsciiLetters)
{
    // Letters beyond ASCII stay as they are: in the last row U+00C9, U+00E9 and U+0130 are the
    // same in all three columns, and only t and i change.
    struct Case {
        const char16_t* text;
        const char16_t* lower;
        const char16_t* upper;
    } cases[] = {
        {u"", u"", u""},
        {u"Hello, World 42", u"hello, world 42", u"HELLO, WORLD 42"},
        {u"@[`{", u"@[`{", u"@[`{"},  // the neighbours of both letter ranges
        {u"\u00C9t\u00E9 \u0130i", u"\u00C9t\u00E9 \u0130i", u"\u00C9T\u00E9 \u0130I"},
    };
    for (const Case& c : cases) {
        YString lower(c.text);
        lower.ToLowerAscii();
        EXPECT_EQ(lower.ToU16String(), std::u16string(c.lower));
        YString upper(c.text);
        upper.ToUpperAscii();
        EXPECT_EQ(upper.ToU16String(), std::u16string(c.upper));
    }
    // A literal with nothing to change stays that literal; one with letters becomes a copy.
    YString digits("123-abc");
    const char* literal = digits.LiteralChars();
    digits.ToLowerAscii();
    EXPECT_EQ(digits.LiteralChars(), literal);
    digits.ToUpperAscii();
    EXPECT_EQ(Narrow(digits), "123-ABC");
    // LiteralChars gives null once the text is no longer a literal.
    EXPECT_EQ(digits.LiteralChars(), nullptr);
    // A shared text changes in this copy only.
    YString a(u"abc");
    YString b = a;
    b.ToUpperAscii();
    EXPECT_EQ(Narrow(a), "abc");
    EXPECT_EQ(Narrow(b), "ABC");
}

// --- block storage --------------------------------------------------------------------------------

namespace {

// Fills a block's characters with a pattern that tells blocks apart.
void FillBlock(char16_t* chars, int32_t n, uint32_t id)
{
    // Id 2 starts at 262 and counts up from there, wrapping at 16 bits, so characters written by a
    // neighbouring block do not match.
    for (int32_t i = 0; i < n; ++i)
        chars[i] = static_cast<char16_t>((id * 131 + static_cast<uint32_t>(i)) & 0xFFFF);
    // Writes index n too, so the memory must hold n characters plus the terminator.
    chars[n] = 0;
}

// Repeats the formula of FillBlock, so the two have to change together. The terminator is checked
// as well, which catches a write just past the characters.
bool BlockHolds(const char16_t* chars, int32_t n, uint32_t id)
{
    for (int32_t i = 0; i < n; ++i)
        if (chars[i] != static_cast<char16_t>((id * 131 + static_cast<uint32_t>(i)) & 0xFFFF))
            return false;
    return chars[n] == 0;
}

}  // namespace

TEST(YStringBlockTest, EverySizeHoldsItsCharactersAndGrowsWithThem)
{
    // Character counts at both sides of each capacity step, pooled sizes and the heap beyond.
    const int32_t counts[] = {0, 1, 3, 4, 11, 12, 27, 28, 59, 60, 123, 124, 251, 252, 507, 508, 1019, 1020, 3000};
    // Holds each block until the end, so that all of them are live together when the patterns are
    // checked.
    std::vector<char16_t*> blocks;
    uint32_t id = 0;
    for (int32_t n : counts) {
        // Several of each, so neighbours in one slab are written and checked too.
        for (int k = 0; k < 40; ++k) {
            char16_t* b = YStringBlock::Allocate(n);
            EXPECT_EQ(YStringBlock::GetCapacity(b), YStringBlock::CapacityFor(n)) << n;
            EXPECT_EQ(YStringBlock::GetRefCount(b), 1);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
            // Fills the whole capacity rather than just n characters, so that blocks overlapping
            // in their last bytes would be noticed.
            FillBlock(b, YStringBlock::CharsFor(YStringBlock::GetCapacity(b)), id++);
            blocks.push_back(b);
        }
    }
    // The check walks the blocks in the order they were filled, so counting from 0 again gives
    // each one its own id.
    id = 0;
    for (char16_t* b : blocks)
        EXPECT_TRUE(BlockHolds(b, YStringBlock::CharsFor(YStringBlock::GetCapacity(b)), id++));

    // Growing keeps the characters: within the pooled sizes, out of them and within the heap.
    const struct {
        int32_t from;
        int32_t to;
    } grows[] = {{3, 4}, {11, 200}, {500, 1019}, {1019, 1020}, {600, 5000}, {3000, 9000}, {100, 50}};
    for (const auto& g : grows) {
        char16_t* b = YStringBlock::Allocate(g.from);
        FillBlock(b, g.from, 7);
        // Growing may move the characters, so only the returned pointer may be used afterwards. In
        // the last pair, 100 to 50, the capacity stays as it was.
        b = YStringBlock::Grow(b, g.to);
        EXPECT_EQ(YStringBlock::GetCapacity(b),
                  std::max(YStringBlock::CapacityFor(g.from), YStringBlock::CapacityFor(g.to)));
        EXPECT_EQ(YStringBlock::GetRefCount(b), 1);
        EXPECT_TRUE(BlockHolds(b, g.from, 7)) << g.from << " to " << g.to;
        blocks.push_back(b);
    }
    for (char16_t* b : blocks)
        YStringBlock::Release(b);
}

TEST(YStringBlockTest, FreedBlocksGoBackAndTheirMemoryIsReturned)
{
    // The count covers the whole process and other tests may have left slabs behind, so only
    // differences from this reading mean anything.
    const int64_t before = YStringBlock::GetPooledSlabCount();
    // On a thread of its own, so that its cached blocks go back when it ends.
    std::thread([before] {
        std::vector<YString> texts;
        // Lengths of 300 to 499 take 610 to 1008 bytes, so all of the blocks have 1024 bytes,
        // about 5 MB together.
        for (int i = 0; i < 5000; ++i)
            texts.push_back(MakeText(300 + i % 200));
        EXPECT_GE(YStringBlock::GetPooledSlabCount(), before + 150);
        // Released in a different order from the one they were made in.
        for (size_t i = 0; i < texts.size(); i += 2)
            texts[i] = YString();
        texts.clear();
    }).join();
    // Only a few empty slabs stay for the next tree.
    EXPECT_LE(YStringBlock::GetPooledSlabCount(), before + 8);
}

TEST(YStringBlockTest, BlocksMadeOnOneThreadAreFreedOnAnother)
{
    // Producers make texts of every pooled size, consumers check and free them; the texts' own
    // copies and releases cross the threads too.
    constexpr int Pairs = 3;
    constexpr int PerProducer = 6000;
    const int64_t before = YStringBlock::GetPooledSlabCount();
    // A queue between one producer and one consumer; the lock guards both the items and the done
    // flag.
    struct Channel {
        std::mutex lock;
        std::vector<std::pair<uint32_t, YString>> items;
        bool done = false;
    };
    // Sized once before any thread starts: the threads keep references into it, and a Channel
    // holding a mutex cannot be moved.
    std::vector<Channel> channels(Pairs);
    std::vector<std::thread> threads;
    // Each consumer writes only its own element, and the totals are read after the joins, so no
    // lock is needed.
    std::vector<int> bad(Pairs, 0);
    for (int p = 0; p < Pairs; ++p) {
        threads.emplace_back([&channels, p] {
            for (int i = 0; i < PerProducer; ++i) {
                const uint32_t id = static_cast<uint32_t>(p * PerProducer + i);
                // Gives lengths from 24 to 1023. As 37 and 1000 share no factor, any 1000 ids in a
                // row produce each length once.
                const int32_t n = 24 + static_cast<int32_t>(id * 37 % 1000);
                YString text;
                // The room has to exist before FillBlock writes n characters and a zero; the
                // length is set once they are in place.
                text.Reserve(n);
                FillBlock(text.GetWritableChars(), n, id);
                text.SetLength(n);
                YString kept = text;  // a copy that this thread drops later
                // Declared after kept, so the lock is released before kept is dropped. The
                // consumer may then be releasing the same block at that moment, which is the
                // crossing this test wants.
                std::lock_guard<std::mutex> guard(channels[p].lock);
                channels[p].items.emplace_back(id, std::move(text));
            }
            std::lock_guard<std::mutex> guard(channels[p].lock);
            channels[p].done = true;
        });
        threads.emplace_back([&channels, &bad, p] {
            for (;;) {
                // Local to one pass, so the texts received are destroyed on this thread and
                // outside the lock.
                std::vector<std::pair<uint32_t, YString>> taken;
                bool done;
                {
                    std::lock_guard<std::mutex> guard(channels[p].lock);
                    taken.swap(channels[p].items);
                    // Read under the same lock as the swap, so done together with an empty batch
                    // proves that nothing more can arrive. If done comes with a last batch, one
                    // more pass ends the loop.
                    done = channels[p].done;
                }
                for (auto& [id, text] : taken)
                    if (!BlockHolds(text.WideChars(), text.Length(), id))
                        ++bad[p];
                if (done && taken.empty())
                    return;
                std::this_thread::yield();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int p = 0; p < Pairs; ++p)
        EXPECT_EQ(bad[p], 0);
    EXPECT_LE(YStringBlock::GetPooledSlabCount(), before + 8 * 8);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, asked in a nested condition because a preprocessor without
// it could not parse the call; GCC defines __SANITIZE_ADDRESS__ instead.
#define BLOCK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BLOCK_TEST_ASAN 1
#endif

#if defined(BLOCK_TEST_ASAN)
TEST(YStringBlockDeathTest, ReadsPastABlockAndAfterItsReleaseAreReported)
{
    // A block of 256 bytes holds 123 characters with the terminator at index 123, so index 124 is
    // the first one outside. The volatile pointer keeps the unused read from being optimised away.
    EXPECT_DEATH(
        {
            char16_t* b = YStringBlock::Allocate(100);  // 256 bytes
            volatile const char16_t* past = b + YStringBlock::CharsFor(256) + 1;
            (void)*past;
        },
        "use-after-poison|buffer-overflow");
    // The block has a single owner, so this release frees it and the read that follows must end
    // the process.
    EXPECT_DEATH(
        {
            char16_t* b = YStringBlock::Allocate(100);
            volatile char16_t* gone = b;
            YStringBlock::Release(b);
            (void)*gone;
        },
        "use-after-poison|use-after-free");
}
#endif
