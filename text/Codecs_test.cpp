/*
 * Checks the text codecs from name lookup and table contents through whole-buffer Encode and
 * Decode to buffered line reading and writing. Byte-level cases go through PieceStream:
 * ReadAllLines drives a reader over it until the codec reports the end, and WriteThrough captures
 * what a writer sent on and what it still holds. Many tests repeat the same input with tiny and
 * large buffers, because the result must not depend on where a refill or flush falls. The name map
 * and the reverse maps of the code pages are shared by the whole process, so the last tests clear
 * them explicitly before checking how they are built again.
 */
#include "text/Codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Units;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies into a vector because that has the equality and printing EXPECT_EQ needs.
Bytes ToBytes(const YBuffer& b)
{
    return Bytes(b.GetData(), b.GetData() + b.GetSize());
}

YBuffer ToBuffer(const Bytes& bytes)
{
    YBuffer b(static_cast<int64_t>(bytes.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(b.GetData(), bytes.data(), bytes.size());
    return b;
}

std::string NameOf(const YCodec& codec)
{
    return codec.GetName().ToUTF8StdString();
}

// The cast is unchecked, so the name must belong to a code page. An unknown name throws in the
// lookup and never reaches the cast.
const YCodecCodePage& PageNamed(const char* name)
{
    return static_cast<const YCodecCodePage&>(GetCodecByName(YString::FromLatin1(name)));
}

char16_t Upper(const char* page, int byte)
{
    // The table covers only the upper half, so byte must lie in 0x80 to 0xFF; 0xE9 reads entry
    // 0x69.
    return PageNamed(page).GetTable().upper[byte - 0x80];
}

// A stream that hands out its bytes in pieces of at most `piece` (short reads are allowed) and
// can fail instead of reporting the end.
class PieceStream : public YStream {
public:
    PieceStream(Bytes bytes, int64_t piece, bool failAtEnd = false)
        : bytes(std::move(bytes)), piece(piece), failAtEnd(failAtEnd)
    {
    }
    // Returns 0 at the end of the bytes, or throws there when failAtEnd is set.
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t left = static_cast<int64_t>(bytes.size()) - at;
        // The failure comes only once the last byte has been handed out, so a reader has seen all
        // the data before the exception.
        if (left == 0 && failAtEnd)
            ThrowException("disk gone", 256);
        // The tightest limit wins: a request for 4 with piece 1 and 3 bytes left yields 1.
        const int64_t n = std::min({count, piece, left});
        if (n > 0)
            std::memcpy(buffer, bytes.data() + at, static_cast<size_t>(n));
        at += n;
        return n;
    }
    // Takes the whole block at once; piece limits reads only.
    void Write(const void* p, int64_t n) override
    {
        written.insert(written.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        ++writes;
    }

    Bytes bytes;
    int64_t piece;
    bool failAtEnd;
    int64_t at = 0;
    Bytes written;
    int writes = 0;
};

// Pairs the return value with the text, so a test also sees what a failing ReadLine leaves in the
// line.
struct LineResult {
    bool got;
    std::u16string line;
    bool operator==(const LineResult&) const = default;
};

// Calls ReadLine on one reader until it returns false. The reader must live across the calls,
// since it carries the unread bytes from one line to the next.
std::vector<LineResult> ReadAllLines(const YCodec& codec, const Bytes& bytes, int64_t bufferSize,
                                     int64_t piece = 1 << 20, bool failAtEnd = false)
{
    PieceStream stream(bytes, piece, failAtEnd);
    TextByteReader reader;
    reader.source = &stream;
    reader.buffer = YBuffer(bufferSize);
    std::vector<LineResult> lines;
    // The bound turns a codec that never reports the end into a failed comparison instead of a
    // hang.
    for (int guard = 0; guard < 1000; ++guard) {
        // Old content in the line shows that ReadLine replaces it rather than appending, also when
        // it returns false.
        YString line("stale");
        const bool got = codec.ReadLine(reader, line);
        // Stored before the check for the end, so every complete result finishes with a {false,
        // ""} entry.
        lines.push_back({got, Units(line)});
        if (!got)
            break;
    }
    return lines;
}

// --- names ------------------------------------------------------------------------------------

TEST(CodecsTest, LookupByNameAndAlias)
{
    struct Case {
        const char* name;
        const char* codec;  // GetName of the codec found
    };
    // The expected value is the name the codec reports, not the one asked for: "cp1252" gives
    // "windows-1252". An empty name selects ASCII, and letter case does not matter.
    const Case cases[] = {
        {"", "ascii"},
        {"UTF-8", "utf8"},
        {"Utf8", "utf8"},
        {"utf-16", "utf16"},
        {"UTF16", "utf16"},
        {"latin2", "ISO-8859-2"},
        {"ISO-8859-1", "windows-1252"},
        {"iso-8859-1", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"KOI8-RU", "KOI8-U"},
        {"ISO-8859-10:1992", "ISO-8859-10"},
        {"apple roman", "Apple Roman"},
        {"HP-ROMAN8", "roman8"},
        {"ISO 8859-8-I", "ISO-8859-8"},
        {"ISO-8859-8-I", "ISO-8859-8"},  // the registered name, as documents declare it
        {"ASMO-708", "ISO-8859-6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(GetCodecByName(YString::FromLatin1(c.name))), c.codec) << c.name;
    // Accents are ignored like case (the comparison of the name map).
    EXPECT_EQ(NameOf(GetCodecByName(YString(u"\u00DCTF-8"))), "utf8");
    // Comparing addresses proves that the lookup returns the shared codec object, not an equal
    // copy.
    EXPECT_EQ(&GetCodecByName(YString("utf8")), &GetUTF8Codec());
    EXPECT_EQ(&GetCodecByName(YString()), &GetASCIICodec());
}

// Walks the tables themselves, so a new name or alias is covered without a change here. It also
// catches an alias that two pages claim, because the lookup could return only one of them.
TEST(CodecsTest, EveryNameAndAliasOfEveryCodePageFindsIt)
{
    for (int32_t i = 0; i < CodePageCount; ++i) {
        const YCodecCodePage& page = GetCodePageCodec(i);
        const CodePageTable& table = page.GetTable();
        EXPECT_EQ(&GetCodecByName(YString::FromLatin1(table.name)), &page) << table.name;
        EXPECT_EQ(NameOf(page), table.name);
        for (const char* alias : table.aliases) {
            // A null entry ends a list shorter than the array; a full list simply runs out.
            if (alias == nullptr)
                break;
            EXPECT_EQ(&GetCodecByName(YString::FromLatin1(alias)), &page) << alias;
        }
    }
    // Pins both ends of the index range: 0 and 27 are valid, and 28 throws instead of reading past
    // the tables.
    EXPECT_STREQ(GetCodePageCodec(0).GetTable().name, "KOI8-R");
    EXPECT_STREQ(GetCodePageCodec(27).GetTable().name, "roman8");
    EXPECT_THROW(GetCodePageCodec(28), YException);
}

TEST(CodecsTest, UnknownNamesThrow)
{
    // "ascii" is refused although the ASCII codec reports that name; only the empty name reaches
    // it here. " utf8" shows that surrounding blanks are not trimmed.
    for (const char* name : {"ascii", "US-ASCII", "latin1", "utf-32", "ISO-8859-15", " utf8"}) {
        try {
            GetCodecByName(YString::FromLatin1(name));
            // Reached only when the lookup returned. ADD_FAILURE records the failure without
            // throwing, so the loop goes on with the next name.
            ADD_FAILURE() << name;
        } catch (const YException& e) {
            // The message repeats the name exactly as it was passed in, blanks included.
            EXPECT_EQ(e.message.ToUTF8StdString(), std::string("No codec found for encoding ") + name + ".");
            EXPECT_EQ(e.code, 0);
            EXPECT_TRUE(e.title.IsEmpty());
        }
    }
}

// --- tables ------------------------------------------------------------------------------------

TEST(CodecsTest, TablesHoldThePublishedSetsWithTheDeviations)
{
    struct Case {
        const char* page;
        int byte;
        char16_t c;
    };
    // U+FFFD marks a byte the set leaves undefined. The ISO-8859-1 rows read the windows-1252
    // table, which is why 0x80 gives the euro sign there.
    const Case cases[] = {
        {"ISO-8859-1", 0x80, 0x20AC},
        {"windows-1252", 0x81, 0xFFFD},
        {"windows-1252", 0x9F, 0x0178},
        {"ISO-8859-1", 0xE9, 0x00E9},
        // ISO 8859-7 of 1987.
        {"ISO-8859-7", 0xA4, 0xFFFD},
        {"ISO-8859-7", 0xA5, 0xFFFD},
        {"ISO-8859-7", 0xAA, 0xFFFD},
        {"ISO-8859-7", 0xA1, 0x2018},
        {"greek", 0xC1, 0x0391},
        // ISO 8859-8 with the overline and without the direction marks.
        {"ISO-8859-8", 0xAF, 0x203E},
        {"ISO-8859-8", 0xFD, 0xFFFD},
        {"ISO-8859-8", 0xFE, 0xFFFD},
        {"hebrew", 0xE0, 0x05D0},
        {"roman8", 0x80, 0xFFFD},
        {"roman8", 0x9F, 0xFFFD},
        {"roman8", 0xA1, 0x00C0},
        {"KOI8-R", 0xC1, 0x0430},
        {"CP866", 0x80, 0x0410},
        {"CP850", 0x80, 0x00C7},
        {"Apple Roman", 0xDB, 0x20AC},
        {"latin2", 0xA1, 0x0104},
        {"CP874", 0x80, 0x20AC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Upper(c.page, c.byte), c.c) << c.page << " 0x" << std::hex << c.byte;
    // The 32 bytes 0x80 to 0x9F have no character in this set. Decoding must give one U+FFFD for
    // each of them, so undefined bytes are replaced and not dropped.
    const Bytes roman8Undefined = [] {
        Bytes b;
        for (int i = 0x80; i < 0xA0; ++i)
            b.push_back(static_cast<uint8_t>(i));
        return b;
    }();
    EXPECT_EQ(Units(PageNamed("roman8").Decode(ToBuffer(roman8Undefined))), std::u16string(32, u'\uFFFD'));
}

// --- ASCII -------------------------------------------------------------------------------------

TEST(CodecsTest, AsciiEncodesFoldedLowBytesAndDecodesEveryByte)
{
    const YCodec& ascii = GetASCIICodec();
    // Accented letters outside Latin-1 fold to their base letter: U+0101 becomes 'a' and U+0100
    // becomes 'A'. Other characters keep their low byte, so U+20AC becomes 0xAC.
    EXPECT_EQ(ToBytes(ascii.Encode(YString(u"\u0101\u00E9\u20AC\u0100x"), false)), (Bytes{0x61, 0xE9, 0xAC, 'A', 'x'}));
    // The second argument asks for a terminating zero, which an empty text gets as well.
    EXPECT_EQ(ToBytes(ascii.Encode(YString("ab"), true)), (Bytes{'a', 'b', 0}));
    EXPECT_EQ(ToBytes(ascii.Encode(YString(), true)), (Bytes{0}));
    // Bytes from 0x80 up keep their value as characters, and the first zero ends the text, so 'b'
    // is lost.
    EXPECT_EQ(Units(ascii.Decode(ToBuffer({'a', 0x80, 0xFF, 0, 'b'}))), u"a\u0080\u00FF");
    // Write takes the low 8 bits without folding.
    PieceStream sink({}, 1);
    TextByteWriter writer;
    writer.sink = &sink;
    writer.buffer = YBuffer(16);
    ascii.Write(writer, YString(u"\u0101\u20AC"));
    // Two bytes do not fill the 16-byte buffer, so they are still waiting in it and the sink has
    // received nothing. U+0101 gives 0x01 here, where Encode gives 0x61.
    EXPECT_EQ(Bytes(writer.buffer.GetData(), writer.buffer.GetData() + writer.count), (Bytes{0x01, 0xAC}));
}

// --- code pages --------------------------------------------------------------------------------

TEST(CodecsTest, CodePageEncodingDropsWhatTheSetLacks)
{
    const YCodec& cp1252 = GetCodecByName(YString("windows-1252"));
    EXPECT_EQ(ToBytes(cp1252.Encode(YString(u"\u20AC"), false)), (Bytes{0x80}));
    // U+0100 is not in the set and vanishes without a substitute, so four characters give three
    // bytes plus the terminator.
    EXPECT_EQ(ToBytes(cp1252.Encode(YString(u"a\u0100b\u00E9"), true)), (Bytes{'a', 'b', 0xE9, 0}));
    EXPECT_EQ(ToBytes(cp1252.Encode(YString(u"\u0100"), false)), Bytes{});
    EXPECT_EQ(Units(cp1252.Decode(ToBuffer({0x80, 'x', 0, 0x80}))), u"\u20ACx");
    // U+FFFD stands at several positions; it encodes to one of them.
    const Bytes b = ToBytes(cp1252.Encode(YString(u"\uFFFD"), false));
    // Must be an ASSERT, because the next check reads b[0].
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(Upper("windows-1252", b[0]), 0xFFFD);
}

// Checks the forward table against the reverse map over every page; a wrong entry in either shows
// up as a different byte.
TEST(CodecsTest, EveryDefinedCharacterOfEveryCodePageEncodesBackToItsByte)
{
    for (int32_t i = 0; i < CodePageCount; ++i) {
        const YCodecCodePage& page = GetCodePageCodec(i);
        for (int byte = 0x01; byte < 0x100; ++byte) {
            // Below 0x80 a code page matches ASCII, so only the upper half comes from the table.
            const char16_t c = byte < 0x80 ? char16_t(byte) : page.GetTable().upper[byte - 0x80];
            const Bytes got = ToBytes(page.Encode(YString(&c, 1), false));
            ASSERT_EQ(got.size(), 1u) << page.GetTable().name << " 0x" << std::hex << byte;
            // Several undefined bytes may share U+FFFD, so the byte it encodes to need not be the
            // one it came from.
            if (c != 0xFFFD) {
                EXPECT_EQ(got[0], byte) << page.GetTable().name << " 0x" << std::hex << byte;
            }
        }
    }
}

TEST(CodecsTest, ReverseMapFindsOnlyWhatItHolds)
{
    // Many characters sharing the low five bits overflow a bucket's four inline entries.
    char16_t upper[128];
    // Values step by 32, so their low five bits are all zero. They run from 0x10E0 at index 0 down
    // to 0x100 at index 127, which also rules out a map that relies on ascending input.
    for (int i = 0; i < 128; ++i)
        upper[i] = static_cast<char16_t>(0x100 + 32 * (127 - i));  // all in bucket 0, descending
    CodePageReverseMap map(upper);
    for (int i = 0; i < 128; ++i) {
        uint8_t byte = 0;
        ASSERT_TRUE(map.Find(upper[i], byte));
        // Index i of the table stands for byte 128 + i.
        EXPECT_EQ(byte, 128 + i);
    }
    uint8_t byte = 0;
    // 0x1100 shares bucket 0 with the stored characters but is not among them, so the search must
    // run to the end of the overflow and fail. The two lookups after it land in bucket 1, which is
    // empty.
    EXPECT_FALSE(map.Find(0x100 + 32 * 128, byte));
    EXPECT_FALSE(map.Find(0x101, byte));
    EXPECT_FALSE(map.Find(0x41, byte));
}

// --- UTF-16 ------------------------------------------------------------------------------------

TEST(CodecsTest, Utf16DecodesLittleEndianUnits)
{
    const YCodec& utf16 = GetUTF16Codec();
    // Decode keeps the byte order mark as U+FEFF; dropping it is left to the caller.
    EXPECT_EQ(Units(utf16.Decode(ToBuffer({0xFF, 0xFE, 0x41, 0x00}))), u"\uFEFFA");
    EXPECT_EQ(Units(utf16.Decode(ToBuffer({0x41, 0x00, 0xAC, 0x20, 0x42}))), u"A\u20AC");  // odd byte ignored
    // Only a whole zero unit ends the text. The zero high byte of 'A' does not.
    EXPECT_EQ(Units(utf16.Decode(ToBuffer({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}))), u"A");
    EXPECT_EQ(Units(utf16.Decode(ToBuffer({0x41}))), u"");
    // The terminator is one unit wide, so it adds two bytes.
    EXPECT_EQ(ToBytes(utf16.Encode(YString(u"A\u20AC"), true)), (Bytes{0x41, 0, 0xAC, 0x20, 0, 0}));
    EXPECT_EQ(ToBytes(utf16.Encode(YString("hi"), false)), (Bytes{'h', 0, 'i', 0}));
}

TEST(CodecsTest, Utf16ByteOrderMark)
{
    const YCodec& utf16 = GetUTF16Codec();
    {
        YMemoryStream stream;
        utf16.WriteByteOrderMark(stream);
        EXPECT_EQ(Bytes(stream.GetData(), stream.GetData() + stream.GetLength()), (Bytes{0xFF, 0xFE}));
        // Writing left the position behind the mark, so it has to go back before the mark can be
        // read.
        stream.Seek(0, YStream::FromStart);
        EXPECT_NO_THROW(utf16.ReadByteOrderMark(stream));
        EXPECT_EQ(stream.GetPosition(), 2);
    }
    struct Case {
        Bytes bytes;
        const char* message;
        int32_t code;
    };
    // A complete but wrong mark gives the header message with code 0. Fewer than two bytes give
    // the stream's own error with code 256.
    const Case cases[] = {
        {{0xFE, 0xFF}, "Invalid UTF8 header.", 0},
        {{0xEF, 0xBB, 0xBF}, "Invalid UTF8 header.", 0},
        {{0xFF}, "Could not read the required data from stream.", 256},
        {{}, "Could not read the required data from stream.", 256},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        if (!c.bytes.empty())
            stream.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        stream.Seek(0, YStream::FromStart);
        try {
            utf16.ReadByteOrderMark(stream);
            ADD_FAILURE() << c.message;
        } catch (const YException& e) {
            EXPECT_EQ(e.message.ToUTF8StdString(), c.message);
            EXPECT_EQ(e.code, c.code);
        }
    }
    // The other codecs have no mark: nothing is read or written.
    YMemoryStream stream;
    stream.Write("ab", 2);
    stream.Seek(0, YStream::FromStart);
    GetUTF8Codec().ReadByteOrderMark(stream);
    GetCodecByName(YString("latin2")).WriteByteOrderMark(stream);
    // A mark written or read here would have moved the position away from 0.
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetLength(), 2);
}

// --- line reading ------------------------------------------------------------------------------

TEST(CodecsTest, ReadLineSplitsAtLineFeedsAndZerosWhateverTheBufferSize)
{
    // The carriage return disappears and the line feed splits. A last line without a line feed
    // still counts, and only the call after it returns false.
    const std::vector<LineResult> expected = {{true, u"a"}, {true, u"b"}, {false, u""}};
    // The zero ends "a", the line feed right after it ends an empty line, and the carriage return
    // inside "bc" is dropped. The final line feed does not open another line.
    const std::vector<LineResult> withZero = {{true, u"a"}, {true, u""}, {true, u"bc"}, {false, u""}};
    const YCodec* eightBit[] = {&GetASCIICodec(), &GetUTF8Codec(), &GetCodecByName(YString("KOI8-R"))};
    for (const YCodec* codec : eightBit) {
        // Size 1 forces a refill before every byte, so lines must be gathered across refills.
        for (int64_t size : {1, 2, 3, 1024}) {
            EXPECT_EQ(ReadAllLines(*codec, {0x61, 0x0D, 0x0A, 0x62}, size), expected) << NameOf(*codec) << size;
            EXPECT_EQ(ReadAllLines(*codec, {'a', 0, 0x0A, 'b', 0x0D, 'c', 0x0A}, size, 1), withZero)
                << NameOf(*codec) << size;
        }
        EXPECT_EQ(ReadAllLines(*codec, {}, 16), (std::vector<LineResult>{{false, u""}}));
        // A lone carriage return is dropped, which leaves nothing to return as a line.
        EXPECT_EQ(ReadAllLines(*codec, {0x0D}, 16), (std::vector<LineResult>{{false, u""}}));
    }
    const std::vector<LineResult> nothing = {{false, u""}};
    for (int64_t size : {1, 2, 3, 5, 1024}) {
        for (int64_t piece : {1, 3, 1024}) {
            // One byte of room cannot hold a unit, so nothing is read. With odd sizes or pieces a
            // unit can arrive in halves, and the first half has to survive the refill.
            EXPECT_EQ(ReadAllLines(GetUTF16Codec(), {0x61, 0, 0x0D, 0, 0x0A, 0, 0x62, 0}, size, piece),
                      size < 2 ? nothing : expected)
                << size << " " << piece;
        }
    }
    // A last odd byte is no unit.
    EXPECT_EQ(ReadAllLines(GetUTF16Codec(), {0x61, 0, 0x62}, 3), (std::vector<LineResult>{{true, u"a"}, {false, u""}}));
    // A buffer without room reads nothing.
    EXPECT_EQ(ReadAllLines(GetASCIICodec(), {'a', '\n'}, 0), (std::vector<LineResult>{{false, u""}}));
}

TEST(CodecsTest, ReadLineMapsEachCodecsCharacters)
{
    // The same bytes go through two codecs: C3 A9 is one character in UTF-8 and two in
    // windows-1252.
    const Bytes bytes = {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0x0A, 0xF0, 0x9F, 0x98, 0x80};
    EXPECT_EQ(ReadAllLines(GetCodecByName(YString("windows-1252")), bytes, 4),
              (std::vector<LineResult>{
                  {true, u"\u00C3\u00A9\u00E2\u201A\u00AC"}, {true, u"\u00F0\u0178\u02DC\u20AC"}, {false, u""}}));
    EXPECT_EQ(ReadAllLines(GetASCIICodec(), {0xE9, 0x80}, 4),
              (std::vector<LineResult>{{true, u"\u00E9\u0080"}, {false, u""}}));
    // Sizes 1 and 2 cut the three- and four-byte sequences apart, so a partly read character must
    // carry over a refill.
    for (int64_t size : {1, 2, 7, 1024}) {
        EXPECT_EQ(ReadAllLines(GetUTF8Codec(), bytes, size),
                  (std::vector<LineResult>{{true, u"\u00E9\u20AC"}, {true, u"\U0001F600"}, {false, u""}}))
            << size;
    }
    // A line longer than the 64-character gathering block.
    std::u16string longLine;
    Bytes longBytes;
    for (int i = 0; i < 300; ++i) {
        longLine += char16_t(0x3B1 + i % 20);
        // The lead byte is 0xCE up to U+03BF and 0xCF from U+03C0 on; the comparison adds the 1.
        // For i = 15 the character is U+03C0, encoded as CF 80.
        longBytes.push_back(static_cast<uint8_t>(0xCE + (0x3B1 + i % 20 >= 0x3C0)));
        longBytes.push_back(static_cast<uint8_t>(0x80 + ((0x3B1 + i % 20) & 0x3F)));
    }
    // The 600 bytes need at least six fills of the 100-byte buffer.
    EXPECT_EQ(ReadAllLines(GetUTF8Codec(), longBytes, 100), (std::vector<LineResult>{{true, longLine}, {false, u""}}));
}

TEST(CodecsTest, Utf8ReadLineFaults)
{
    struct Case {
        Bytes bytes;
        std::vector<LineResult> lines;
    };
    // A broken sequence gives one U+0001 for the whole sequence, as C0 80 shows, while 80 F8 FF
    // gives three because no two of them belong together. The byte that breaks a sequence is then
    // handled on its own: E2 41 gives U+0001 and then 'A'.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x41}, {{true, u"A"}, {false, u""}}},         // mark dropped
        {{0x41, 0xEF, 0xBB, 0xBF, 0x42}, {{true, u"AB"}, {false, u""}}},  // wherever it stands
        {{0xC0, 0x80}, {{true, u"\u0001"}, {false, u""}}},                // overlong
        {{0xE2, 0x41}, {{true, u"\u0001A"}, {false, u""}}},
        {{0x41, 0xE2, 0x82}, {{true, u"A"}, {false, u""}}},  // cut off by the end: nothing
        {{0xE2, 0x82}, {{false, u""}}},
        {{0xE2, 0x0A, 0x41}, {{true, u"\u0001"}, {true, u"A"}, {false, u""}}},  // a line feed breaks it
        {{0xE2, 0x0D, 0x41}, {{true, u"\u0001A"}, {false, u""}}},
        {{0xE2, 0x00, 0x41}, {{true, u"\u0001"}, {true, u"A"}, {false, u""}}},
        {{0xED, 0xA0, 0x80}, {{true, u"\xD800"}, {false, u""}}},  // encoded surrogate kept
        {{0x80, 0xF8, 0xFF}, {{true, u"\u0001\u0001\u0001"}, {false, u""}}},
        {{0xF4, 0x90, 0x80, 0x80}, {{true, u"\u0001"}, {false, u""}}},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        // Every fault must read the same whether the sequence lies in one fill or is spread over
        // several.
        for (int64_t size : {1, 1024}) {
            EXPECT_EQ(ReadAllLines(GetUTF8Codec(), c.bytes, size), c.lines) << size;
        }
    }
}

TEST(CodecsTest, ReadLineEndsQuietlyWhenTheStreamFails)
{
    // A braced list needs one common element type, which the casts provide.
    for (const YCodec* codec :
         {static_cast<const YCodec*>(&GetUTF8Codec()), static_cast<const YCodec*>(&GetUTF16Codec()),
          static_cast<const YCodec*>(&GetCodecByName(YString("IBM850")))}) {
        const Bytes bytes = codec == &GetUTF16Codec() ? Bytes{'x', 0, '\n', 0, 'y', 0} : Bytes{'x', '\n', 'y'};
        // The exception from the stream must not leave ReadLine. The "y" gathered before the
        // failure is still returned as a line, and the next call reports the end.
        EXPECT_EQ(ReadAllLines(*codec, bytes, 2, 1, true),
                  (std::vector<LineResult>{{true, u"x"}, {true, u"y"}, {false, u""}}))
            << NameOf(*codec);
    }
    // No source at all counts as an exhausted one.
    TextByteReader reader;
    reader.buffer = YBuffer(8);
    YString line("x");
    EXPECT_FALSE(GetUTF8Codec().ReadLine(reader, line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(CodecsTest, ReadLineGoesOnWithTheBytesAlreadyInTheBuffer)
{
    // The owner may hand over bytes it has read ahead (the XML reader does on a codec change).
    PieceStream stream({'c', '\n'}, 16);
    TextByteReader reader;
    reader.source = &stream;
    reader.buffer = YBuffer(8);
    // Position 1 marks the 'x' as already consumed, so the first line starts at 'a'.
    std::memcpy(reader.buffer.GetData(), "xa\nb", 4);
    reader.count = 4;
    reader.position = 1;
    YString line;
    ASSERT_TRUE(GetASCIICodec().ReadLine(reader, line));
    EXPECT_EQ(Units(line), u"a");
    // This line joins the 'b' left in the buffer with the 'c' that comes from the stream.
    ASSERT_TRUE(GetASCIICodec().ReadLine(reader, line));
    EXPECT_EQ(Units(line), u"bc");
    // Counts that do not fit the buffer are taken as nothing unread.
    reader.count = 100;
    reader.position = 0;
    EXPECT_FALSE(GetASCIICodec().ReadLine(reader, line));
}

// --- writing -----------------------------------------------------------------------------------

struct WriteResult {
    // Bytes that have reached the sink.
    Bytes flushed;
    // Bytes still in the writer's buffer when the call returned.
    Bytes waiting;
};

// Does not flush at the end, so a test can see where the writer split its output. The complete
// output is flushed followed by waiting.
WriteResult WriteThrough(const YCodec& codec, const YString& text, int64_t bufferSize, bool line = false)
{
    PieceStream sink({}, 1);
    TextByteWriter writer;
    writer.sink = &sink;
    writer.buffer = YBuffer(bufferSize);
    if (line)
        codec.WriteLine(writer, text);
    else
        codec.Write(writer, text);
    // The buffer is read from the writer after the call, because writing may have replaced it with
    // a larger one.
    return {sink.written, Bytes(writer.buffer.GetData(), writer.buffer.GetData() + writer.count)};
}

TEST(CodecsTest, WriteFlushesBeforeTheBufferFills)
{
    // A buffer of 4 never holds more than 3 bytes here: the flush comes before the byte that would
    // fill it. The last three bytes stay waiting, since Write does not flush when it is done.
    WriteResult r = WriteThrough(GetASCIICodec(), YString("abcdef"), 4);
    EXPECT_EQ(r.flushed, (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(r.waiting, (Bytes{'d', 'e', 'f'}));
    // Four bytes wait after "ab"; a third unit would not fit in 5, so they go out first and no
    // unit is split.
    r = WriteThrough(GetUTF16Codec(), YString("abc"), 5);
    EXPECT_EQ(r.flushed, (Bytes{'a', 0, 'b', 0}));
    EXPECT_EQ(r.waiting, (Bytes{'c', 0}));
    r = WriteThrough(GetUTF16Codec(), YString("x"), 64, true);
    EXPECT_EQ(r.flushed, Bytes{});
    EXPECT_EQ(r.waiting, (Bytes{0x78, 0x00, 0x0A, 0x00}));
    // Write drops U+0100 as Encode does, and the line end is a single 0x0A without a carriage
    // return.
    r = WriteThrough(GetCodecByName(YString("CP1252")), YString(u"\u20AC\u0100x"), 64, true);
    EXPECT_EQ(r.waiting, (Bytes{0x80, 'x', 0x0A}));
    // A buffer too small for one unit is replaced instead of being overrun.
    for (int64_t size : {0, 1}) {
        r = WriteThrough(GetUTF16Codec(), YString("ab"), size);
        // Only the joined output is compared, because the split depends on the size of the
        // replacement buffer.
        Bytes all = r.flushed;
        all.insert(all.end(), r.waiting.begin(), r.waiting.end());
        EXPECT_EQ(all, (Bytes{'a', 0, 'b', 0})) << size;
    }
}

TEST(CodecsTest, Utf8WriteEncodesAsEncodeUTF8)
{
    struct Case {
        std::u16string text;
        std::optional<Bytes> bytes;  // when given, the exact bytes
    };
    // A surrogate pair gives four bytes and an unpaired half gives none. The literal before "A" is
    // split because a hex escape would otherwise swallow the letter as another digit.
    const Case cases[] = {
        {u"\xD83D\xDE00", Bytes{0xF0, 0x9F, 0x98, 0x80}},
        {u"\xD800"
         u"A",
         Bytes{0x41}},
        {u"\xDC00", Bytes{}},
        {u"tail\xD83D", Bytes{'t', 'a', 'i', 'l'}},
        {u"\u00E9\u20AC\u007F\u0080\u07FF\u0800\uFFFF", std::nullopt},
        {u"\xDBFF\xDFFF\xD800\xD800\xDC00", std::nullopt},
    };
    for (const Case& c : cases) {
        const YString text(c.text);
        // Size 2 is smaller than a three- or four-byte sequence, so the writer must cope with a
        // character that does not fit its buffer.
        for (int64_t size : {2, 5, 4096}) {
            WriteResult r = WriteThrough(GetUTF8Codec(), text, size);
            r.flushed.insert(r.flushed.end(), r.waiting.begin(), r.waiting.end());
            // EncodeUTF8 is the reference for every case; the fixed bytes guard against both sides
            // being wrong in the same way.
            EXPECT_EQ(r.flushed, ToBytes(EncodeUTF8(text, false))) << size;
            if (c.bytes) {
                EXPECT_EQ(r.flushed, *c.bytes) << size;
            }
        }
    }
    EXPECT_EQ(ToBytes(GetUTF8Codec().Encode(YString(u"\u00E9"), true)), (Bytes{0xC3, 0xA9, 0}));
    // The zero ends the text, so the 0x42 after it is not decoded.
    EXPECT_EQ(Units(GetUTF8Codec().Decode(ToBuffer({0xF0, 0x9F, 0x98, 0x80, 0x41, 0, 0x42}))), u"\xD83D\xDE00"
                                                                                               u"A");
}

// --- first use from several threads, clearing and refilling ------------------------------------

TEST(CodecsTest, EightThreadsTakeOneCodePageForTheFirstTimeAtOnce)
{
    ClearCodePageTables();
    ASSERT_FALSE(IsCodePageMapFilled());
    const YString text(u"\u041F\u0440\u0438\u0432\u0435\u0442 \u0451\u0401 \u20AC \u00A0x");
    // This lookup fills the name map again, which is why the tables are cleared a second time
    // before the threads start.
    const int32_t index = PageNamed("windows-1251").GetIndex();
    ClearCodePageTables();
    ASSERT_FALSE(HasCodePageReverseMap(index));
    constexpr int Threads = 8;
    std::vector<Bytes> results(Threads);
    // Holds the threads until all eight have arrived, so their first lookups and first encodings
    // overlap as far as possible.
    std::latch start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            const YCodec& codec = GetCodecByName(YString("CP1251"));
            // Each thread writes only its own element, so the results need no lock; they are read
            // after the joins.
            results[t] = ToBytes(codec.Encode(text, false));
        });
    }
    for (std::thread& t : threads)
        t.join();
    // In this set U+20AC is 0x88 and U+00A0 is 0xA0.
    const Bytes expected = {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, ' ', 0xB8, 0xA8, ' ', 0x88, ' ', 0xA0, 'x'};
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(results[t], expected) << t;
    EXPECT_TRUE(IsCodePageMapFilled());
    EXPECT_TRUE(HasCodePageReverseMap(index));
}

TEST(CodecsTest, TheLibraryHookClearsTheTablesAndTheyAreBuiltAgain)
{
    const YCodec& koi8 = GetCodecByName(YString("KOI8-U"));
    // Encoding is what builds the reverse map that the next assertion expects.
    const Bytes before = ToBytes(koi8.Encode(YString(u"\u0430\u0454"), false));
    EXPECT_EQ(before, (Bytes{0xC1, 0xA4}));
    const int32_t index = PageNamed("KOI8-U").GetIndex();
    ASSERT_TRUE(HasCodePageReverseMap(index));
    // Must have the same effect as ClearCodePageTables: both the name map and the reverse map are
    // gone afterwards.
    RunLibraryHook(LibraryHook::CodePageTables);
    EXPECT_FALSE(IsCodePageMapFilled());
    EXPECT_FALSE(HasCodePageReverseMap(index));
    // Codec objects stay valid; the maps are built again on the next use.
    EXPECT_EQ(ToBytes(koi8.Encode(YString(u"\u0430\u0454"), false)), before);
    EXPECT_EQ(&GetCodecByName(YString("koi8-ru")), &koi8);
    EXPECT_TRUE(IsCodePageMapFilled());
    ClearCodePageTables();
    ClearCodePageTables();  // twice is harmless
    EXPECT_EQ(&GetCodecByName(YString("KOI8-U")), &koi8);
}

}  // namespace
