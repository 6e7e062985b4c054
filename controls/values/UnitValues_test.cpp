/*
 * Checks the value kinds that carry a unit: the texts typed and shown, tapped intervals, the
 * curves between value and position, and the defaults. Where a table names types, each row makes a
 * fresh descriptor, drives it one way and compares the result, so no row depends on another.
 * Expected numbers are in the unit a kind stores, which can differ from the one shown.
 */
#include "controls/values/UnitValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/values/ValueTestHelpers.h"
#include "core/YFormatter.h"
#include "dsp/ShapeNames.h"
#include "text/NumberText.h"

using valuetest::Make;
using valuetest::Str;

// Typed texts of every unit kind, the value they leave and what the kind then shows.
TEST(UnitValueTest, TypedTexts)
{
    // The changed column is SetFromText's answer, false when the value stays put. That covers a
    // refused text, such as 0 for frequencylog, which has no logarithm, and one limited to the
    // current value: 1 Hz becomes the minimum 20, where frequency already stands.
    const struct {
        const char* type;
        const char* attributes;
        const char* typed;
        bool changed;
        // In the stored unit, not the typed one: 1 kHz is log10(1000) = 3 for frequencylog, 250 is
        // 0.25 for timems, and the shape 2.346 is rounded to 2.35.
        double value;
    } cases[] = {
        {"percents", "", "12.5", true, 0.125},
        {"frequencylog", "", "0", false, std::log10(440.0)},
        {"frequencylog", "", "-5 Hz", false, std::log10(440.0)},
        {"frequencylog", "", "1 kHz", true, 3.0},
        {"frequencylinear", "", "2,5 kHz", true, 2500.0},
        {"frequency", "", "440", true, 440.0},
        {"frequency", "", "1 Hz", false, 20.0},
        {"volume", "", "silence", true, 0.0},
        {"volume", "", "-6", true, std::exp(-6 * 0.11512925464970228)},
        {"volume", "", "0", false, 1.0},
        {"panorama", "", "50", true, 0.5},
        {"panorama", "", "-100", true, -1.0},
        {"panorama", "", "50% left", true, 0.5},
        {"timems", "", "250", true, 0.25},
        {"signalgeneratorshape", "", "2.346", true, 2.35},
        {"signalgeneratorshape", "", "2.344", true, 2.34},
        {"pitch", "", "+1.50", true, 1.5},
    };
    for (const auto& c : cases) {
        auto d = Make<YDoubleValue>(c.type, c.attributes);
        // A failed ASSERT leaves the whole test, not just this row, so the lines below cannot
        // dereference a null descriptor.
        ASSERT_TRUE(d) << c.type;
        EXPECT_EQ(d->SetFromText(YString::FromLatin1(c.typed)), c.changed) << c.type << " " << c.typed;
        EXPECT_NEAR(d->GetValue(), c.value, 1e-12) << c.type << " " << c.typed;
    }
    // Checks the expected volume itself: exp(-0.6908) is about 0.5012, so the row above does not
    // rest on the formula alone.
    EXPECT_NEAR(std::exp(-6 * 0.11512925464970228), 0.501, 0.0002);
}

// The wanted texts come from the shared format functions, so the table pins which one a kind uses
// and with what number; the literals at the end pin the characters.
TEST(UnitValueTest, DisplayTexts)
{
    const struct {
        const char* type;
        double value;
        YString want;
    } cases[] = {
        {"percents", 0.5, FormatPercent(0.5)},
        {"frequencylog", 3.0, FormatFrequency(1000.0)},
        {"frequency", 632.0, FormatFrequency(632.0)},
        {"volume", 0.5, FormatLevel(0.5)},
        {"panorama", -0.25, FormatPan(-0.25)},
        {"timems", 0.02, FormatTimeMs(0.02)},
        {"signalgeneratorshape", 2.5, FormatShapeMix(2.5)},
        {"pitch", 0.0, YString("0")},
        {"pitch", 1.5, YFormatter(YString("{0;+.02}")).Arg(1.5).Result()},
    };
    for (const auto& c : cases) {
        auto d = Make<YDoubleValue>(c.type);
        ASSERT_TRUE(d) << c.type;
        d->Binding.Assign(c.value);
        EXPECT_EQ(Str(d->GetText()), Str(c.want)) << c.type;
        EXPECT_EQ(Str(d->FormatPosition(d->GetPosition())), Str(d->GetText())) << c.type;
    }
    EXPECT_EQ(Str(FormatPercent(0.5)), "50.0%");
    auto pitch = Make<YDoubleValue>("pitch", "value=\"1.5\"");
    EXPECT_EQ(Str(pitch->GetText()), "+1.50");
    auto shape = Make<YDoubleValue>("signalgeneratorshape");
    EXPECT_EQ(Str(shape->FormatPosition(0.2)), Str(FormatShapeMix(3.0))) << "x * 15, without FromPosition";
}

