/*
 * Checks the integer values by setting range, value and increments directly, running one operation
 * and comparing the value left behind. The 32-bit kind carries the general rules for stepping,
 * text, formats, definitions and serialization; the 16-bit and 64-bit kinds are used where the
 * width changes the result. The last tests push every width to its limits and look at how bindings
 * are copied.
 */
#include "controls/values/IntegerValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "controls/values/ValueTestHelpers.h"
#include "text/YElement.h"

using valuetest::Str;

namespace {

// The range, value and increments of a 32-bit descriptor on its own storage.
struct IntSetup {
    // These three have no defaults and come first, so a case can give just range and value and
    // keep the increments of a new descriptor.
    int32_t min, max, value;
    int32_t inc = 1;
    int32_t maxinc = 10;
};

void Apply(YIntValue& d, const IntSetup& s)
{
    d.Min = s.min;
    d.Max = s.max;
    d.Inc = s.inc;
    d.MaxInc = s.maxinc;
    // Neither clamps nor calls OnRangeChanged, so a case can start from a value outside its range
    // and with increments that do not follow from it.
    d.Binding.Assign(s.value);
}

}  // namespace

// The reference kind's operations, each against the value it should leave.
TEST(IntegerValueTest, Operations)
{
    // The bool is what the operation should return and value is what it should leave. They are
    // separate because an operation can succeed without a change, or stop at a limit and still
    // have moved.
    const struct {
        const char* label;
        IntSetup setup;
        std::function<bool(YIntValue&)> act;
        bool changed;
        int32_t value;
    } cases[] = {
        {"wheel 3 moves one inc", {0, 1000, 500}, [](YIntValue& d) { return d.Wheel(3); }, true, 501},
        {"wheel 120 moves 30", {0, 1000, 500}, [](YIntValue& d) { return d.Wheel(120); }, true, 530},
        {"wheel -8 moves -2", {0, 1000, 500}, [](YIntValue& d) { return d.Wheel(-8); }, true, 498},
        {"wheel 0 moves nothing", {0, 1000, 500}, [](YIntValue& d) { return d.Wheel(0); }, false, 500},
        {"step shift 3", {0, 1000, 500}, [](YIntValue& d) { return d.Step(1, 3); }, true, 508},
        {"step shift 4 stops at maxinc", {0, 1000, 500}, [](YIntValue& d) { return d.Step(1, 4); }, true, 510},
        {"step down at min", {0, 1000, 0}, [](YIntValue& d) { return d.Step(-1, 0); }, false, 0},
        {"clamp with min above max ends at min",
         {10, 5, 7},
         [](YIntValue& d) {
             d.Clamp();
             // Clamp returns nothing, so the lambda supplies the true that the table compares
             // with.
             return true;
         },
         true,
         10},
        {"position 0.5 on 0..1", {0, 1, 0}, [](YIntValue& d) { return d.SetPosition(0.5); }, true, 1},
        {"position 0.5 on 0..10", {0, 10, 0}, [](YIntValue& d) { return d.SetPosition(0.5); }, true, 5},
        {"position NaN is position 0", {-5, 10, 3}, [](YIntValue& d) { return d.SetPosition(std::nan("")); }, true, -5},
        {"step 1 of 0..1", {0, 1, 0}, [](YIntValue& d) { return d.SetStep(1); }, true, 1},
        {"digits with a tail",
         {-100, 100, 50},
         [](YIntValue& d) { return d.SetFromText(YString("-12abc")); },
         true,
         -12},
        {"no digits read as 0", {-100, 100, 50}, [](YIntValue& d) { return d.SetFromText(YString("abc")); }, true, 0},
        {"typed beyond max", {-100, 100, 50}, [](YIntValue& d) { return d.SetFromText(YString("500")); }, true, 100},
        {"reset", {0, 100, 50}, [](YIntValue& d) { return d.Reset(); }, true, 0},
        {"raw text is clamped",
         {0, 100, 50},
         [](YIntValue& d) {
             d.SetRawText(YString("-7"));
             return true;
         },
         true,
         0},
    };
    for (const auto& c : cases) {
        // A new descriptor for each case, so neither the value nor a changed increment carries
        // over.
        YIntValue d;
        Apply(d, c.setup);
        EXPECT_EQ(c.act(d), c.changed) << c.label;
        EXPECT_EQ(d.GetValue(), c.value) << c.label;
    }
}

