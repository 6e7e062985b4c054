/*
 * Runs the three array methods against small elements, in both directions. The writer and reader
 * helpers wrap an element in contexts that differ only in the flag, so what one call stores the
 * next can read back. Documents loaded from text supply what the writers would not produce, such
 * as malformed numbers and children in place of attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"

using testsupport::Utf8;

namespace {

void LoadText(YElement& root, const std::string& bytes)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so loading needs the rewind.
    stream.Seek(0, YStream::FromStart);
    root.LoadXML(stream);
}

std::string Attr(const YElement& e, const char* name)
{
    const AttributeNode* node = e.FindAttribute(YKey(YString::FromLatin1(name)));
    return node ? Utf8(node->value.ToText()) : std::string("<missing>");
}

YElementIO Writer(YElement& e)
{
    return {YElementIO::WriteFlag, &e};
}
YElementIO Reader(YElement& e)
{
    return {0, &e};
}

TEST(ElementArrays, DoublesLeaveOutDefaultsAndNeverRemove)
{
    YElement e(YString("S"));
    double values[] = {1.0, 0.5, 1.0};
    Writer(e).DoubleArray(values, 3, YString("Item"), 0, 1.0);
    EXPECT_EQ(e.attributeCount, 1);
    EXPECT_EQ(Attr(e, "Item1"), "0.5");
    double back[3] = {};
    Reader(e).DoubleArray(back, 3, YString("Item"), 0, 1.0);
    EXPECT_EQ(std::vector<double>(back, back + 3), (std::vector<double>{1.0, 0.5, 1.0}));

    YElement held;
    LoadText(held, "<S Item0=\"0.3\"/>");
    double one = 1.0;
    // 1.0 equals the default, so nothing is written and the older 0.3 is what the next read finds.
    Writer(held).DoubleArray(&one, 1, YString("Item"), 0, 1.0);
    Reader(held).DoubleArray(&one, 1, YString("Item"), 0, 1.0);
    EXPECT_EQ(one, 0.3);
}

TEST(ElementArrays, ReadingTable)
{
    YElement e;
    LoadText(e, "<S D0=\"0,25\" D1=\"nan\" D2=\"1e400\" D3=\"-inf\" I0=\"-12abc\" I1=\"+5\" I2=\" 7\" "
                "I3=\"99999999999\" F0=\"1e300\" L0=\"3\"><L0 value=\"4\"/></S>");
    // D4 is absent, so the fifth entry shows the default for a missing one.
    double d[5];
    Reader(e).DoubleArray(d, 5, YString("D"), 0, 9.0);
    EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{0.25, 9, 9, 9, 9}));
    // I4 is absent and gives 6; 99999999999 less 23 times 2^32 is 1215752191.
    int32_t ints[5];
    Reader(e).IntArray(ints, 5, YString("I"), 0, 6);
    // 99999999999 wraps in 32 bits as YVariant::ToInt does with digits.
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 5),
              (std::vector<int32_t>{-12, 0, 0, int32_t(uint32_t(99999999999ULL & 0xFFFFFFFFu)), 6}));
    float f[2] = {5, 5};
    Reader(e).FloatArray(f, 2, YString("F"), 0);
    EXPECT_EQ(f[0], 0.0f);  // overflows float: not finite
    EXPECT_EQ(f[1], 0.0f);
    double legacy = 0;
    Reader(e).DoubleArray(&legacy, 1, YString("L"), 0, 0);
    EXPECT_EQ(legacy, 4);  // the child wins over the attribute

    YElement broken;
    LoadText(broken, "<S><X0 value=\"1\"/><X1/></S>");
    double x[3] = {7, 7, 7};
    // X1 has no "value", so the read stops at index 1: x[0] is already stored and x[2] keeps 7.
    EXPECT_THROW(Reader(broken).DoubleArray(x, 3, YString("X"), 0, 0), YException);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[2], 7);
}

TEST(ElementArrays, FloatsWriteEveryEntryAndCountsBelowOneDoNothing)
{
    YElement e(YString("S"));
    float values[] = {0.0f, 0.5f};
    Writer(e).FloatArray(values, 2, YString("F"), 0);
    EXPECT_EQ(Attr(e, "F0"), "0.000000");
    EXPECT_EQ(Attr(e, "F1"), "0.500000");
    int32_t ints[] = {4, 5};
    // Names start at T10; the second value equals the default 5 and is left out.
    Writer(e).IntArray(ints, 2, YString("T"), 10, 5);
    EXPECT_EQ(Attr(e, "T10"), "4");
    EXPECT_EQ(Attr(e, "T11"), "<missing>");
    Writer(e).IntArray(ints, 0, YString("Z"), 0, 5);
    // The loop never runs for -1, so the null pointer is not touched.
    Writer(e).DoubleArray(nullptr, -1, YString("Z"), 0, 5);
    EXPECT_EQ(e.attributeCount, 3);
}

}  // namespace