// The frequency kinds read a tap interval as a period, so 0.5 s means 1 / 0.5 = 2 Hz, while timems
// takes the 0.5 s as the value.
TEST(UnitValueTest, TapIntervals)
{
    const struct {
        const char* type;
        const char* attributes;
        double seconds;
        // True even when limiting leaves the value where it was, as when 2 Hz is raised to 20 for
        // frequency. An interval of 0, which has no reciprocal, is refused, and so is any tap for
        // percents.
        bool accepted;
        double value;
    } cases[] = {
        {"frequency", "", 0.5, true, 20.0},
        {"frequencylinear", "min=\"1\"", 0.5, true, 2.0},
        {"frequencylog", "min=\"0\"", 0.5, true, std::log10(2.0)},
        {"frequencylog", "", 0.5, true, std::log10(20.0)},
        {"frequency", "", 0.0, false, 20.0},
        {"timems", "", 0.5, true, 0.5},
        {"percents", "", 0.5, false, 0.0},
    };
    for (const auto& c : cases) {
        auto d = Make<YDoubleValue>(c.type, c.attributes);
        ASSERT_TRUE(d) << c.type;
        EXPECT_EQ(d->SetFromTapInterval(c.seconds), c.accepted) << c.type;
        EXPECT_NEAR(d->GetValue(), c.value, 1e-12) << c.type;
    }
}

TEST(UnitValueTest, LogarithmicFrequency)
{
    YFrequencyValue f;
    // Halfway in position is the geometric mean of the ends, sqrt(20 * 20000) = 632.4555, not
    // their average 10010.
    EXPECT_NEAR(f.FromPosition(0.5), std::exp((std::log(20.0) + std::log(20000.0)) / 2), 1e-9);
    EXPECT_NEAR(f.FromPosition(0.5), 632.455532, 1e-6);
    EXPECT_NEAR(f.ToPosition(632.4555320336759), 0.5, 1e-12);
    EXPECT_EQ(f.ToPosition(std::nan("")), 0.0);
    EXPECT_EQ(f.ToPosition(1e9), 1.0);
    f.Binding.Assign(200.0);
    const double before = f.GetPosition();
    EXPECT_TRUE(f.Wheel(120));
    EXPECT_NEAR(f.GetPosition(), before + 0.03, 1e-12) << "one notch is 3 % of the travel";
    // A position that is not a number counts as 0, hence the minimum of 20 Hz; the answer is true
    // because the value was higher before.
    EXPECT_TRUE(f.SetPosition(std::nan("")));
    EXPECT_EQ(f.GetValue(), 20.0);

    // A range from 0 keeps finite positions.
    auto zero = Make<YFrequencyValue>("frequency", "min=\"0\" max=\"20000\"");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->Min, 0.0);
    // The logarithm of the minimum 0 is minus infinity, so the check is that no position becomes
    // infinite or leaves 0 to 1.
    for (double v : {0.0, 1000.0, 20000.0}) {
        const double p = zero->ToPosition(v);
        EXPECT_TRUE(std::isfinite(p) && p >= 0.0 && p <= 1.0) << v << " " << p;
    }
    std::vector<double> positions = {0.0, 0.25, 0.5, 1.0};
    zero->FromPositionsDoubles(positions.data(), 4);
    for (double v : positions)
        EXPECT_TRUE(std::isfinite(v)) << v;
}

TEST(UnitValueTest, TimeCurve)
{
    YTimeCurveValue t;
    // Half the travel reaches only 0.0625, which is 0.5 to the fourth power, so short times get
    // finer control.
    EXPECT_DOUBLE_EQ(t.ToPosition(0.0625), 0.5);
    EXPECT_DOUBLE_EQ(t.FromPosition(0.5), 0.0625);
    t.Binding.Assign(0.0625);
    EXPECT_TRUE(t.Wheel(-120));
    EXPECT_NEAR(t.GetPosition(), 0.47, 1e-12);
}

