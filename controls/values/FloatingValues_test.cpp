/*
 * Exercises the floating kinds through their storage texts, saves, edits, range increments and
 * definitions. Most tests put a raw value in with Binding.Assign, which does not clamp, and then
 * check what one operation makes of it. Several tests carry one object through a sequence, so a
 * later expectation depends on the value and settings left by the lines before it.
 */
#include "controls/values/FloatingValues.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/values/ValueTestHelpers.h"
#include "text/YElement.h"

using valuetest::Str;

TEST(FloatingValueTest, StorageTexts)
{
    YDoubleValue d;
    YFloatValue f;
    const struct {
        double value;
        const char* doubleText;
        const char* floatText;
    } cases[] = {
        {0.1, "0.1", "0.10000000"},
        {1.0 / 3.0, "0.3333333333", "0.33333334"},
        {0.0000005, "5e-07", "0.00000000"},
        {0.75, "0.75", "0.75000000"},
    };
    for (const auto& c : cases) {
        d.Binding.Assign(c.value);
        f.Binding.Assign(float(c.value));
        EXPECT_EQ(Str(d.GetRawText()), c.doubleText) << c.value;
        EXPECT_EQ(Str(f.GetRawText()), c.floatText) << c.value;
        // Each value is replaced by what its own text reads back as, so a text that did not
        // reproduce itself would show in the next check.
        d.SetRawText(d.GetRawText());
        f.SetRawText(f.GetRawText());
        EXPECT_EQ(d.GetRawText(), YString::FromLatin1(c.doubleText)) << "reads back as written";
    }
    EXPECT_EQ(f.GetValue(), 0.75f);
    // Eight decimals cannot hold 5e-7, so the text is all zeros and the value is lost on the way
    // back.
    f.Binding.Assign(0.0000005f);
    f.SetRawText(f.GetRawText());
    EXPECT_EQ(f.GetValue(), 0.0f);
    d.SetRawText(YString("0,5"));
    EXPECT_EQ(d.GetValue(), 0.5);
    d.SetRawText(YString("7"));
    EXPECT_EQ(d.GetValue(), 1.0) << "clamped";
    EXPECT_EQ(Str(d.GetText()), "1.0000");
    EXPECT_EQ(&d.GetCharacterFilter(), &CharacterFilter::Number());
}

// A save, a load and a second save give the same attribute, also for a value whose storage text
// reads back as the default though the value was not the default.
TEST(FloatingValueTest, ASaveReadsBackToTheSameSave)
{
    const struct {
        float defaultValue;
        float value;
        const char* saved;  // nullptr: no attribute
    } cases[] = {
        {0.0f, 0.0f, nullptr},
        {0.0f, 0.000000185f, nullptr},  // "0.00000000" would read back as the default
        {0.0f, 0.5f, "0.50000000"},
        {0.25f, 0.000000185f, "0.00000000"},  // reads back as 0, which is not the default
        // "0.00000100" reads back as the float just below 1e-6, whose own text is "0.00000000"
        {0.0f, 0.0000010028866f, nullptr},
        {0.25f, 0.0000010028866f, "0.00000000"},
    };
    // The object starts off the range of texts it can store exactly, is saved, loaded from that
    // element and saved again; both elements must then agree.
    for (const auto& c : cases) {
        YFloatValue f;
        f.Name = YString("gain");
        f.Default = c.defaultValue;
        f.Binding.Assign(c.value);
        YElement first;
        YElementIO writeFirst{YElementIO::WriteFlag, &first};
        f.Serialize(writeFirst);
        EXPECT_EQ(first.HasAttribute(YKey("gain")), c.saved != nullptr) << c.value;
        if (c.saved != nullptr) {
            EXPECT_EQ(Str(first.GetAttributeText(YKey("gain"))), c.saved);
        }
        // Flags of 0 make this pass a load from the element just written.
        YElementIO reading{0, &first};
        f.Serialize(reading);
        YElement second;
        YElementIO writeSecond{YElementIO::WriteFlag, &second};
        f.Serialize(writeSecond);
        EXPECT_EQ(second.HasAttribute(YKey("gain")), first.HasAttribute(YKey("gain"))) << c.value;
        EXPECT_EQ(second.GetAttributeText(YKey("gain")), first.GetAttributeText(YKey("gain"))) << c.value;
    }
}

