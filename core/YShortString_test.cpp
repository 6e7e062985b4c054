/*
 * Checks the storage rules that hold compact strings, keys, buffers and pool records together:
 * when text is inline, when a block is shared, and when memory is owned. Most string tests build a
 * source of known form, act on it, then compare mode, character pointer and reference count as
 * well as the text, because a wrong copy can still read correctly. Lengths are picked around two
 * limits, 23 characters inline here and 59 in YString. Buffer tests compare block addresses in the
 * same way, and the pool test relies on the exact order in which records come back.
 */
#include "core/YShortString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"

namespace {

// The result is inline in the YString up to 59 characters and in a block beyond that, so the
// length chosen by a caller also picks the storage form.
YString Repeat(char16_t c, int32_t n)
{
    YString s;
    s.AppendRepeated(c, n);
    return s;
}

// A YString of n characters held in a heap block (built past the inline limit, then cut).
YString HeapText(int32_t n)
{
    // The 100 characters force a block, and removing everything from n on leaves that block in
    // place. A 24-character result therefore still reports the capacity of 256 bytes.
    YString s = Repeat(u'h', 100);
    s.Remove(n, 1000);
    return s;
}

// Returns a marker text when nothing is thrown, so a missing exception shows up as a readable
// mismatch. Exceptions of other types pass through to the test framework.
template <class F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "(no exception)";
}

}  // namespace

