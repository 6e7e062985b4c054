// The tagged value: conversions of every kind, text form, comparison, copying and buffers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/CompressionStream.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "text/YVariant.h"

using testsupport::Utf8;

namespace {

// Builds the value through YString from wide characters, while YVariant("...") keeps a narrow
// literal. The tests use both to reach both character widths.
YVariant Text(const char16_t* s)
{
    return YVariant(YString(s));
}

// Stores without compression, so expected sizes and base64 texts follow directly from the given
// bytes. The size must be at least 1, because SetBuffer turns 0 into an empty Text.
YVariant Bytes(const char* bytes, int64_t size)
{
    YVariant v;
    v.SetBuffer(bytes, size, false);
    return v;
}

TEST(YVariantTest, DefaultIsEmptyTextAndClearReturnsToIt)
{
    YVariant v;
    EXPECT_EQ(v.GetKind(), VariantKind::Text);
    EXPECT_TRUE(v.IsEmpty());
    v = Bytes("abc", 3);
    ASSERT_EQ(v.GetKind(), VariantKind::Buffer);
    v.Clear();
    EXPECT_EQ(v.GetKind(), VariantKind::Text);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetBuffer(), nullptr);
}

TEST(YVariantTest, SettersChooseTheKind)
{
    EXPECT_EQ(YVariant(true).GetKind(), VariantKind::Int8);
    EXPECT_EQ(YVariant(true).GetPayloadBits(), 1u);
    EXPECT_EQ(YVariant(false).GetPayloadBits(), 0u);
    EXPECT_EQ(YVariant(int8_t{-3}).GetKind(), VariantKind::Int8);
    EXPECT_EQ(YVariant(int16_t{-3}).GetKind(), VariantKind::Int16);
    EXPECT_EQ(YVariant(7).GetKind(), VariantKind::Int32);
    EXPECT_EQ(YVariant(int64_t{7}).GetKind(), VariantKind::Int64);
    EXPECT_EQ(YVariant(1.5f).GetKind(), VariantKind::Float);
    EXPECT_EQ(YVariant(1.5).GetKind(), VariantKind::Double);
    EXPECT_EQ(YVariant("lit").GetKind(), VariantKind::Text);
    // A char array picks the constructor that hands the literal straight to text, without going
    // through SetText.
    EXPECT_TRUE(YVariant("lit").GetText().IsLiteral());
    // Unsigned numbers keep their value in the next wider kind.
    EXPECT_EQ(YVariant(uint8_t{200}).ToInt(), 200);
    // 60000 does not fit a signed 16-bit number and would read back as -5536, which is why
    // uint16_t is stored as Int32.
    EXPECT_EQ(YVariant(uint16_t{60000}).ToInt(), 60000);
    // Read with ToInt64 because the low 32 bits alone, taken as signed, would be -294967296.
    EXPECT_EQ(YVariant(uint32_t{4000000000u}).ToInt64(), 4000000000);
    // A negative Int8 payload holds only its own byte.
    EXPECT_EQ(YVariant(int8_t{-1}).GetPayloadBits(), 0xFFu);
}

// One text with its reading at each width: 8 bits for asBool, then 16, 32 and 64. The columns
// differ once the number no longer fits the narrower width.
struct TextIntegerCase {
    const char16_t* text;
    bool asBool;
    int16_t asInt16;
    int32_t asInt;
    int64_t asInt64;
};

TEST(YVariantTest, TextDigitsInTheTargetWidth)
{
    // The wrapped results follow from the low bits. 70000 is 112 modulo 256, hence true, and 4464
    // modulo 65536. 4294967297 is 2^32 + 1 and leaves 1 in the three narrower widths. 2^63 - 1 has
    // all its low bits set and reads as -1 there, while 2^63 has none and reads as 0. A leading
    // space or plus sign stops the reading at once.
    const TextIntegerCase cases[] = {
        {u"-12x", true, -12, -12, -12},
        {u" 7", false, 0, 0, 0},
        {u"+5", false, 0, 0, 0},
        {u"abc", false, 0, 0, 0},
        {u"-", false, 0, 0, 0},
        {u"", false, 0, 0, 0},
        {u"4294967297", true, 1, 1, 4294967297},
        {u"256", false, 256, 256, 256},
        {u"0", false, 0, 0, 0},
        {u"1", true, 1, 1, 1},
        {u"2", true, 2, 2, 2},
        {u"true", false, 0, 0, 0},
        {u"70000", true, 4464, 70000, 70000},
        {u"9223372036854775807", true, -1, -1, 9223372036854775807},
        {u"-9223372036854775808", false, 0, 0, std::numeric_limits<int64_t>::min()},
        {u"12-3", true, 12, 12, 12},
    };
    for (const auto& c : cases) {
        const YVariant wide = Text(c.text);
        SCOPED_TRACE(Utf8(YString(c.text)));
        EXPECT_EQ(wide.ToBool(), c.asBool);
        EXPECT_EQ(wide.ToInt16(), c.asInt16);
        EXPECT_EQ(wide.ToInt(), c.asInt);
        EXPECT_EQ(wide.ToInt64(), c.asInt64);
    }
    // An 8-bit literal reads alike.
    EXPECT_EQ(YVariant("-12x").ToInt(), -12);
    // The narrow literal runs the char version of the digit reader, with the same 64-bit
    // accumulation.
    EXPECT_EQ(YVariant("4294967297").ToInt64(), 4294967297);
    EXPECT_FALSE(YVariant("256").ToBool());
}

