/*
 * Checks a string list value through its texts, its positions and its saved form, with lists of
 * 39, 12, one and no items. The texts live in static arrays that outlive the values, which keep
 * only a pointer to them; expected results are mostly indices into these arrays.
 */
#include "controls/values/YStringListValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/values/ValueTestHelpers.h"
#include "text/YElement.h"

using valuetest::Str;

namespace {

const char* const NoteLengths[39] = {"1/128 T", "1/128",  "1/128 D", "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",
                                     "1/32 D",  "1/16 T", "1/16",    "1/16 D", "1/8 T", "1/8",    "1/8 D",  "1/4 T",
                                     "1/4",     "1/4 D",  "1/2 T",   "1/2",    "1/2 D", "1 T",    "1",      "1 D",
                                     "2 T",     "2",      "2 D",     "4 T",    "4",     "4 D",    "8 T",    "8",
                                     "8 D",     "16 T",   "16",      "16 D",   "32 T",  "32",     "32 D"};
const char* const Scales[12] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                                "140%", "160%", "180%", "200%", "250%", "300%"};
const char* const One[1] = {"only"};

}  // namespace

TEST(StringListValueTest, TypedTexts)
{
    YStringListValue notes(NoteLengths, 39, 16);
    EXPECT_EQ(Str(notes.GetText()), "1/4");
    EXPECT_TRUE(notes.SetFromText(YString("1/4 t")));
    EXPECT_EQ(notes.GetValue(), 15);
    EXPECT_FALSE(notes.SetFromText(YString("1/5")));
    EXPECT_EQ(notes.GetValue(), 15);
    // Index 15 is already selected, so even a match returns false here.
    EXPECT_FALSE(notes.SetFromText(YString("1/4 T")));
    notes.SetRawText(YString("32 d"));
    EXPECT_EQ(notes.GetValue(), 38);
    // 39 items span 38 intervals, so index 1 lies at 1 / 38.
    EXPECT_EQ(notes.ParsePosition(YString("1/128")), 1.0 / 38.0);
    EXPECT_EQ(notes.ParsePosition(YString("none")), 0.0);
    EXPECT_EQ(&notes.GetCharacterFilter(), &CharacterFilter::AcceptAll());
}

TEST(StringListValueTest, Positions)
{
    YStringListValue scale(Scales, 12, 4);
    const struct {
        double x;
        int32_t index;
    } cases[] = {{0.0, 0}, {1.0, 11}, {0.5, 6}, {-3.0, 0}, {7.0, 11}, {std::nan(""), 0}, {0.125, 1}};
    // Twelve items share the range equally: 0.5 gives 12 * 0.5 - 0.5 = 5.5, rounded away from zero
    // to 6, and 0.125 gives exactly 1. Positions outside 0 to 1 stop at the ends.
    for (const auto& c : cases) {
        scale.SetPosition(c.x);
        EXPECT_EQ(scale.GetValue(), c.index) << c.x;
        EXPECT_EQ(Str(scale.FormatPosition(c.x)), Scales[c.index]) << c.x;
    }
    scale.Binding.Assign(11);
    EXPECT_EQ(scale.GetPosition(), 1.0);
    EXPECT_EQ(scale.ToPosition(5.0), 0.0);
    EXPECT_EQ(scale.GetStepCount(), 12);
    EXPECT_EQ(Str(scale.GetStepTextPainter(3)->text), "90%");
    // Steps run from 0 to 11, so 12 is refused. From index 0 a step down changes nothing and
    // returns false.
    EXPECT_FALSE(scale.SetStep(12));
    EXPECT_TRUE(scale.SetStep(0));
    EXPECT_FALSE(scale.Step(-1, 9));
    EXPECT_TRUE(scale.Wheel(9));
    EXPECT_EQ(scale.GetValue(), 2);

    YStringListValue one(One, 1, 0);
    EXPECT_EQ(one.GetPosition(), 0.0);
    EXPECT_EQ(Str(one.FormatPosition(0.7)), "");
    EXPECT_EQ(one.ParsePosition(YString("only")), 0.0);
    EXPECT_FALSE(one.SetPosition(1.0));
    EXPECT_EQ(Str(one.GetText()), "only");

    // The count alone sets the bounds: index 3 exists in the array but not in a list of zero
    // items, so its text is empty, and Clamp brings the index to 0.
    YStringListValue empty(Scales, 0, 0);
    empty.Binding.Assign(3);
    EXPECT_EQ(Str(empty.GetText()), "");
    empty.Clamp();
    EXPECT_EQ(empty.GetValue(), 0);
}

TEST(StringListValueTest, Serialization)
{
    YStringListValue scale(Scales, 12, 4);
    scale.Name = YString("scale");
    YElement element;
    YElementIO writing{YElementIO::WriteFlag, &element};
    scale.Serialize(writing);
    EXPECT_FALSE(element.HasAttribute(YKey("scale"))) << "the default scale is not written";
    scale.SetFromText(YString("250%"));
    scale.Serialize(writing);
    EXPECT_EQ(Str(element.GetAttributeText(YKey("scale"))), "250%");
    // Back to index 4, so the 10 read below can only come from the element.
    scale.Reset();
    YElementIO reading{0, &element};
    scale.Serialize(reading);
    EXPECT_EQ(scale.GetValue(), 10);
    int32_t outside = 40;
    YStringListValue bound(Scales, 12, 4, YValueBinding<int32_t>(&outside));
    EXPECT_EQ(Str(bound.GetText()), "") << "an index outside the list shows nothing";
    // Clamp writes through the binding: the caller's 40 becomes 11, the last index.
    bound.Clamp();
    EXPECT_EQ(outside, 11);
}