TEST(FloatingValueTest, Operations)
{
    YDoubleValue d;
    d.Default = 0.5;
    // The distance of 1e-11 is inside the 1e-10 tolerance but is not equality, which separates
    // IsDefault from Reset.
    d.Binding.Assign(0.5 + 1e-11);
    EXPECT_TRUE(d.IsDefault());
    EXPECT_TRUE(d.Reset()) << "the stored value was not equal to the default";
    d.Binding.Assign(0.2);
    // 120 * 0.00025 = 0.03, well above MaxInc, because the wheel has no cap.
    EXPECT_TRUE(d.Wheel(120));
    EXPECT_NEAR(d.GetValue(), 0.23, 1e-12);
    // Three doublings of 0.00025 make 0.002, taken off 0.23.
    EXPECT_TRUE(d.Step(-1, 3));
    EXPECT_NEAR(d.GetValue(), 0.228, 1e-12);
    EXPECT_TRUE(d.Step(1, 31));
    EXPECT_NEAR(d.GetValue(), 0.2305, 1e-12) << "maxinc caps the step";
    EXPECT_EQ(d.GetStepCount(), 0);
    // The value was 0.2305, so falling to position 0 is a change.
    EXPECT_TRUE(d.SetStep(5));
    EXPECT_EQ(d.GetValue(), 0.0) << "no steps: position 0";
    // Five display steps lie at quarters: 0.6 * 4 = 2.4 rounds to 2, or 0.5, and 0.63 * 4 = 2.52
    // rounds to 3, or 0.75.
    d.DisplaySteps = 5;
    d.Binding.Assign(0.6);
    EXPECT_EQ(d.GetDisplayPosition(), 0.5);
    d.Binding.Assign(0.63);
    EXPECT_EQ(d.GetDisplayPosition(), 0.75);
    EXPECT_EQ(d.GetPosition(), 0.63) << "the value is untouched";
    d.Binding.Assign(std::nan(""));
    d.Clamp();
    EXPECT_TRUE(std::isnan(d.GetValue())) << "Clamp leaves NaN alone";
    EXPECT_EQ(d.GetPosition(), 0.0);
    // The NaN position is cleaned to 0, and the NaN still stored from above differs from it.
    EXPECT_TRUE(d.SetPosition(std::nan("")));
    EXPECT_EQ(d.GetValue(), 0.0);

    d.Format = YString("{0.1} s");
    d.Binding.Assign(0.26);
    EXPECT_EQ(Str(d.GetText()), "0.3 s");
    // The comma is accepted inside a format as well, and the one decimal of the display does not
    // limit what is typed.
    EXPECT_TRUE(d.SetFromText(YString("0,75 s")));
    EXPECT_EQ(d.GetValue(), 0.75);
    EXPECT_EQ(d.ParsePosition(YString("0.5 s")), 0.5);
    // The literal "at " must match before the number is reached, so "x" fails and the 0.75 set
    // above has to survive.
    d.Format = YString("at {0}");
    EXPECT_FALSE(d.SetFromText(YString("x"))) << "the text does not reach the field";
    EXPECT_EQ(d.GetValue(), 0.75);
    EXPECT_EQ(d.ParsePosition(YString("x")), 0.0);
}