TEST(IntegerValueTest, PositionsAndSteps)
{
    YIntValue empty;
    // Min equal to Max would mean a division by zero; each way of asking for a position must
    // answer 0 instead.
    Apply(empty, {5, 5, 5});
    EXPECT_EQ(empty.GetPosition(), 0.0);
    EXPECT_EQ(empty.ToPosition(7.0), 0.0);
    EXPECT_EQ(empty.ParsePosition(YString("5")), 0.0);
    YIntValue d;
    Apply(d, {0, 10, 4});
    EXPECT_EQ(d.GetPosition(), 0.4);
    EXPECT_EQ(d.ToPosition(-3.0), 0.0);
    EXPECT_EQ(d.ToPosition(30.0), 1.0);
    EXPECT_EQ(d.ToPosition(std::nan("")), 0.0);
    EXPECT_EQ(d.ParsePosition(YString("20")), 1.0) << "not clamped first, then limited";
    EXPECT_EQ(d.GetStepCount(), 11);
    // 0.26 of 10 is 2.6, which rounds to 3.
    EXPECT_EQ(Str(d.FormatPosition(0.26)), "3");
    EXPECT_EQ(Str(d.GetStepTextPainter(7)->text), "7");
    EXPECT_EQ(d.GetStepTextPainter(7)->layoutFlags, TextLayout::SingleLineVCenter);
    YIntValue pair;
    Apply(pair, {0, 1, 0});
    EXPECT_EQ(pair.GetStepCount(), 2);
}

TEST(IntegerValueTest, Formats)
{
    YIntValue d;
    Apply(d, {-100, 100, 5});
    d.Format = YString("{0} dB");
    EXPECT_EQ(Str(d.GetText()), "5 dB");
    EXPECT_EQ(Str(d.GetRawText()), "5") << "the storage form ignores the format";
    // The text lacks the number that the format asks for, so the parse fails and the value stays
    // at 5. Without a format the same kind of text would read as 0.
    EXPECT_FALSE(d.SetFromText(YString("x dB")));
    EXPECT_EQ(d.GetValue(), 5);
    EXPECT_FALSE(d.SetFromText(YString("")));
    EXPECT_TRUE(d.SetFromText(YString("-12 dB")));
    EXPECT_EQ(d.GetValue(), -12);
    // A failed parse gives position 0, not the middle of the range where the number 0 lies.
    EXPECT_EQ(d.ParsePosition(YString("nothing")), 0.0);
    // (0 + 100) / 200 = 0.5.
    EXPECT_EQ(d.ParsePosition(YString("0 dB")), 0.5);
    // A format that cannot be parsed reads nothing and shows the plain form.
    d.Format = YString("{0");
    EXPECT_EQ(Str(d.GetText()), "-12");
    EXPECT_FALSE(d.SetFromText(YString("3")));
    YInt64Value wide;
    wide.Min = INT64_MIN;
    wide.Max = INT64_MAX;
    wide.Format = YString("{0}!");
    EXPECT_FALSE(wide.SetFromText(YString("x!"))) << "the 64-bit field must hold a number";
    // The number does not fit in 32 bits, so it only survives if the format's field is read at the
    // full width.
    EXPECT_TRUE(wide.SetFromText(YString("-9000000000!")));
    EXPECT_EQ(wide.GetValue(), -9000000000LL);
}

TEST(IntegerValueTest, DefinitionAndSerialization)
{
    auto both = valuetest::Make<YIntValue>("int", "min=\"-10\" max=\"10\" value=\"3\"");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->GetValue(), 3);
    EXPECT_EQ(both->Default, 3) << "value without default sets both";
    auto onlyDefault = valuetest::Make<YIntValue>("int", "min=\"-10\" max=\"10\" default=\"-4\"");
    // With only a default given, the value follows it; the case after this one gives both and
    // keeps them apart.
    EXPECT_EQ(onlyDefault->GetValue(), -4);
    EXPECT_EQ(onlyDefault->Default, -4);
    auto named = valuetest::Make<YIntValue>("int", "id=\"Rate\" min=\"0\" max=\"100\" default=\"7\" value=\"9\"");
    EXPECT_EQ(Str(named->Name), "Rate");

    YElement element;
    YElementIO io{YElementIO::WriteFlag, &element};
    // 7 is the default from the definition, and a value equal to it leaves no attribute behind.
    named->Binding.Assign(7);
    named->Serialize(io);
    EXPECT_FALSE(element.HasAttribute(YKey("Rate"))) << "the default is not written";
    named->Binding.Assign(42);
    named->Serialize(io);
    // Written under the name "Rate" and found as "rate", so the case of the key does not matter.
    EXPECT_EQ(Str(element.GetAttributeText(YKey("rate"))), "42");
    YElementIO reading{0, &element};
    // Moves the value away from 42 first, so the check below proves that it was read back.
    named->Binding.Assign(1);
    named->Serialize(reading);
    EXPECT_EQ(named->GetValue(), 42);
    YElement empty;
    YElementIO readingEmpty{0, &empty};
    named->Serialize(readingEmpty);
    EXPECT_EQ(named->GetValue(), 7) << "a missing attribute resets";
}