// The array forms equal the element-wise formulas within the kernels' accuracy.
TEST(UnitValueTest, ArraysOfPositions)
{
    YFrequencyValue f;
    YTimeCurveValue t;
    // Ranges other than 0 to 1 make scale and offset count, which a unit range would hide.
    t.Max = 2.0;
    YDoubleValue d;
    d.Min = -3.0;
    d.Max = 5.0;
    const struct {
        const char* label;
        YDoubleValue* value;
        double tolerance;  // relative
    } kinds[] = {{"frequency", &f, 1e-14}, {"time curve", &t, 1e-15}, {"double", &d, 1e-15}};
    for (const auto& k : kinds) {
        const int count = 1000;
        std::vector<double> doubles(count);
        std::vector<float> floats(count);
        for (int i = 0; i < count; ++i) {
            doubles[size_t(i)] = double(i) / (count - 1);
            floats[size_t(i)] = float(doubles[size_t(i)]);
        }
        // Both calls overwrite the positions with values in place, so the expected value below is
        // computed from i again.
        k.value->FromPositionsDoubles(doubles.data(), count);
        k.value->FromPositionsFloats(floats.data(), count);
        for (int i = 0; i < count; ++i) {
            const double want = k.value->FromPosition(double(i) / (count - 1));
            // The tolerance is relative above 1 and absolute below it, so results near 0 are not
            // held to a vanishing error.
            EXPECT_NEAR(doubles[size_t(i)], want, k.tolerance * std::max(1.0, std::fabs(want))) << k.label << " " << i;
            EXPECT_NEAR(floats[size_t(i)], want, 2e-6 * std::max(1.0, std::fabs(want))) << k.label << " " << i;
        }
    }
}

TEST(UnitValueTest, CreatorDefaults)
{
    auto frequency = Make<YFrequencyValue>("frequency");
    ASSERT_TRUE(frequency);
    EXPECT_EQ(frequency->Min, 20.0);
    EXPECT_EQ(frequency->Max, 20000.0);
    EXPECT_EQ(frequency->GetValue(), 20.0);
    // The default of 0 lies below the minimum, so the value cannot equal it: Reset answers true,
    // yet the value is still 20 afterwards.
    EXPECT_EQ(frequency->Default, 0.0);
    EXPECT_FALSE(frequency->IsDefault());
    EXPECT_TRUE(frequency->Reset());
    EXPECT_EQ(frequency->GetValue(), 20.0);

    auto pitch = Make<YPitchValue>("pitch", "max=\"24\"");
    ASSERT_TRUE(pitch);
    EXPECT_EQ(pitch->Min, -12.0);
    EXPECT_EQ(pitch->Max, 24.0);
    // The steps follow the loaded range of -12 to 24: 36 * 0.00025 = 0.009, and ten times that for
    // MaxInc.
    EXPECT_NEAR(pitch->Inc, 0.009, 1e-15);
    EXPECT_NEAR(pitch->MaxInc, 0.09, 1e-14);
    EXPECT_EQ(pitch->GetOriginPosition(), 0.5);

    const struct {
        const char* type;
        double value, min, max, origin;
    } kinds[] = {
        {"percents", 0, 0, 1, 0},
        {"frequencylog", 2.6434526764861874, 1.3010299956639813, 4.301029995663981, 0},
        {"frequencylinear", 1000, 20, 20000, 0},
        {"volume", 1, 0, 1, 0},
        {"panorama", 0, -1, 1, 0.5},
        {"timems", 1, 0, 1, 0},
        {"signalgeneratorshape", 5, 0, 15, 0},
    };
    for (const auto& k : kinds) {
        auto d = Make<YDoubleValue>(k.type);
        ASSERT_TRUE(d) << k.type;
        EXPECT_EQ(d->GetValue(), k.value) << k.type;
        EXPECT_EQ(d->Default, k.value) << k.type;
        EXPECT_EQ(d->Min, k.min) << k.type;
        EXPECT_EQ(d->Max, k.max) << k.type;
        EXPECT_EQ(d->Origin, k.origin) << k.type;
        EXPECT_NEAR(d->Inc, (k.max - k.min) * 0.00025, 1e-15) << k.type;
        EXPECT_TRUE(d->IsDefault()) << k.type;
    }
}

// A frequency may be typed with its unit, as it is shown: every character of "-1,5 kHz" passes
// the frequency kinds' filter, letters of other words do not; the other unit kinds keep the
// number's filter.
TEST(UnitValueTest, FrequencyKindsLetTheUnitBeTyped)
{
    for (const char* type : {"frequency", "frequencylinear", "frequencylog"}) {
        auto value = Make<YValueDescriptor>(type, "");
        ASSERT_NE(value, nullptr) << type;
        const CharacterFilter& filter = value->GetCharacterFilter();
        for (char16_t c : std::u16string(u"-1,5. kHzKhZ09"))
            EXPECT_TRUE(filter.Accepts(c)) << type << " " << char(c);
        for (char16_t c : std::u16string(u"xGs%\u00F6"))
            EXPECT_FALSE(filter.Accepts(c)) << type << " " << char(c);
        // The wider filter still reports the same kind as the plain number filter.
        EXPECT_EQ(filter.GetKind(), CharacterFilter::Number().GetKind()) << type;
    }
    // Addresses are compared: these kinds must hand out the one shared number filter, not an equal
    // copy.
    for (const char* type : {"percents", "volume", "timems"})
        EXPECT_EQ(&Make<YValueDescriptor>(type, "")->GetCharacterFilter(), &CharacterFilter::Number()) << type;
}