TEST(FloatingValueTest, IncrementsFollowTheRange)
{
    // The last two ranges are empty and reversed. Neither has a positive difference, so the
    // increment falls back to 1 and its maximum to 10.
    const struct {
        double min, max, inc, maxinc;
    } cases[] = {{0, 1, 0.00025, 0.0025}, {20, 20000, 4.995, 49.95}, {5, 5, 1, 10}, {5, 1, 1, 10}};
    for (const auto& c : cases) {
        YDoubleValue d;
        d.Min = c.min;
        d.Max = c.max;
        d.OnRangeChanged();
        EXPECT_NEAR(d.Inc, c.inc, 1e-12) << c.max;
        EXPECT_NEAR(d.MaxInc, c.maxinc, 1e-11) << c.max;
        YFloatValue f;
        f.Min = float(c.min);
        f.Max = float(c.max);
        f.OnRangeChanged();
        EXPECT_NEAR(f.Inc, c.inc, 1e-5) << c.max;
    }
    // The value lies above the range on purpose, to show that the default is taken before the
    // clamp writes 2 into the caller's variable.
    double outside = 3.0;
    YDoubleValue bound(YValueBinding<double>(&outside), 0.0, 2.0);
    EXPECT_EQ(bound.Default, 3.0) << "the default is the variable's value at construction";
    EXPECT_EQ(outside, 2.0);
    EXPECT_EQ(bound.Inc, 0.0005);
    EXPECT_EQ(bound.MaxInc, 0.005);
}

TEST(FloatingValueTest, SteppedDoubles)
{
    YStepDoubleValue d;
    ASSERT_TRUE(d.SetStepSize(0.25));
    // In steps of 0.25, 0.3 gives floor(1.2 + 0.5) = 1 step, 0.375 is a half and goes up to 2, and
    // 0.874 gives floor(3.496 + 0.5) = 3. In the third case 0.05 rounds to 0, below its Min of
    // 0.1.
    const struct {
        double min, value, clamped;
    } cases[] = {{0.0, 0.3, 0.25}, {0.0, 0.375, 0.5}, {0.1, 0.05, 0.1}, {0.0, 0.874, 0.75}};
    for (const auto& c : cases) {
        d.Min = c.min;
        d.Binding.Assign(c.value);
        // Cleared so that the flag seen below can come only from this clamp.
        d.Binding.assigned = 0;
        d.Clamp();
        EXPECT_EQ(d.GetValue(), c.clamped) << c.value;
        EXPECT_EQ(d.Binding.assigned, 1) << "every clamp sets the flag";
    }
    auto loaded = valuetest::Make<YStepDoubleValue>("stepdouble", "step=\"0.5\" value=\"0.7\"");
    ASSERT_TRUE(loaded);
    EXPECT_DOUBLE_EQ(loaded->GetValue(), 0.7) << "the step is read after the last clamp";
    // Now the step of 0.5 applies: floor(0.7 * 2 + 0.5) = 1 step.
    loaded->Clamp();
    EXPECT_EQ(loaded->GetValue(), 0.5);
    // A step that is not a positive number is ignored.
    for (const char* step : {"0", "-0.5", "nan", "inf"}) {
        // Both fields are checked, since a refused step must not leave a reciprocal that disagrees
        // with the step.
        auto odd = valuetest::Make<YStepDoubleValue>("stepdouble", std::string("step=\"") + step + "\"");
        ASSERT_TRUE(odd) << step;
        EXPECT_EQ(odd->StepSize, 0.01) << step;
        EXPECT_EQ(odd->Reciprocal, 100.0) << step;
    }
}

TEST(FloatingValueTest, Definitions)
{
    auto d = valuetest::Make<YDoubleValue>("double");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Min, 0.0);
    EXPECT_EQ(d->Max, 1.0);
    EXPECT_EQ(d->Inc, 0.00025);
    EXPECT_EQ(d->MaxInc, 0.0025);
    EXPECT_EQ(d->GetValue(), 0.0);
    EXPECT_EQ(d->Discrete, 0);
    auto f = valuetest::Make<YFloatValue>("float", "min=\"-2\" max=\"2\" value=\"1.5\" format=\"{0.2}\"");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetValue(), 1.5f);
    // The span from -2 to 2 is 4, and 4 * 0.00025 = 0.001.
    EXPECT_EQ(f->Inc, 0.001f);
    EXPECT_EQ(Str(f->GetText()), "1.50");
    // A quarter of the span is 1, added to the Min of -2.
    EXPECT_EQ(f->FromPosition(0.25), -1.0f);
}