TEST(YVariantTest, IntegerKindsConvertByWidth)
{
    EXPECT_EQ(YVariant(70000).ToInt16(), 4464);
    EXPECT_EQ(YVariant(int64_t{0x100000005}).ToInt(), 5);
    EXPECT_EQ(YVariant(int64_t{0x100000005}).ToInt64(), 0x100000005);
    // The payload holds only two bytes with zeros above, so the sign has to come from reading it
    // as int16_t before widening.
    EXPECT_EQ(YVariant(int16_t{-2}).ToInt64(), -2);
    EXPECT_EQ(YVariant(int8_t{-2}).ToInt(), -2);
    EXPECT_TRUE(YVariant(int64_t{0x100000000}).ToBool());  // the whole value, not its low bits
    EXPECT_FALSE(YVariant(0).ToBool());
    EXPECT_DOUBLE_EQ(YVariant(int16_t{-7}).ToDouble(), -7.0);
    // 2^40 is a power of two and therefore exact in a float.
    EXPECT_FLOAT_EQ(YVariant(int64_t{1} << 40).ToFloat(), 1099511627776.0f);
}

// A floating value with its expected 32-bit and 64-bit results. They part where the rounded value
// leaves the int32 range and asInt becomes 0.
struct RoundingCase {
    double value;
    int32_t asInt;
    int64_t asInt64;
};

TEST(YVariantTest, FloatingKindsRoundHalfToEven)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 is the largest double below one half and must not round up. Around the
    // 32-bit limits the rounded value decides: 2147483647.6 becomes 2147483648 and is out,
    // -2147483648.4 becomes -2147483648 and is still in. 2^63 is the first double too large for
    // int64, while -2^63 is the smallest that fits.
    const RoundingCase cases[] = {
        {2.5, 2, 2},
        {3.5, 4, 4},
        {-2.5, -2, -2},
        {-3.5, -4, -4},
        {0.49999999999999994, 0, 0},
        {1.4, 1, 1},
        {-1.6, -2, -2},
        {3e9, 0, 3000000000},  // beyond 32 bits: ToInt 0, ToInt64 the number
        {-3e9, 0, -3000000000},
        {2147483647.4, 2147483647, 2147483647},
        {2147483647.6, 0, 2147483648},
        {-2147483648.4, -2147483647 - 1, -2147483648},
        {1e19, 0, 0},                   // beyond int64
        {9223372036854775808.0, 0, 0},  // 2^63
        {-9223372036854775808.0, 0, std::numeric_limits<int64_t>::min()},
        {nan, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const YVariant d(c.value);
        EXPECT_EQ(d.ToInt(), c.asInt);
        // ToInt16 narrows the result of ToInt, so the expectation comes from asInt: 2147483647
        // gives -1, and 3e9 gives 0 because ToInt already did.
        EXPECT_EQ(d.ToInt16(), static_cast<int16_t>(c.asInt));
        EXPECT_EQ(d.ToInt64(), c.asInt64);
    }
    // Floats follow the same rules.
    EXPECT_EQ(YVariant(2.5f).ToInt(), 2);
    EXPECT_EQ(YVariant(-2.5f).ToInt64(), -2);
    EXPECT_EQ(YVariant(3e9f).ToInt(), 0);
    // 3e9 is 5859375 times 2^9, and that factor fits the 24-bit significand, so the float holds
    // the number exactly.
    EXPECT_EQ(YVariant(3e9f).ToInt64(), 3000000000);
    EXPECT_EQ(YVariant(std::numeric_limits<float>::quiet_NaN()).ToInt64(), 0);
    // ToInt16 keeps the low 16 bits of the 32-bit result.
    EXPECT_EQ(YVariant(70000.0).ToInt16(), 4464);
}

