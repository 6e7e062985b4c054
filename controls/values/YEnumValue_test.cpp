/*
 * Pins how enumeration values turn texts, positions, steps and wheel amounts into list indices and
 * back. Values are made either from a registered type name through Make, with optional definition
 * attributes, or directly on a list, with own storage or an outside variable. Many expected
 * numbers depend on the order and length of the lists, so adding or moving a name can mean
 * changing them here too.
 */
#include "controls/values/YEnumValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/values/ValueTestHelpers.h"
#include "core/KeywordSwitch.h"
#include "text/YElement.h"

using valuetest::Make;
using valuetest::Str;

// Typed texts: a name in any case, the fallback for anything else.
TEST(EnumValueTest, TextsGiveNamesOrTheFallback)
{
    // Digits are not taken as an index, so "3" gives the fallback, and spaces are not trimmed, so
    // " red" finds nothing. The text "Default" is a real language name with index 0, while an
    // empty text gives 31.
    const struct {
        const char* type;
        const char* text;
        int32_t value;
        const char* shown;
    } cases[] = {
        {"stdicon", "LEFTTHIN", 4, "leftthin"},
        {"stdicon", "3", 0, "left"},
        {"stdicon", "", 0, "left"},
        {"language", "", 31, "English"},
        {"language", "Klingon", 31, "English"},
        {"language", "english", 31, "English"},
        {"language", "Default", 0, "Default"},
        {"threadpriority", "fastest", 3, "Normal"},
        {"controltype", "listbox", 2, "window"},
        {"stdcolor", "purple", 1, "shape"},
        {"stdcolor", " red", 1, "shape"},
        {"checkboxstate", "GRAYED", 2, "grayed"},
        {"stdcursor", "hollow", 13, "hollow"},
        {"country", "zimbabwe", 240, "Zimbabwe"},
    };
    for (const auto& c : cases) {
        auto d = Make<YEnumValue>(c.type);
        ASSERT_TRUE(d) << c.type;
        // The result is not checked, since a text that names the current value, such as "Default"
        // on a fresh language, changes nothing and answers false.
        d->SetFromText(YString::FromLatin1(c.text));
        EXPECT_EQ(d->GetValue(), c.value) << c.type << " '" << c.text << "'";
        EXPECT_EQ(Str(d->GetText()), c.shown) << c.type << " '" << c.text << "'";
        EXPECT_EQ(Str(d->GetRawText()), c.shown) << c.type;
    }
    auto language = Make<YEnumValue>("language");
    EXPECT_EQ(language->GetValue(), 0) << "a fresh node reads Default";
    EXPECT_EQ(language->Default, 31);
    EXPECT_TRUE(language->Reset());
    EXPECT_EQ(Str(language->GetText()), "English");
    EXPECT_EQ(&language->GetCharacterFilter(), &CharacterFilter::AcceptAll());
}