TEST(YShortStringTest, CopyFollowsTheInlineLimitOf23)
{
    // Sources are made inside the loop: copying a short Heap YString would make it Inline.
    struct Case {
        const char* what;
        // A plain function pointer, so building the vector from its initializer list copies no
        // string and cannot change a source's form.
        YString (*make)();
        YString::Mode mode;
        int32_t capacity;  // block capacity in bytes, 0 when not Heap
        bool shares;       // the source's block is shared (count raised)
    };
    // With the terminating zero, 24 characters need 50 bytes and get a block of 64, while 59 need
    // 120 and get 128. A shared block keeps the source's 256.
    const std::vector<Case> cases = {
        {"literal", [] { return YString("a literal that is longer than twenty-three"); }, YString::Literal, 0, false},
        {"23 inline", [] { return Repeat(u'x', 23); }, YString::Inline, 0, false},
        {"24 from Inline YString", [] { return Repeat(u'x', 24); }, YString::Heap, 64, false},
        {"59 from Inline YString", [] { return Repeat(u'x', 59); }, YString::Heap, 128, false},
        {"24 from Heap YString", [] { return HeapText(24); }, YString::Heap, 256, true},
        {"23 from Heap YString", [] { return HeapText(23); }, YString::Inline, 0, false},
        {"empty", [] { return YString(); }, YString::Literal, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const YString source = c.make();
        const int32_t countBefore = source.GetRefCount();
        YShortString s(source);
        EXPECT_EQ(s.GetMode(), c.mode);
        EXPECT_EQ(s.Length(), source.Length());
        EXPECT_EQ(s.GetBlockCapacity(), c.capacity);
        EXPECT_EQ(s.ToString(), source);
        // An equal pointer and a raised count prove sharing. A text that was inline in the YString
        // must instead land in a new block with a single owner.
        if (c.shares) {
            EXPECT_EQ(s.WideChars(), source.WideChars());
            EXPECT_EQ(source.GetRefCount(), countBefore + 1);
        } else if (c.mode == YString::Heap) {
            EXPECT_NE(s.WideChars(), source.WideChars());
            EXPECT_EQ(s.GetRefCount(), 1);
        }
    }
}

TEST(YShortStringTest, BlocksMoveBetweenBothStringTypesAndReleaseOnce)
{
    // 80 characters exceed both inline limits, so a copy in either direction shares the block
    // instead of duplicating the text.
    YString big = Repeat(u'b', 80);
    {
        YShortString s(big);
        EXPECT_EQ(big.GetRefCount(), 2);
        YString back = s;  // 80 characters: the block is shared again
        EXPECT_EQ(back.WideChars(), big.WideChars());
        EXPECT_EQ(big.GetRefCount(), 3);
        // The move hands over the reference without raising the count. The source becomes an empty
        // literal, so its destructor has nothing to release.
        YShortString moved(std::move(s));
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_EQ(s.GetMode(), YString::Literal);
        EXPECT_EQ(big.GetRefCount(), 3);
    }
    // Three strings have left the scope, but only two held a reference: 3 falls to 1, which a
    // double release by the moved-from string would break.
    EXPECT_EQ(big.GetRefCount(), 1);
}

TEST(YShortStringTest, EditsMakeSharedAndLiteralTextPrivate)
{
    YString big = Repeat(u'q', 30);
    // 30 characters would stay inline in the YString. Reserving 60 passes its limit of 59 and
    // creates the block that the next copy has to share.
    big.Reserve(60);  // a block
    YShortString s(big);
    ASSERT_EQ(s.WideChars(), big.WideChars());
    // The block has two owners here, so the string must get a private copy before the first
    // character is written.
    EXPECT_EQ(s.ReplaceChar(u'q', u'z'), 30);
    EXPECT_EQ(big, Repeat(u'q', 30));  // the other owner keeps its text
    EXPECT_EQ(s.ToString(), Repeat(u'z', 30));
    EXPECT_TRUE(s == Repeat(u'z', 30));
    EXPECT_TRUE(Repeat(u'z', 30) == s);
    EXPECT_FALSE(s == Repeat(u'z', 29));
    EXPECT_EQ(big.GetRefCount(), 1);

    // Static because the string keeps only a pointer to the array, and named so that the array can
    // be checked after the append.
    static const char literal[] = "abc";
    YShortString lit = "abc";
    lit = YShortString::FromLiteral(literal);
    lit.Append(YString("def"));
    EXPECT_EQ(lit.ToString(), YString("abcdef"));
    EXPECT_EQ(lit.GetMode(), YString::Inline);
    EXPECT_STREQ(literal, "abc");

    // Reserve on a shared block with less than the length keeps the first n characters.
    YShortString shared(big);
    shared.Reserve(3);
    EXPECT_EQ(shared.GetMode(), YString::Inline);
    EXPECT_EQ(shared.ToString(), YString("qqq"));
    EXPECT_EQ(big.Length(), 30);

    // Appending to itself doubles the text, across the inline limit.
    YShortString twice = YString(u"0123456789ab");
    // Source and destination are the same object, and 12 + 12 = 24 characters no longer fit
    // inline. The old characters must stay readable while the text moves to a block.
    twice.Append(twice);
    EXPECT_EQ(twice.ToString(), YString(u"0123456789ab0123456789ab"));
    EXPECT_EQ(twice.GetMode(), YString::Heap);
    EXPECT_EQ(twice.GetBlockCapacity(), 64);

    EXPECT_EQ(YShortString().ReplaceChar(u'a', u'b'), 0);
    // The width counts digits and not the sign: 5 is padded to 005 and the minus goes in front,
    // giving four characters.
    EXPECT_EQ(YShortString::FromInteger(-5, 10, 3, u'0').ToString(), YString("-005"));
    EXPECT_EQ(YShortString::FromDouble(0.5, 6).ToString(), YString("0.500000"));
}

TEST(YShortStringTest, EveryStringEditReachesTheCompactForm)
{
    // Trims and inserts across the inline limit.
    YShortString s = YString(u"  name  ");
    s.Edit([](YString& t) {
        t.TrimLeft();
        t.TrimRight();
    });
    EXPECT_EQ(s.ToString(), YString("name"));
    EXPECT_EQ(s.GetMode(), YString::Inline);
    // 4 + 20 = 24 is one past the inline limit. The edited YString still holds that inline, so
    // copying it back allocates a new block.
    s.Edit([](YString& t) { t.Insert(0, Repeat(u'x', 20)); });
    EXPECT_EQ(s.Length(), 24);
    EXPECT_EQ(s.GetMode(), YString::Heap);
    EXPECT_EQ(s.GetBlockCapacity(), 64);

    // A block shared with another owner: only this string changes; results come out by capture.
    YString other = HeapText(40);
    YShortString shared(other);
    int32_t replaced = 0;
    // At 40 characters the working YString takes its own inline copy, so the edit never touches
    // the block that the other owner still uses.
    shared.Edit([&replaced](YString& t) { replaced = t.Replace(YString("h"), YString("H"), true); });
    EXPECT_EQ(replaced, 40);
    EXPECT_EQ(shared.ToString(), Repeat(u'H', 40));
    EXPECT_EQ(other, Repeat(u'h', 40));
    EXPECT_EQ(other.GetRefCount(), 1);

    // A long text in a block this string owns alone is edited in place, not copied.
    YShortString own = HeapText(80);
    const char16_t* before = own.WideChars();
    // Edit shares the block with its working YString (count 2), then empties this string (count
    // 1). The change therefore finds an unshared block, and copying back returns the same one.
    own.Edit([](YString& t) { t.ReplaceChar(u'h', u'k'); });
    EXPECT_EQ(own.WideChars(), before);
    EXPECT_EQ(own.ToString(), Repeat(u'k', 80));

    // A literal is never written.
    static const char literal[] = "abc";
    YShortString lit = YShortString::FromLiteral(literal);
    lit.Edit([](YString& t) { t.Remove(0, 1); });
    EXPECT_EQ(lit.ToString(), YString("bc"));
    EXPECT_STREQ(literal, "abc");
}

TEST(YKeyTest, HashesFoldAsciiCaseOnly)
{
    struct Case {
        YString name;
        uint32_t hash;
    };
    // Narrow and wide names must hash alike, since the hash runs over character values after
    // folding A to Z. The empty name is fixed at 0.
    const std::vector<Case> cases = {
        {YString("min"), 0xfe30e6f3u},
        {YString("MIN"), 0xfe30e6f3u},
        {YString(u"Min"), 0xfe30e6f3u},
        {YString("max"), 0x606068c4u},
        {YString(), 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.ToUTF8StdString());
        EXPECT_EQ(HashKeyName(c.name), c.hash);
        EXPECT_EQ(YKey(c.name).GetHash(), c.hash);
    }
    // Fixed names: a literal and a compile-time hash.
    static constinit YKey fixed("min");
    EXPECT_EQ(fixed.hash, 0xfe30e6f3u);
    EXPECT_TRUE(fixed.name.IsLiteral());
    // Ties the compile-time overload to the value the table expects from the run-time one; if they
    // differed, fixed keys would never match keys built from text.
    static_assert(HashKeyName("max", 3) == 0x606068c4u);
    // Letters above 127 are hashed as they are: different keys.
    EXPECT_NE(HashKeyName(YString(u"\u00C4")), HashKeyName(YString(u"\u00E4")));
}

TEST(YKeyTest, SetNameAndCompare)
{
    YKey key("Width");
    EXPECT_EQ(key.Compare(YKey(YString(u"WIDTH"))), 0);
    EXPECT_NE(key.Compare(YKey("height")), 0);

    // At 42 characters the name lives in a block, so an unchanged pointer later shows that no copy
    // was made.
    key.SetName(YString(u"a-name-longer-than-twenty-three-characters"));
    const char16_t* chars = key.name.WideChars();
    const uint32_t expected = HashKeyName(YString("a-name-longer-than-twenty-three-characters"));
    EXPECT_EQ(key.hash, expected);
    // The argument aliases the member being replaced. Releasing the old name first would destroy
    // the very text to be copied.
    key.SetName(key.name);  // its own name: untouched, hash still right
    EXPECT_EQ(key.name.WideChars(), chars);
    EXPECT_EQ(key.name.GetRefCount(), 1);
    EXPECT_EQ(key.hash, expected);

    key.SetNameFormatted(YFormatter("Item{0}").Arg(7));
    EXPECT_EQ(key.GetNameString(), YString("Item7"));
    EXPECT_EQ(key.hash, HashKeyName(YString("item7")));
}

TEST(YBufferTest, BorrowedBlocksAreNeverFreedOrReallocated)
{
    // An array on the stack, which must never reach free or realloc.
    char outside[8] = "abcdefg";
    {
        YBuffer b;
        b.Attach(outside, 8);
        EXPECT_TRUE(b.IsBorrowed());
        b.Free();
        EXPECT_EQ(b.data, nullptr);
        EXPECT_FALSE(b.IsBorrowed());
        b.Attach(outside, 8);
        // Only the first four bytes are carried over, and they go to a new block because the array
        // may not be resized.
        b.Resize(4);  // takes an owned copy
        EXPECT_FALSE(b.IsBorrowed());
        EXPECT_NE(b.data, static_cast<void*>(outside));
        EXPECT_EQ(std::memcmp(b.data, "abcd", 4), 0);
        b.Attach(outside, 8);  // frees the owned copy, borrows again
    }                          // destruction leaves the borrowed block alone
    EXPECT_STREQ(outside, "abcdefg");

    YBuffer owned(4);
    std::memcpy(owned.data, "wxyz", 4);
    YBuffer copy(owned);
    EXPECT_NE(copy.data, owned.data);
    EXPECT_EQ(copy.size, 4);
    EXPECT_EQ(std::memcmp(copy.data, "wxyz", 4), 0);
}

TEST(YBufferTest, ResizeAndFreeFollowKeepCapacity)
{
    YBuffer keep(100);
    keep.SetKeepCapacity(true);
    void* block = keep.data;
    // The request is below the current 100 bytes, so both block and size stay. For such a buffer,
    // size means what is allocated.
    keep.Resize(10);
    EXPECT_EQ(keep.data, block);
    EXPECT_EQ(keep.size, 100);
    keep.Free();
    EXPECT_EQ(keep.data, block);
    keep.Free(true);
    EXPECT_EQ(keep.data, nullptr);
    EXPECT_EQ(keep.size, 0);

    YBuffer normal(100);
    std::memset(normal.data, 7, 100);
    normal.Resize(10);
    EXPECT_EQ(normal.size, 10);
    normal.Resize(20);
    // Byte 9 is the last one to survive the cut to 10 bytes. Bytes 10 to 19 are uninitialised
    // after growing, so they are not read.
    EXPECT_EQ(static_cast<uint8_t*>(normal.data)[9], 7);
    normal.Free();
    EXPECT_EQ(normal.data, nullptr);
    EXPECT_EQ(MessageOf([&] { normal.Resize(-1); }), "Invalid buffer size.");
}

TEST(YBufferTest, GetStringLength)
{
    YBuffer b(3);
    // The third byte copied is the literal's zero. Offset 2 is thus a valid empty text, while
    // offset 3 equals the size and is already outside.
    std::memcpy(b.data, "ab", 3);
    EXPECT_EQ(b.GetStringLength(0), 2);
    EXPECT_EQ(b.GetStringLength(2), 0);
    EXPECT_EQ(MessageOf([&] { b.GetStringLength(3); }), "Invalid buffer GetStringLength call.");
    EXPECT_EQ(MessageOf([&] { b.GetStringLength(-1); }), "Invalid buffer GetStringLength call.");
    // No zero lies within the two bytes, so the search has to stop at the buffer's size.
    YBuffer unterminated(2);
    std::memcpy(unterminated.data, "ab", 2);
    EXPECT_EQ(MessageOf([&] { unterminated.GetStringLength(0); }), "Not a terminated string for GetStringLength.");
    EXPECT_EQ(MessageOf([] { YBuffer().GetStringLength(0); }), "Invalid buffer GetStringLength call.");
}

TEST(YBufferTest, StringToBufferBorrowsWideTextAndWidensLiterals)
{
    YString wide(u"h\u00E9");
    YBuffer b;
    // Two characters and the terminating zero make 6 bytes. The buffer points into the string, so
    // it is valid only while that text stays in place.
    wide.ToBuffer(b, true);
    EXPECT_TRUE(b.IsBorrowed());
    EXPECT_EQ(b.data, static_cast<const void*>(wide.WideChars()));
    EXPECT_EQ(b.size, 6);

    YString literal("ab");
    // A literal has no 16-bit characters to lend, so the buffer gets owned memory: two units, 4
    // bytes, without the zero.
    literal.ToBuffer(b, false);
    EXPECT_FALSE(b.IsBorrowed());
    ASSERT_EQ(b.size, 4);
    const auto* units = static_cast<const char16_t*>(b.data);
    EXPECT_EQ(units[0], u'a');
    EXPECT_EQ(units[1], u'b');
}

TEST(BufferRecordPoolTest, ChunksOf162AndMostRecentFirstReuse)
{
    // A private pool, so the chunk count starts at zero whatever other tests have taken from the
    // global one.
    BufferRecordPool pool;
    std::vector<void*> records;
    for (int i = 0; i < 162; ++i)
        records.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 1);
    for (int i = 1; i < 162; ++i)
        EXPECT_EQ(static_cast<char*>(records[i]) - static_cast<char*>(records[i - 1]), BufferRecordPool::RecordBytes);
    // The first chunk is used up: (4096 - 192) / 24 gives 162 records, with 16 bytes left over.
    void* first = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2);
    pool.Free(records[10]);
    pool.Free(records[20]);
    EXPECT_EQ(pool.Allocate(), records[20]);
    EXPECT_EQ(pool.Allocate(), records[10]);
    // The returned list is empty again, so this record follows the first one in the second chunk.
    EXPECT_NE(pool.Allocate(), first);

    YBuffer* buffer = BufferRecordPool::NewBuffer();
    buffer->Resize(1000);
    BufferRecordPool::DeleteBuffer(buffer);  // frees the bytes, returns the record
    // The new buffer occupies the record just returned, so the old pointer refers to it and the
    // last call can delete it.
    EXPECT_EQ(BufferRecordPool::NewBuffer(), buffer);
    BufferRecordPool::DeleteBuffer(buffer);
}