// The increments that OnRangeChanged derives, at each width.
TEST(IntegerValueTest, IncrementsFollowTheRange)
{
    // The derived amount is truncated, not rounded: 10000 * 0.00025 = 2.5 gives 2, and 7999 gives
    // 1.99975, which falls below 2 and becomes 1.
    const struct {
        int64_t min, max;
        int64_t inc32, maxinc32;
    } ranges[] = {{0, 1, 1, 10}, {0, 10000, 2, 20}, {0, 7999, 1, 10}, {0, 30000, 7, 70}};
    for (const auto& r : ranges) {
        YIntValue d;
        d.Min = int32_t(r.min);
        d.Max = int32_t(r.max);
        d.OnRangeChanged();
        EXPECT_EQ(d.Inc, r.inc32) << r.max;
        EXPECT_EQ(d.MaxInc, r.maxinc32) << r.max;
    }
    YInt16Value narrow;
    narrow.Min = 0;
    narrow.Max = 30000;
    narrow.OnRangeChanged();
    EXPECT_EQ(narrow.Inc, 7);
    EXPECT_EQ(narrow.MaxInc, 70);
}

TEST(IntegerValueTest, SixtyFourBitTexts)
{
    YInt64Value d;
    // The range has to be widened before the text is set, because SetRawText clamps and the
    // initial 0..1 would turn the number into 0.
    d.Min = -10000000000LL;
    d.Max = 10000000000LL;
    d.SetRawText(YString("-9000000000"));
    EXPECT_EQ(d.GetValue(), -9000000000LL);
    EXPECT_EQ(Str(d.GetRawText()), "-9000000000");
    EXPECT_EQ(Str(d.GetText()), "-9000000000");
    YInt16Value s;
    s.Min = -30000;
    s.Max = 30000;
    s.SetRawText(YString("-29999"));
    EXPECT_EQ(Str(s.GetRawText()), "-29999");
}