TEST(EnumValueTest, Definitions)
{
    // Only the case with both attributes ends with a value other than its default, so only there
    // does Reset change something; "huge" matches no name and gives fallback 0.
    const struct {
        const char* attributes;
        int32_t value;
        int32_t defaultValue;
        bool resetChanges;
    } cases[] = {
        {"default=\"large\"", 3, 3, false},
        {"value=\"small\"", 1, 1, false},
        {"default=\"large\" value=\"small\"", 1, 3, true},
        {"default=\"huge\"", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        auto d = Make<YEnumValue>("captiontype", c.attributes);
        ASSERT_TRUE(d) << c.attributes;
        EXPECT_EQ(d->GetValue(), c.value) << c.attributes;
        EXPECT_EQ(d->Default, c.defaultValue) << c.attributes;
        EXPECT_EQ(d->Reset(), c.resetChanges) << c.attributes;
        EXPECT_EQ(d->GetValue(), c.defaultValue) << c.attributes;
    }
}

TEST(EnumValueTest, StepsWheelsAndPositions)
{
    YEnumValue caption(CaptionTypeEnum);
    caption.Binding.Assign(3);
    // Index 3 is the last caption type, so the step is clamped back and reports no change; the
    // shift of 5 plays no part.
    EXPECT_FALSE(caption.Step(1, 5));
    EXPECT_EQ(caption.GetValue(), 3);
    caption.Binding.Assign(1);
    EXPECT_TRUE(caption.Step(-3, 0));
    EXPECT_EQ(caption.GetValue(), 0);

    YEnumValue language(LanguageEnum);
    const struct {
        int32_t delta;
        // A delta of 7 shifts down to 1 and 8 to 2. INT32_MIN asks for 536870912 steps down, and
        // the clamp at index 0 leaves a move of 100.
        int32_t moved;
    } wheels[] = {{1, 1}, {4, 1}, {7, 1}, {8, 2}, {-12, -3}, {0, 0}, {INT32_MIN, -100}};
    for (const auto& w : wheels) {
        language.Binding.Assign(100);
        EXPECT_EQ(language.Wheel(w.delta), w.moved != 0) << w.delta;
        EXPECT_EQ(language.GetValue(), 100 + w.moved) << w.delta;
    }

    YEnumValue h(HorizontalObjectLayoutEnum);
    for (int32_t v = 0; v < 3; ++v) {
        h.Binding.Assign(v);
        EXPECT_EQ(h.GetPosition(), v * 0.5);
    }
    // The thirds land on halves: 1/3 computes to 0.5 and rounds to the even 0, Left, while 2/3
    // computes to 1.5 and rounds to the even 2, Right. Not-a-number counts as position 0.
    const struct {
        double x;
        const char* name;
    } positions[] = {{0.5, "Center"}, {1.0, "Right"}, {1.0 / 3.0, "Left"},    {2.0 / 3.0, "Right"},
                     {-4.0, "Left"},  {9.0, "Right"}, {std::nan(""), "Left"}, {1e300, "Right"}};
    for (const auto& p : positions) {
        h.Binding.Assign(1);
        h.SetPosition(p.x);
        EXPECT_EQ(Str(h.GetText()), p.name) << p.x;
        EXPECT_EQ(Str(h.FormatPosition(p.x)), p.name) << p.x;
    }

    YEnumValue icon(StdIconEnum);
    icon.Binding.Assign(137);
    EXPECT_EQ(icon.GetPosition(), 1.0);
    // Position 1.0 computes to 137.5 and rounds to 138, one past the end, so the limit to 137 is
    // what gives the last name.
    EXPECT_EQ(Str(icon.FormatPosition(1.0)), "stepsequencer");
    EXPECT_EQ(icon.ParsePosition(YString("nothing")), 0.0);
    EXPECT_EQ(icon.ParsePosition(YString("leftthin")), 4.0 / 137.0);
    EXPECT_EQ(icon.ToPosition(99.0), 0.0);
    EXPECT_TRUE(icon.SetPosition(std::nan("")));
    EXPECT_EQ(icon.GetValue(), 0);

    YEnumValue country(CountryEnum);
    EXPECT_EQ(country.GetStepCount(), 241);
    EXPECT_EQ(Str(country.GetStepTextPainter(240)->text), "Zimbabwe");
    EXPECT_EQ(Str(country.GetStepTextPainter(241)->text), "");
    EXPECT_TRUE(country.SetStep(240));
    EXPECT_FALSE(country.SetStep(240));
    EXPECT_FALSE(country.SetStep(241)) << "outside the list: nothing changes";
    EXPECT_FALSE(country.SetStep(-1));
    EXPECT_EQ(country.GetValue(), 240);
}

// An outside variable may hold any number: the kind shows nothing for one outside the list and
// brings it back into the list at the next assignment.
TEST(EnumValueTest, OutsideVariables)
{
    int32_t font = 12;
    YEnumValue d(StdFontEnum, &font, 1);
    EXPECT_EQ(font, 7) << "limited at construction";
    EXPECT_EQ(d.Default, 1);
    // Written behind the value's back, so no clamp runs until Step: -5 + 1 is -4, which Clamp
    // brings to 0.
    font = -5;
    EXPECT_EQ(Str(d.GetText()), "");
    EXPECT_EQ(Str(d.GetTextPainter()->text), "");
    EXPECT_EQ(d.GetPosition(), 0.0);
    EXPECT_TRUE(d.Step(1, 0));
    EXPECT_EQ(font, 0);
}

TEST(EnumValueTest, Serialization)
{
    YEnumValue font(StdFontEnum);
    font.Name = YString("captionfont");
    YElement element;
    YElementIO writing{YElementIO::WriteFlag, &element};
    font.Serialize(writing);
    EXPECT_FALSE(element.HasAttribute(YKey("captionfont"))) << "the default is not written";
    font.SetFromText(YString("Bold"));
    font.Serialize(writing);
    EXPECT_EQ(Str(element.GetAttributeText(YKey("captionfont"))), "bold");
    // Reading from an element without the attribute brings back the default instead of keeping
    // Bold.
    YElement empty;
    YElementIO reading{0, &empty};
    font.Serialize(reading);
    EXPECT_EQ(Str(font.GetText()), "normal");
    YElementIO readingBack{0, &element};
    font.Serialize(readingBack);
    EXPECT_EQ(font.GetValue(), 1);
}

TEST(EnumValueTest, RegisteredLists)
{
    for (const YEnumList* list : RegisteredEnums) {
        auto d = Make<YEnumValue>(list->typeName);
        ASSERT_TRUE(d) << list->typeName;
        EXPECT_EQ(&d->GetList(), list);
        EXPECT_EQ(d->GetStepCount(), list->count);
        EXPECT_EQ(d->Default, list->fallback);
        EXPECT_EQ(d->Discrete, 1);
        // Looking up each name must give its own index, so a list cannot hold two names that the
        // lookup treats as equal.
        for (int32_t i = 0; i < list->count; ++i)
            EXPECT_EQ(list->find(YString::FromLiteral(list->names[i])), i) << list->typeName;
    }
    EXPECT_EQ(StdIconEnum.count, 138);
    EXPECT_EQ(LanguageEnum.count, 142);
    EXPECT_EQ(CountryEnum.count, 241);
    EXPECT_EQ(ControlTypeEnum.count, 25);
}