TEST(YVariantTest, BoolOfFloatingKindsHasATolerance)
{
    EXPECT_FALSE(YVariant(1e-11f).ToBool());
    // The test is strictly below 1e-10, so the bound itself already counts as true.
    EXPECT_TRUE(YVariant(1e-10).ToBool());
    EXPECT_FALSE(YVariant(-1e-11).ToBool());
    EXPECT_TRUE(YVariant(-0.5).ToBool());
    EXPECT_FALSE(YVariant(0.0).ToBool());
    EXPECT_TRUE(YVariant(std::numeric_limits<double>::quiet_NaN()).ToBool());
    // A Buffer is false whatever its bytes are.
    EXPECT_FALSE(Bytes("a", 1).ToBool());
}

TEST(YVariantTest, TextsToDoubleReadCommaAsPoint)
{
    struct Case {
        const char16_t* text;
        double value;
    };
    // Only the first comma of "1,234,5" can act as the decimal point, so the second ends the
    // number at 1.234. Leading spaces are skipped here, unlike in the integer readings, where " 7"
    // gives 0.
    const Case cases[] = {
        {u"3,25", 3.25},     {u"", 0.0},    {u"1e3", 1000.0}, {u"1,234,5", 1.234}, {u"  7", 7.0},
        {u"-1e3x", -1000.0}, {u"abc", 0.0}, {u",5", 0.5},     {u"1,5e2", 150.0},   {u"0.1", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(YString(c.text)));
        EXPECT_DOUBLE_EQ(Text(c.text).ToDouble(), c.value);
        EXPECT_DOUBLE_EQ(YVariant::ParseDoubleText(YString(c.text)), c.value);
        // ToFloat parses a text as a double and then narrows it, which the cast of the expected
        // value repeats.
        EXPECT_FLOAT_EQ(Text(c.text).ToFloat(), static_cast<float>(c.value));
    }
    EXPECT_DOUBLE_EQ(YVariant("2,5").ToDouble(), 2.5);
    EXPECT_DOUBLE_EQ(YVariant::ParseDoubleText(YString("1,5")), 1.5);
    // The bytes of a Buffer are not read as characters, so "12" gives 0 and not 12.
    EXPECT_EQ(Bytes("12", 2).ToDouble(), 0.0);
}