// Sums, products and digit runs beyond a width saturate at it before the clamp; the 32-bit step
// count of a wider range wraps as the count's width does.
TEST(IntegerValueTest, ArithmeticSaturatesAtTheWidth)
{
    YIntValue full32;
    Apply(full32, {0, INT32_MAX, 2147483000});
    full32.OnRangeChanged();
    // Inc is 536870 and MaxInc 5368700 here. The step is held to MaxInc, and adding it to
    // 2147483000 still passes the 32-bit limit.
    EXPECT_TRUE(full32.Step(1, 31));
    EXPECT_EQ(full32.GetValue(), INT32_MAX);
    full32.Binding.Assign(0);
    full32.Inc = INT32_MAX;
    // 536870911 notches times INT32_MAX fits in 64 bits but not in 32, so the sum is cut to the
    // width before the clamp.
    EXPECT_TRUE(full32.Wheel(INT32_MAX));
    EXPECT_EQ(full32.GetValue(), INT32_MAX);
    // The magnitude of INT32_MIN does not fit in 32 bits. The move must still go down, and it ends
    // at Min.
    EXPECT_TRUE(full32.Wheel(INT32_MIN));
    EXPECT_EQ(full32.GetValue(), 0);
    full32.MaxInc = INT32_MAX;
    full32.Step(-1, 40);
    EXPECT_EQ(full32.GetValue(), 0) << "a shift beyond 31 counts as 31";

    YIntValue wideRange;
    Apply(wideRange, {INT32_MIN, INT32_MAX, 0});
    wideRange.OnRangeChanged();
    // 4294967295 * 0.00025 = 1073741.8, truncated.
    EXPECT_EQ(wideRange.Inc, 1073741);
    EXPECT_EQ(wideRange.FromPosition(1.0), INT32_MAX);
    EXPECT_EQ(wideRange.FromPosition(0.0), INT32_MIN);
    EXPECT_EQ(wideRange.GetStepCount(), 0) << "2^32 wraps to 0";

    YInt16Value narrow;
    narrow.Min = -30000;
    narrow.Max = 30000;
    narrow.OnRangeChanged();
    narrow.Binding.Assign(29990);
    EXPECT_TRUE(narrow.Wheel(120));
    // The sum still fits in 16 bits, so here it is the clamp to Max that stops it.
    EXPECT_EQ(narrow.GetValue(), 30000);
    narrow.Inc = 30000;
    // MaxInc has to be raised along with Inc, or it would cap the step. Two steps then lead from
    // 30000 through 0 to -30000.
    narrow.MaxInc = 30000;
    narrow.Step(-1, 0);
    narrow.Step(-1, 0);
    EXPECT_EQ(narrow.GetValue(), -30000);

    YInt64Value full64;
    full64.Min = INT64_MIN;
    full64.Max = INT64_MAX;
    full64.OnRangeChanged();
    // Both ends must be hit exactly; a double cannot hold INT64_MAX, so this depends on the long
    // double arithmetic in FromPosition.
    EXPECT_EQ(full64.FromPosition(1.0), INT64_MAX);
    EXPECT_EQ(full64.FromPosition(0.0), INT64_MIN);
    EXPECT_TRUE(full64.SetPosition(1.0));
    EXPECT_EQ(full64.GetValue(), INT64_MAX);
    full64.Inc = INT64_MAX;
    full64.MaxInc = INT64_MAX;
    // The shifted increment and the sum both overflow 64 bits and saturate. The value was already
    // at the maximum, so nothing changed and the result is false.
    EXPECT_FALSE(full64.Step(1, 31));
    EXPECT_EQ(full64.GetValue(), INT64_MAX);
    full64.Min = -(int64_t(1) << 40);
    full64.Max = int64_t(1) << 40;
    EXPECT_EQ(full64.GetStepCount(), 1) << "the low 32 bits of both ends are 0";

    // Twenty digits are beyond even 64 bits, so the digit reader has to saturate before the value
    // is cut to its own width.
    const YString huge("99999999999999999999");
    YIntValue a;
    Apply(a, {INT32_MIN, INT32_MAX, 0});
    a.SetRawText(huge);
    EXPECT_EQ(a.GetValue(), INT32_MAX);
    YInt16Value b;
    b.Min = INT16_MIN;
    b.Max = INT16_MAX;
    b.SetRawText(huge);
    EXPECT_EQ(b.GetValue(), INT16_MAX);
    YInt64Value c;
    c.Min = INT64_MIN;
    c.Max = INT64_MAX;
    c.SetRawText(huge);
    EXPECT_EQ(c.GetValue(), INT64_MAX);
    c.SetRawText(YString("-99999999999999999999"));
    // The digits saturate at INT64_MAX before the sign counts, so the lowest value from such a run
    // is one above INT64_MIN.
    EXPECT_EQ(c.GetValue(), -INT64_MAX);
}

TEST(IntegerValueTest, BindingCopies)
{
    YValueBinding<int32_t> own(5);
    // Clears the mark that the storage was ever written, although it holds 5; the copy goes by the
    // mark and not by the content.
    own.assigned = 0;
    YValueBinding<int32_t> copy(own);
    EXPECT_TRUE(copy.IsOwn());
    EXPECT_EQ(copy.Get(), 0) << "an own value never assigned starts from 0";
    own.assigned = 1;
    YValueBinding<int32_t> assigned(own);
    EXPECT_EQ(assigned.Get(), 5);
    int32_t outside = 9;
    YValueBinding<int32_t> bound(&outside);
    // A copy of a bound value points at the same variable, so a write through either is seen by
    // both.
    YValueBinding<int32_t> boundCopy(bound);
    boundCopy.Assign(11);
    EXPECT_EQ(outside, 11);
    EXPECT_EQ(bound.Get(), 11);

    YIntValue d{YValueBinding<int32_t>(&outside)};
    // Construction left the outside 11 alone. Max is raised from its initial 1 before the clamp,
    // so the variable ends at 10 and not at 1.
    d.Max = 10;
    d.Clamp();
    EXPECT_EQ(outside, 10);
}