TEST(YShortStringTest, FillingThroughReserveFromEveryStartingForm)
{
    // Reserve(n), GetWritableChars, write n characters, SetLength(n): the text is exactly what was
    // written, its storage follows the inline limit of 23, and another owner of the old text keeps it.
    static const char literal[] = "literal";
    const YString sharedSource = HeapText(40);
    const struct {
        const char* start;
        int32_t n;
    } cases[] = {{"empty", 0},   {"empty", 5},    {"empty", 23},   {"empty", 24},  {"empty", 300},
                 {"literal", 3}, {"literal", 23}, {"literal", 40}, {"inline", 4},  {"inline", 60},
                 {"shared", 10}, {"shared", 40},  {"shared", 90},  {"unique", 10}, {"unique", 200}};
    for (const auto& c : cases) {
        YShortString s;
        const std::string start = c.start;
        if (start == "literal")
            s = YShortString::FromLiteral(literal);
        else if (start == "inline")
            s = YShortString(YString(u"inline"));
        else if (start == "shared")
            s = YShortString(sharedSource);
        else if (start == "unique")
            s = YShortString(HeapText(30));
        // Needed even for n = 0: it turns the empty literal into inline storage, and SetLength may
        // write its zero only into writable storage.
        s.Reserve(c.n);
        char16_t* out = s.GetWritableChars();
        for (int32_t i = 0; i < c.n; ++i)
            out[i] = static_cast<char16_t>(u'A' + i % 26);
        s.SetLength(c.n);
        SCOPED_TRACE(start + " " + std::to_string(c.n));
        ASSERT_EQ(s.Length(), c.n);
        for (int32_t i = 0; i < c.n; ++i)
            ASSERT_EQ(s.CharAt(i), static_cast<char16_t>(u'A' + i % 26));
        EXPECT_EQ(s.WideChars()[c.n], 0);
        // A block with a single owner is kept even when n would fit inline, so "unique" with 10
        // stays Heap while "shared" with 10 becomes Inline.
        EXPECT_EQ(s.GetMode(),
                  c.n <= YShortString::MaxInlineLength && start != "unique" ? YString::Inline : YString::Heap);
        if (s.GetMode() == YString::Heap) {
            EXPECT_GE(YStringBlock::CharsFor(s.GetBlockCapacity()), c.n);
        }
    }
    EXPECT_EQ(sharedSource, HeapText(40));
    EXPECT_EQ(sharedSource.GetRefCount(), 1);
    EXPECT_STREQ(literal, "literal");
}