TEST(YVariantTest, TextForms)
{
    struct Case {
        YVariant value;
        const char* text;
    };
    // Six decimals are too few for 1e-7f, which prints as zero, and a negative zero prints without
    // its sign. The byte 0xff begins with the six-bit group 63, written as '-' in this base64
    // alphabet where the standard one has '/'.
    const Case cases[] = {
        {YVariant(1e-7f), "0.000000"},
        {YVariant(0.5f), "0.500000"},
        {YVariant(-0.0f), "0.000000"},
        {YVariant(-1.25f), "-1.250000"},
        {YVariant(0.1), "0.1"},
        {YVariant(0.5), "0.5"},
        {YVariant(1e20), "1e+20"},
        {YVariant(1.0 / 3.0), "0.333333333333"},
        {YVariant(int8_t{-1}), "-1"},
        {YVariant(int16_t{-32768}), "-32768"},
        {YVariant(2147483647), "2147483647"},
        {YVariant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {YVariant(), ""},
        {Text(u"caf\u00e9"), "caf\xc3\xa9"},
        {Bytes("abc", 3), "$YWJj"},
        {Bytes("\xff", 1), "$-w=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(c.value.ToText()), std::string(c.text));
    }
}

TEST(YVariantTest, TextCopyKeepsStorageRules)
{
    // Long enough to be kept on the heap, as the mode check below confirms. The text passes
    // through SetText and ToText, and both have to share the block for the reference count to
    // hold.
    YString longText(u"0123456789012345678901234567890123456789012345678901234567890123456789");
    const YVariant v(longText);
    const YString out = v.ToText();
    EXPECT_TRUE(out.Equals(longText));
    EXPECT_EQ(out.GetMode(), YString::Heap);
    EXPECT_GE(out.GetRefCount(), 2);  // the block is shared, not copied
}

struct CompareCase {
    YVariant a;
    YVariant b;
    int expected;  // -1, 0, 1: the sign
};

// Reduces a result to its sign, because Compare returns the bare difference for Int16 and Int8:
// -128 against 127 gives -255.
int Sign(int32_t r)
{
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

TEST(YVariantTest, CompareTable)
{
    const CompareCase cases[] = {
        {YVariant(1.0), YVariant(1.0 + 5e-11), 0},
        {YVariant(1.0), YVariant(1.0 + 2e-10), -1},
        {YVariant(1.0f), YVariant(0.5f), 1},
        {Text(u"Abc"), Text(u"abc"), -1},           // case matters
        {Text(u"\u00e9t\u00e9"), Text(u"ete"), 0},  // diacritics do not
        {YVariant("abc"), Text(u"abc"), 0},         // literal against wide
        {Text(u"ab"), Text(u"abc"), -1},            // a prefix sorts first
        {Bytes("ab", 2), Bytes("abc", 3), -1},      // the shorter buffer is smaller
        {Bytes("abd", 3), Bytes("abc", 3), 1},
        {Bytes("\x80", 1), Bytes("\x01", 1), 1},  // bytes compare unsigned
        {YVariant(5), Text(u"5"), 0},
        {YVariant(0.5), Text(u"0.5"), 0},
        {YVariant(0.5f), Text(u"0.5"), 1},  // '0.500000'
        {YVariant(int64_t{5}), YVariant(int8_t{5}), 0},
        {YVariant(int64_t{-1}), YVariant(int16_t{1}), -1},
        {YVariant(1), YVariant(1.0), 0},
        {YVariant(2), YVariant(1.5f), 1},
        {YVariant(-2147483647 - 1), YVariant(2147483647), -1},  // no overflow in the difference
        {YVariant(std::numeric_limits<int64_t>::min()), YVariant(std::numeric_limits<int64_t>::max()), -1},
        {Bytes("abc", 3), Text(u"$YWJj"), 0},  // a buffer against its text form
        {YVariant(int8_t{-128}), YVariant(int8_t{127}), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Cases are traced by index, counted from 0 in the order of the table.
        SCOPED_TRACE(i);
        EXPECT_EQ(Sign(cases[i].a.Compare(cases[i].b)), cases[i].expected);
        // Swapping the operands must flip the sign, and equal pairs must stay equal. This also
        // runs every mixed-kind pair from the other side.
        EXPECT_EQ(Sign(cases[i].b.Compare(cases[i].a)), -cases[i].expected);
    }
}

TEST(YVariantTest, IsEmpty)
{
    EXPECT_FALSE(YVariant(0).IsEmpty());
    EXPECT_FALSE(YVariant(0.0).IsEmpty());
    EXPECT_TRUE(YVariant("").IsEmpty());
    EXPECT_FALSE(YVariant(" ").IsEmpty());
    YVariant v;
    // A null pointer is fine with size 0, since nothing is copied then. The result is an empty
    // Buffer, where SetBuffer with size 0 would leave an empty Text.
    v.SetStoredBuffer(nullptr, 0, YVariant::CompressionNone);
    EXPECT_EQ(v.GetKind(), VariantKind::Buffer);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(Bytes("x", 1).IsEmpty());
}

TEST(YVariantTest, CopiesOwnTheirBytes)
{
    const YVariant original = Bytes("hello", 5);
    YVariant copy(original);
    ASSERT_NE(copy.GetBuffer(), nullptr);
    // Both the record and its block of bytes must differ. With either one shared, the two
    // destructors would release it twice.
    EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    EXPECT_NE(copy.GetBuffer()->GetData(), original.GetBuffer()->GetData());
    EXPECT_EQ(copy.GetBuffer()->GetSize(), 5);
    EXPECT_FALSE(copy.GetBuffer()->IsBorrowed());
    EXPECT_EQ(copy.Compare(original), 0);

    // Starts as a number, so the assignment has to change the kind and fetch a record of its own.
    YVariant assigned(3);
    assigned = original;
    EXPECT_EQ(assigned.GetKind(), VariantKind::Buffer);
    EXPECT_NE(assigned.GetBuffer()->GetData(), original.GetBuffer()->GetData());
    EXPECT_EQ(assigned.Compare(original), 0);

    // A copy that outlives its source keeps its bytes (ASan reports a shared block).
    YVariant* temporary = new YVariant(Bytes("xyz", 3));
    YVariant survivor(*temporary);
    delete temporary;
    EXPECT_EQ(survivor.ToText(), YString("$eHl6"));

    // The stored compression flag is copied with the bytes.
    YVariant flagged;
    // "zz" need not be a valid deflate stream, because SetStoredBuffer stores bytes and flag
    // without looking into them.
    flagged.SetStoredBuffer("zz", 2, YVariant::CompressionDeflate);
    EXPECT_EQ(YVariant(flagged).GetCompression(), YVariant::CompressionDeflate);
}

TEST(YVariantTest, AssignToItselfAndMove)
{
    YVariant v = Bytes("abc", 3);
    // Would leave an empty text if Assign cleared the value before noticing that source and target
    // are the same.
    v.Assign(v);
    EXPECT_EQ(v.ToText(), YString("$YWJj"));
    YVariant& alias = v;
    // The same case through the copy assignment operator, which forwards to Assign.
    v = alias;
    EXPECT_EQ(v.ToText(), YString("$YWJj"));

    YVariant moved(std::move(v));
    EXPECT_EQ(moved.ToText(), YString("$YWJj"));
    EXPECT_TRUE(v.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    YVariant target(1.5);
    // The target held a Double, so the move has to replace kind and payload as well as take over
    // the record.
    target = std::move(moved);
    EXPECT_EQ(target.GetKind(), VariantKind::Buffer);

    // Setting a number over a buffer releases the buffer.
    target.SetInt32(4);
    EXPECT_EQ(target.GetBuffer(), nullptr);
    EXPECT_EQ(target.ToInt(), 4);
}

TEST(YVariantTest, AppendText)
{
    YVariant v("ab");
    // The value starts as a narrow literal, and the euro sign does not fit in 8 bits, so the
    // joined text needs wide storage of its own.
    v.AppendText(YString(u"c\u20ac"));
    EXPECT_EQ(v.GetKind(), VariantKind::Text);
    EXPECT_TRUE(v.ToText().Equals(YString(u"abc\u20ac")));
    YVariant longer(YString(u"0123456789012345678901"));  // 22 characters: inline
    longer.AppendText(YString(u"23456789"));
    EXPECT_TRUE(longer.ToText().Equals(YString(u"012345678901234567890123456789")));

    YVariant number(42);
    // The number is replaced, not converted first: 42 followed by "x" gives "x", not "42x".
    number.AppendText(YString(u"x"));
    EXPECT_EQ(number.GetKind(), VariantKind::Text);
    EXPECT_TRUE(number.ToText().Equals(YString(u"x")));
}

TEST(YVariantTest, SetBufferWithoutCompression)
{
    YVariant v;
    v.SetBuffer("abc", 3, false);
    EXPECT_EQ(v.GetKind(), VariantKind::Buffer);
    EXPECT_EQ(v.GetCompression(), YVariant::CompressionNone);
    ASSERT_EQ(v.GetBuffer()->GetSize(), 3);
    EXPECT_EQ(std::memcmp(v.GetBuffer()->GetData(), "abc", 3), 0);

    // The value still holds the three bytes from above. SetBuffer clears before it looks at the
    // size, so they are gone even though nothing new is stored.
    v.SetBuffer("abc", 0, false);
    EXPECT_EQ(v.GetKind(), VariantKind::Text);
    EXPECT_TRUE(v.IsEmpty());
    // The size is tested before a compressor is created, so asking for compression makes no
    // difference here.
    v.SetBuffer("abc", -4, true);
    EXPECT_EQ(v.GetKind(), VariantKind::Text);
}

TEST(YVariantTest, SetBufferWithCompressionNeedsTheStreams)
{
    // The factories are shared by the whole program, so they are saved here and put back below for
    // the tests that follow.
    const CompressionStreamFactories saved = GetCompressionStreamFactories();
    SetCompressionStreamFactories({});
    // Starts as a number so that the checks at the end can tell the state after the failure from
    // the old value.
    YVariant v(5);
    try {
        v.SetBuffer("abc", 3, true);
        // Records the failure without leaving the test, so the factories are still restored.
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Compression streams are not available."));
        EXPECT_EQ(e.code, 257);
    }
    SetCompressionStreamFactories(saved);
    // SetBuffer sets the tag before it creates the compressor, and the record is filled only after
    // compression succeeds. The exception therefore leaves a Buffer of size 0, not the old 5.
    EXPECT_EQ(v.GetKind(), VariantKind::Buffer);
    EXPECT_TRUE(v.IsEmpty());
}

}  // namespace
