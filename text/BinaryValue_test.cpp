// The binary value form: exact bytes, reading back, reading errors, the staging writer, and
// WriteBufferTo without the compression streams (those cases are in io/YVariantCompression_test).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/CompressionStream.h"
#include "core/CoreTestHelpers.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/BinaryValue.h"
#include "text/YVariant.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The writer sits in an inner scope because its destructor passes the staged bytes to the stream.
// Copying the stream's data while the writer was still alive would miss whatever had not been
// flushed, and for a short value that is all of it.
Bytes WriteValue(const YVariant& value)
{
    YMemoryStream stream;
    {
        BinaryWriter writer(stream, 64);
        value.WriteBinary(writer);
    }
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// An empty vector gives a buffer of size 0, which the "no bytes" case needs. The copy is skipped
// then, because data() of an empty vector may be null and memcpy must not be given a null pointer
// even for zero bytes.
YBuffer BufferOf(const Bytes& bytes)
{
    YBuffer buffer(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
    return buffer;
}

// The compression argument is only a flag on the bytes (0 plain, 1 deflate, 2 Zstandard). Nothing
// is compressed here, so the bytes need not form a valid compressed stream as long as the test
// does not expand them.
YVariant Stored(const char* bytes, int64_t size, uint8_t compression)
{
    YVariant v;
    v.SetStoredBuffer(bytes, size, compression);
    return v;
}

// Returns the message of the YException that the read throws, or "no error" when it succeeds, so
// an unexpected success shows up as a plain mismatch of texts. An exception of another type passes
// through and fails the test.
std::string ReadError(const Bytes& bytes, int64_t offset = 0)
{
    YVariant v;
    try {
        v.ReadBinary(BufferOf(bytes), offset);
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "no error";
}

// One row of the table: bytes is both the expected output for value and the input read back.
// kindRead is kept apart from the kind of value because integers are narrowed on writing, so an
// Int64 5 comes back as an Int8.
struct FormCase {
    const char* name;
    YVariant value;
    Bytes bytes;
    VariantKind kindRead;
};

TEST(BinaryValueTest, ExactBytesAndReadBack)
{
    // The expected bytes follow from range and byte order. 40000 is above 32767, so it needs four
    // bytes, and 0x9C40 is stored low byte first as 40 9C 00 00. A text whose characters all fit
    // in one byte takes the 's' form. One euro sign forces the 'u' form, whose count is in UTF-8
    // bytes: 3 for that single character.
    const FormCase cases[] = {
        {"Int64 5", YVariant(int64_t{5}), {0x31, 0x05}, VariantKind::Int8},
        {"Int16 -129", YVariant(int16_t{-129}), {0x32, 0x7F, 0xFF}, VariantKind::Int16},
        {"Int32 40000", YVariant(40000), {0x34, 0x40, 0x9C, 0x00, 0x00}, VariantKind::Int32},
        {"Int64 2^32", YVariant(int64_t{1} << 32), {0x38, 0, 0, 0, 0, 1, 0, 0, 0}, VariantKind::Int64},
        {"Double 1", YVariant(1.0), {0x64, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, VariantKind::Double},
        {"Text a e-acute", YVariant(YString(u"a\u00e9")), {0x73, 0x61, 0xE9, 0x00}, VariantKind::Text},
        {"Text euro", YVariant(YString(u"\u20ac")), {0x75, 0x03, 0, 0, 0, 0xE2, 0x82, 0xAC}, VariantKind::Text},
        {"Buffer abc", Stored("abc", 3, 0), {0x62, 0x03, 0, 0, 0, 'a', 'b', 'c'}, VariantKind::Buffer},
        // Widths at the range edges.
        {"Int8 -128", YVariant(int8_t{-128}), {0x31, 0x80}, VariantKind::Int8},
        {"Int32 127", YVariant(127), {0x31, 0x7F}, VariantKind::Int8},
        {"Int32 128", YVariant(128), {0x32, 0x80, 0x00}, VariantKind::Int16},
        {"Int64 -32768", YVariant(int64_t{-32768}), {0x32, 0x00, 0x80}, VariantKind::Int16},
        {"Int64 32768", YVariant(int64_t{32768}), {0x34, 0x00, 0x80, 0, 0}, VariantKind::Int32},
        {"Int64 int32 min", YVariant(int64_t{-2147483647 - 1}), {0x34, 0, 0, 0, 0x80}, VariantKind::Int32},
        {"Int64 int32 max + 1", YVariant(int64_t{2147483648}), {0x38, 0, 0, 0, 0x80, 0, 0, 0, 0}, VariantKind::Int64},
        {"Float 1.5", YVariant(1.5f), {0x66, 0x00, 0x00, 0xC0, 0x3F}, VariantKind::Float},
        {"Literal ab", YVariant("ab"), {0x73, 'a', 'b', 0x00}, VariantKind::Text},
        {"Empty text", YVariant(), {0x73, 0x00}, VariantKind::Text},
        {"Pair", YVariant(YString(u"\U0001F600")), {0x75, 4, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80}, VariantKind::Text},
        // A zero character cannot end an 's' text early: the counted form keeps the rest.
        {"Zero character",
         YVariant(YString(std::u16string_view(u"a\0~", 3))),
         {0x75, 3, 0, 0, 0, 'a', 0, '~'},
         VariantKind::Text},
        {"Deflate flag", Stored("\x01\x02", 2, 1), {0x7A, 0x02, 0, 0, 0, 1, 2}, VariantKind::Buffer},
        {"Zstd flag", Stored("\x01", 1, 2), {0x78, 0x01, 0, 0, 0, 1}, VariantKind::Buffer},
        {"Empty buffer", Stored(nullptr, 0, 0), {0x62, 0, 0, 0, 0}, VariantKind::Buffer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteValue(c.value), c.bytes);
        YVariant back;
        const YBuffer buffer = BufferOf(c.bytes);
        // The result is the offset just after the value. Reading starts at 0 with nothing behind
        // the value, so it must equal the full length; a smaller number would mean that some bytes
        // were not consumed.
        EXPECT_EQ(back.ReadBinary(buffer, 0), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(back.GetKind(), c.kindRead);
        // Compare has to give 0 across integer widths here, since the value read back may have a
        // narrower kind than the one written.
        EXPECT_EQ(back.Compare(c.value), 0);
        // The three buffer codes differ only in this flag, and the kind is Buffer for each of
        // them, so the flag needs its own check.
        EXPECT_EQ(back.GetCompression(), c.value.GetCompression());
    }
}

TEST(BinaryValueTest, LargeSizeCodesReadAsTheirFlags)
{
    struct Case {
        uint8_t code;
        uint8_t compression;
    };
    for (const Case c : {Case{'B', 0}, Case{'Z', 1}, Case{'X', 2}}) {
        // One code byte, eight size bytes holding 2, and two data bytes make 11, the expected end
        // offset. The last byte, 0xEE, belongs to no value and must be left unread.
        const Bytes bytes = {c.code, 2, 0, 0, 0, 0, 0, 0, 0, 'h', 'i', 0xEE};
        YVariant v;
        EXPECT_EQ(v.ReadBinary(BufferOf(bytes), 0), 11);
        EXPECT_EQ(v.GetKind(), VariantKind::Buffer);
        EXPECT_EQ(v.GetCompression(), c.compression);
        EXPECT_EQ(v.GetBuffer()->GetSize(), 2);
        // Written back with the 32-bit size.
        EXPECT_EQ(WriteValue(v)[0], c.code + ('a' - 'A'));
    }
}

TEST(BinaryValueTest, ReadingErrors)
{
    const std::string range = "Data range not available.";
    struct Case {
        const char* name;
        Bytes bytes;
        int64_t offset;
        std::string message;
    };
    // Sizes are signed, so FF FF FF FF is -1 and has to be refused like a size that is too large.
    // For 2^63-1, adding the size to the read position would overflow an int64, so the range check
    // must hold without such a sum. The 's' form has no size to check; its failures come from the
    // search for the zero and carry their own messages.
    const Case cases[] = {
        {"cut Int32", {0x34, 0x01, 0x02}, 0, range},
        {"unknown code", {0x21}, 0, "Unknown variant type."},
        {"zero code", {0x00}, 0, "Unknown variant type."},
        {"no bytes", {}, 0, range},
        {"offset at end", {0x31, 0x05}, 2, range},
        {"negative offset", {0x31, 0x05}, -1, range},
        {"cut Int8", {0x31}, 0, range},
        {"cut Double", {0x64, 0, 0, 0, 0, 0, 0, 0}, 0, range},
        {"cut utf-8 count", {0x75, 0x01, 0x00}, 0, range},
        {"utf-8 count beyond", {0x75, 0x04, 0, 0, 0, 'a'}, 0, range},
        {"negative utf-8 count", {0x75, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0, range},
        {"buffer size beyond", {0x62, 0x04, 0, 0, 0, 1, 2, 3}, 0, range},
        {"negative buffer size", {0x62, 0xFF, 0xFF, 0xFF, 0xFF}, 0, range},
        {"cut 64-bit size", {0x42, 0x01, 0, 0, 0}, 0, range},
        {"64-bit size 2^63-1", {0x42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, 0, range},
        {"64-bit size -1", {0x58, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 0, range},
        {"64-bit size 2^63", {0x5A, 0, 0, 0, 0, 0, 0, 0, 0x80, 1}, 0, range},
        {"text without zero", {0x73, 'a', 'b'}, 0, "Not a terminated string for GetStringLength."},
        {"text at the end", {0x73}, 0, "Invalid buffer GetStringLength call."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadError(c.bytes, c.offset), c.message);
    }
}

TEST(BinaryValueTest, FailedReadLeavesTheValueAlone)
{
    YVariant v = Stored("keep", 4, 0);
    // The size field claims 9 bytes but one follows. The range must be checked before the old
    // buffer is released, or the value would lose "keep" on the way to the exception.
    EXPECT_THROW(v.ReadBinary(BufferOf({0x62, 0x09, 0, 0, 0, 1}), 0), YException);
    // ToText gives a buffer as a dollar sign and Base64, and a2VlcA== is "keep", so this checks
    // the content as well as the kind.
    EXPECT_EQ(v.ToText(), YString("$a2VlcA=="));
    try {
        v.ReadBinary(BufferOf({0x34, 1}), 0);
    } catch (const YException& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(v.GetKind(), VariantKind::Buffer);
}

TEST(BinaryValueTest, SequenceOfValuesAndReplacedBuffers)
{
    YMemoryStream stream;
    {
        // The stored buffer takes 24 bytes in all (code, size and 19 data bytes), more than the
        // whole staging area, so its data cannot be staged in one piece.
        BinaryWriter writer(stream, 16);  // small staging: items cross its edge
        YVariant(int64_t{-5}).WriteBinary(writer);
        Stored("0123456789abcdefXYZ", 19, 2).WriteBinary(writer);
        YVariant(YString(u"x\u0100y")).WriteBinary(writer);
        YVariant(2.25).WriteBinary(writer);
        YVariant("tail").WriteBinary(writer);
    }
    const YBuffer bytes = BufferOf(Bytes(stream.GetData(), stream.GetData() + stream.GetLength()));
    // One value is reused for the whole sequence, so each read also has to clear what the previous
    // kind left behind, starting with this buffer.
    YVariant v = Stored("old", 3, 0);
    // Each read returns the offset at which the next begins. The five values take 2, 24, 9, 9 and
    // 6 bytes, so the offset runs through 2, 26, 35, 44 and 50.
    int64_t at = v.ReadBinary(bytes, 0);
    EXPECT_EQ(v.ToInt(), -5);
    EXPECT_EQ(v.GetBuffer(), nullptr);
    at = v.ReadBinary(bytes, at);
    EXPECT_EQ(v.GetCompression(), YVariant::CompressionZstd);
    EXPECT_EQ(v.GetBuffer()->GetSize(), 19);
    at = v.ReadBinary(bytes, at);  // a buffer replaced by a text
    EXPECT_EQ(v.GetBuffer(), nullptr);
    EXPECT_TRUE(v.GetText().Equals(YString(u"x\u0100y")));
    at = v.ReadBinary(bytes, at);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 2.25);
    at = v.ReadBinary(bytes, at);
    EXPECT_TRUE(v.GetText().Equals(YString("tail")));
    // Ending exactly at the buffer's size shows that the writer added nothing between or after the
    // values.
    EXPECT_EQ(at, bytes.GetSize());
}

TEST(BinaryValueTest, TextsOnReading)
{
    // A zero ends an 's' text; every byte is the character of its code.
    YVariant v;
    // The end is 4: the code, two characters and the first zero. The 'b' behind it stays unread.
    // The buffer is a temporary that is gone by the next line, so the text checked there must not
    // point into it.
    EXPECT_EQ(v.ReadBinary(BufferOf({0x73, 'a', 0xFF, 0x00, 'b', 0x00}), 0), 4);
    EXPECT_TRUE(v.GetText().Equals(YString(u"a\u00ff")));
    // A long 's' text (beyond the inline area).
    Bytes longText = {0x73};
    // The codes run from 0x80 to 0xE3, so none is zero and the text cannot end early. All of them
    // have the high bit set, which would show a byte widened as a signed number.
    for (int i = 0; i < 100; ++i)
        longText.push_back(static_cast<uint8_t>(0x80 + i));
    longText.push_back(0);
    EXPECT_EQ(v.ReadBinary(BufferOf(longText), 0), 102);
    EXPECT_EQ(v.GetText().Length(), 100);
    EXPECT_EQ(v.GetText().CharAt(99), 0x80 + 99);
    // Invalid UTF-8 decodes to U+0001; an empty 'u' text reads as empty.
    EXPECT_EQ(v.ReadBinary(BufferOf({0x75, 2, 0, 0, 0, 0xC3, 'x'}), 0), 7);
    // 0xC3 starts a two-byte sequence, but 'x' cannot continue it. Only the faulty byte is
    // replaced; the 'x' is still read as a character of its own.
    EXPECT_TRUE(v.GetText().Equals(YString(u"\u0001x")));
    EXPECT_EQ(v.ReadBinary(BufferOf({0x75, 0, 0, 0, 0}), 0), 5);
    EXPECT_TRUE(v.IsEmpty());
    // A lone surrogate cannot be written as UTF-8: it is dropped.
    const char16_t lone[] = {u'a', 0xD800, u'\u20ac', 0};
    // The count is that of the bytes really written, 1 for 'a' and 3 for the euro sign. A count
    // that included the dropped surrogate would make a reader run past the end of the text.
    EXPECT_EQ(WriteValue(YVariant(YString(lone))), (Bytes{0x75, 4, 0, 0, 0, 'a', 0xE2, 0x82, 0xAC}));
}

// Records each write, optionally failing.
class RecordingStream : public YStream {
public:
    void Write(const void* bytes, int64_t count) override
    {
        // The failure comes before anything is recorded, so a refused write leaves sizes and data
        // as they were.
        if (fail)
            ThrowException("write failed", 256);
        sizes.push_back(count);
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        data.insert(data.end(), p, p + count);
    }
    // One entry for each Write call, which makes the flush points visible; data alone would look
    // the same however the bytes were grouped.
    std::vector<int64_t> sizes;
    Bytes data;
    bool fail = false;
};

TEST(BinaryValueTest, WriterStagesSmallItemsAndPassesLargeBlocks)
{
    RecordingStream stream;
    {
        BinaryWriter writer(stream, 32);
        // The Int8 takes 2 bytes and the Double 9, so 11 of the 32 staging bytes are in use and
        // nothing has reached the stream yet.
        YVariant(1).WriteBinary(writer);
        YVariant(2.0).WriteBinary(writer);
        EXPECT_TRUE(stream.sizes.empty());  // staged
        const std::string big(100, 'q');
        YVariant(YString::FromLatin1(big.c_str())).WriteBinary(writer);
        // The staged 11 bytes and the code went out, then the text block directly.
        ASSERT_EQ(stream.sizes.size(), 2u);
        EXPECT_EQ(stream.sizes[0], 12);
        // The 100 characters and their closing zero go out in one write. They exceed the 20 bytes
        // left after the code, and also the whole staging buffer.
        EXPECT_EQ(stream.sizes[1], 101);
        YVariant(3).WriteBinary(writer);
    }
    ASSERT_EQ(stream.sizes.size(), 3u);  // the destructor passed the rest
    EXPECT_EQ(stream.sizes[2], 2);
    ASSERT_EQ(stream.data.size(), 12u + 101u + 2u);
    EXPECT_EQ(stream.data[0], 0x31);
    EXPECT_EQ(stream.data[2], 0x64);
    EXPECT_EQ(stream.data[11], 0x73);
    // The text block covers offsets 12 to 112, so its zero is the last byte there and the next
    // value's code follows at 113.
    EXPECT_EQ(stream.data[112], 0x00);
    EXPECT_EQ(stream.data[113], 0x31);

    // Fixed data never straddles a flush: the code and its data are in order across it.
    RecordingStream edge;
    {
        // Each value takes 9 bytes, so two of them need 18 and do not fit into 16. A flush is
        // therefore due between values, which is the edge this part tests.
        BinaryWriter writer(edge, 16);
        for (int i = 0; i < 5; ++i)
            YVariant(int64_t{1} << 40).WriteBinary(writer);
    }
    ASSERT_EQ(edge.data.size(), 45u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(edge.data[static_cast<size_t>(i) * 9], 0x38);
        // 2^40 sets only byte 5 of the little-endian number. With the code in front, that is byte
        // 6 of each 9-byte item.
        EXPECT_EQ(edge.data[static_cast<size_t>(i) * 9 + 6], 0x01);
    }
}

TEST(BinaryValueTest, WriterDestructorIgnoresAFailingStream)
{
    RecordingStream stream;
    stream.fail = true;
    // The writer has to be destroyed inside this block, since its destructor makes the failing
    // write. Destructors are noexcept by default, so an exception escaping from one would end the
    // process instead of reaching the test.
    EXPECT_NO_THROW({
        BinaryWriter writer(stream, 64);
        YVariant(1).WriteBinary(writer);
    });
    // Flush itself reports the failure.
    BinaryWriter writer(stream, 64);
    // Two bytes fit into the staging buffer, so this call does not touch the stream, and the
    // failure appears only in the explicit Flush.
    YVariant(1).WriteBinary(writer);
    EXPECT_THROW(writer.Flush(), YException);
}

TEST(BinaryValueTest, WriterWithABorrowedBlockAndPrefix)
{
    // The block and the stream are declared outside the writer's scope because the writer still
    // reads the one and writes to the other in its destructor.
    uint8_t block[32];
    RecordingStream stream;
    {
        BinaryWriter writer(stream, block, sizeof block);
        std::memcpy(writer.GetStagingData(), "YBX1", 4);
        // Without this the writer would still be at position 0, and the first value would
        // overwrite the four prefix bytes.
        writer.SetPosition(4);
        YVariant(7).WriteBinary(writer);
    }
    EXPECT_EQ(stream.data, (Bytes{'Y', 'B', 'X', '1', 0x31, 0x07}));
}

TEST(BinaryValueTest, WriteBufferToPlainBytesAndTexts)
{
    {
        YMemoryStream out;
        EXPECT_EQ(Stored("abcdef", 6, 0).WriteBufferTo(out, false, false), 6);
        EXPECT_EQ(out.GetLength(), 6);
        YMemoryStream limited;
        // The last argument limits the bytes written: 4 of the 6 go out, and the result counts the
        // bytes written, not the size of the buffer.
        EXPECT_EQ(Stored("abcdef", 6, 0).WriteBufferTo(limited, true, true, 4), 4);
        EXPECT_EQ(std::memcmp(limited.GetData(), "abcd", 4), 0);
    }
    struct Case {
        const char* text;
        bool dollar;
        const char* bytes;
    };
    // The flag selects how a text is decoded. When it is false the whole text is Base64. When it
    // is true a leading dollar sign marks Base64 and a text without one is hexadecimal, so
    // "414243" gives the bytes 0x41 0x42 0x43, "ABC".
    const Case cases[] = {
        {"YWJj", false, "abc"}, {"$YWJj", true, "abc"}, {"414243", true, "ABC"}, {"$QUJD", true, "ABC"}, {"", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool expand : {false, true}) {
            // With expand the bytes are neither Zstandard nor deflate: written as decoded.
            YMemoryStream out;
            const int64_t n = YVariant(YString::FromLatin1(c.text)).WriteBufferTo(out, expand, c.dollar);
            EXPECT_EQ(n, static_cast<int64_t>(std::strlen(c.bytes)));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength())),
                      c.bytes);
        }
    }
    try {
        YMemoryStream out;
        YVariant(3).WriteBufferTo(out, false, true);
        // Reaching this line means that nothing was thrown; without it the test would pass
        // silently in that case.
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Not a buffer variant."));
        EXPECT_EQ(e.code, 0);
    }
}

TEST(BinaryValueTest, WriteBufferToPassesOnTargetFailures)
{
    RecordingStream failing;
    failing.fail = true;
    EXPECT_THROW(Stored("abc", 3, 0).WriteBufferTo(failing, false, false), YException);
    // The text goes through decoding and the expanding path before it meets the target, so this
    // covers a second route by which the target's exception must get out unchanged.
    EXPECT_THROW(YVariant("$YWJj").WriteBufferTo(failing, true, true), YException);
}

TEST(BinaryValueTest, CompressedBuffersNeedTheStreams)
{
    // The factories are shared state outside this test. They are put back at the end so that tests
    // running later in the same process still find them.
    const CompressionStreamFactories saved = GetCompressionStreamFactories();
    SetCompressionStreamFactories({});
    YMemoryStream out;
    try {
        // Expansion is not asked for, yet the Zstandard flag alone makes the call need a
        // decompression stream.
        Stored("\x28\xB5\x2F\xFD", 4, 2).WriteBufferTo(out, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Compression streams are not available."));
        EXPECT_EQ(e.code, 257);
    }
    SetCompressionStreamFactories(saved);
}

}  // namespace

// --- texts and numbers read into fresh and used values ---------------------------------------------

// Each value read into a fresh variant, into variants already holding a number, a long text, a
// buffer or a literal, and through the entry for new values: the same kind, payload and text, and
// the same end offset.
TEST(BinaryValueTest, FreshAndUsedValuesReadAlike)
{
    std::vector<Bytes> forms;
    for (int n = 0; n <= 40; ++n) {
        // 's' texts whose zero lies in every lane of a block, the first blocks and the tail after
        // them, with 0 to 17 bytes after the zero (so the search reaches the buffer's end or not).
        for (int pad : {0, 1, 15, 17}) {
            Bytes b = {0x73};
            for (int i = 0; i < n; ++i)
                b.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0xE9 : 'a' + i % 26));
            b.push_back(0);
            // The padding is not zero, so a search that missed the real terminator would run on
            // into it and give a longer text or fail.
            b.insert(b.end(), static_cast<size_t>(pad), uint8_t{'p'});
            forms.push_back(b);
        }
    }
    forms.push_back({0x75, 5, 0, 0, 0, 'a', 0xE2, 0x82, 0xAC, 'b'});
    forms.push_back({0x75, 0, 0, 0, 0});
    forms.push_back({0x31, 0xFB});
    forms.push_back({0x32, 0x34, 0x12});
    forms.push_back({0x34, 1, 2, 3, 4});
    forms.push_back({0x38, 1, 2, 3, 4, 5, 6, 7, 8});
    forms.push_back({0x66, 0, 0, 0x80, 0x3F});
    forms.push_back({0x64, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    forms.push_back({0x62, 2, 0, 0, 0, 7, 8});

    // A function rather than a fixed list, because every read overwrites its value and each form
    // needs the used values in their first state again.
    const auto used = [] {
        std::vector<YVariant> values;
        values.push_back(YVariant(int32_t{77}));
        values.push_back(YVariant(YString(u"a text longer than the inline area of a short string")));
        values.push_back(Stored("old", 3, YVariant::CompressionDeflate));
        values.push_back(YVariant("literal"));
        return values;
    };
    for (size_t f = 0; f < forms.size(); ++f) {
        SCOPED_TRACE(f);
        const YBuffer bytes = BufferOf(forms[f]);
        // The fresh value is the reference against which all the other reads of this form are
        // compared.
        YVariant fresh;
        const int64_t end = fresh.ReadBinary(bytes, 0);
        std::vector<YVariant> others = used();
        others.emplace_back();  // read by the element-file reader's entry for new values
        for (size_t k = 0; k < others.size(); ++k) {
            YVariant& v = others[k];
            // Only the last element is default-constructed and untouched, which ReadIntoNew
            // requires. The used ones must go through ReadBinary, which deals with the old
            // content.
            if (k + 1 == others.size()) {
                EXPECT_EQ(BinaryValueAccess::ReadIntoNew(v, bytes, 0), end);
            } else {
                EXPECT_EQ(v.ReadBinary(bytes, 0), end);
            }
            EXPECT_EQ(v.GetKind(), fresh.GetKind());
            // Catches bits left over from the old content, such as the 77 of the first used value,
            // which the text comparison would not notice.
            EXPECT_EQ(v.GetPayloadBits(), fresh.GetPayloadBits());
            EXPECT_TRUE(v.GetText().Equals(fresh.GetText()));
            EXPECT_EQ(v.GetBuffer() == nullptr, fresh.GetBuffer() == nullptr);
            EXPECT_EQ(v.Compare(fresh), 0);
        }
        if (forms[f][0] == 0x73) {
            // The plain reading: every byte up to the zero is the character of its code.
            const size_t zero =
                static_cast<size_t>(std::find(forms[f].begin() + 1, forms[f].end(), 0) - forms[f].begin());
            // The index counts from the code byte. For a text of 3 characters the zero is at index
            // 4, the end offset is 5 and the length is 3.
            EXPECT_EQ(end, static_cast<int64_t>(zero) + 1);
            // A fatal check, so that the loop below does not ask for characters beyond the text
            // when the length is wrong.
            ASSERT_EQ(fresh.GetText().Length(), static_cast<int32_t>(zero) - 1);
            for (size_t i = 1; i < zero; ++i)
                EXPECT_EQ(fresh.GetText().CharAt(static_cast<int32_t>(i) - 1), forms[f][i]);
        }
    }
}

// An 's' text that runs to the buffer's end without its zero fails as the buffer's own search does,
// whatever its length (inside whole blocks of 16 or in the tail), and leaves the value alone.
TEST(BinaryValueTest, UnterminatedTextsFailAtEveryLength)
{
    for (int n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        Bytes b = {0x73};
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>('a' + i % 26));
        // With no characters the text would start at the buffer's very end, which is reported
        // differently from a search that starts inside the buffer and finds no zero.
        const std::string expected =
            n == 0 ? "Invalid buffer GetStringLength call." : "Not a terminated string for GetStringLength.";
        EXPECT_EQ(ReadError(b), expected);
        // A number that needs 16 bits is used, so a change of the kind and a change of the payload
        // would both be noticed after the failed read.
        YVariant v(int16_t{300});
        EXPECT_THROW(v.ReadBinary(BufferOf(b), 0), YException);
        EXPECT_EQ(v.GetKind(), VariantKind::Int16);
        EXPECT_EQ(v.ToInt(), 300);
        YVariant fresh;
        EXPECT_THROW(fresh.ReadBinary(BufferOf(b), 0), YException);
        EXPECT_TRUE(fresh.IsText());
        EXPECT_TRUE(fresh.IsEmpty());
        YVariant viaNew;
        // The entry for new values skips the checks on the old content but not those on the input,
        // so it must fail with the same message and leave the value an empty text.
        EXPECT_EQ(coretest::ThrownMessage([&] { BinaryValueAccess::ReadIntoNew(viaNew, BufferOf(b), 0); }), expected);
        EXPECT_TRUE(viaNew.IsText());
        EXPECT_TRUE(viaNew.IsEmpty());
    }
}
