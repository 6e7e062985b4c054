#include "controls/values/YValueControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/ClickRulesTestCases.h"
#include "controls/DeferredDeletion.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YLabel.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "controls/values/YEnumValue.h"
#include "core/Upward.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using valuetest::IntValue;
using valuetest::Make;
using valuetest::Str;
using valuetest::ValueControlTest;

// The list is static because the log sink is a plain function and has nowhere else to keep its
// lines. It lives for the whole run, so a test clears it before it counts.
std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}
void RecordLog(const YString& text)
{
    LogLines().push_back(text.ToUTF8StdString());
}

// The cast is unchecked: pass only the descriptor of an int value, never null and never another
// kind.
int32_t IntOf(const YValueDescriptor* d)
{
    return static_cast<const YIntValue*>(d)->GetValue();
}

// The popup belongs to the GUI module, not to the control that opened it. The result is null when
// no popup is open and also when the open one is not a PopupList.
PopupList* OpenMenu(YControl& window)
{
    return dynamic_cast<PopupList*>(window.GetGuiModule()->popupWindow);
}

// Ids come back in item order, so comparing the vectors checks the order of the entries as well as
// their presence.
std::vector<int64_t> MenuIds(PopupList& menu)
{
    std::vector<int64_t> ids;
    for (int32_t i = 0; i < menu.GetItems()->GetCount(); ++i)
        ids.push_back(menu.GetItems()->At(i)->id);
    return ids;
}

// ----- the display ------------------------------------------------------------------------------

TEST_F(ValueControlTest, TheCaptionShowsTheValueOrTheRange)
{
    // No descriptor: an empty one-line caption.
    YValueControl* none = NewControl(nullptr);
    EXPECT_EQ(Shown(*none), "");
    EXPECT_EQ(none->ContentHandle()->layoutFlags, TextLayout::SingleLineVCenter);

    YValueControl* one = NewControl(IntValue(0, 10, 7));
    EXPECT_EQ(Shown(*one), "7");
    // A single value is centred, while the caption without a descriptor above is only centred
    // vertically.
    EXPECT_EQ(one->ContentHandle()->layoutFlags, TextLayout::SingleLineCentered);

    // A range shown the right way up: the two texts and " .. ", nothing else.
    YValueControl* range = NewControl(IntValue(0, 10, 2), IntValue(0, 10, 8));
    EXPECT_EQ(Shown(*range), "2 .. 8");
    // The count covers all three controls: making a control and showing its first caption is not a
    // change.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ValueControlTest, ARangeUpsideDownIsSwappedAtTheNextUpdateWithOneChange)
{
    YValueControl* range = NewControl(IntValue(0, 10, 2), IntValue(0, 10, 8));
    // Assign writes the variable without telling the control, so the ends stand at 9 and 8 until
    // UpdateDisplay puts them in order.
    static_cast<YIntValue*>(range->GetValueDescriptor())->Binding.Assign(9);
    range->UpdateDisplay();
    EXPECT_EQ(IntOf(range->GetValueDescriptor()), 8);
    EXPECT_EQ(IntOf(range->GetMaximumDescriptor()), 9);
    EXPECT_EQ(Shown(*range), "8 .. 9");
    EXPECT_EQ(changes.count, 1);
    // The ends are in order now, so a second update finds nothing to swap and must not announce
    // anything.
    range->UpdateDisplay();
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ValueControlTest, TheTextOpacityAndColourComeFromTheFieldsOrTheStyle)
{
    // The top byte C0 is the alpha of the text colour. It must survive each mix, so it differs
    // from the alpha of the bar colour.
    valueStyle.colors[StyleColor::Shape] = 0xC0102030u;
    valueStyle.barColor = 0x7FF0E0D0u;                                 // alpha 127
    valueStyle.metrics[StyleMetric::UnitAlphaValueButton] = 0x1FF;     // low byte 255: (127 + 1) * 255 >> 8 = 127
    valueStyle.metrics[StyleMetric::UnitColorizeValueButton] = 0x180;  // low byte 128
    valueStyle.metrics[StyleMetric::UnitColorizeSwitcher] = 0;
    struct Case {
        const char* name;
        // An empty optional means that no metric is named and the control's own field decides.
        std::optional<StyleMetric> opacityMetric;
        uint8_t opacity;
        std::optional<StyleMetric> colorMetric;
        uint8_t expectedOpacity;
        std::optional<StyleColor> expectedIndex;  // none: the explicit colour
        YColor expectedColor;
    };
    // Red in the mixed case: 0x10 × 128 + 0xF0 × 127 = 2048 + 30480 = 32528, and 32528 >> 8 = 127,
    // which is 7F. Green and blue also come to 127, hence the even grey.
    const Case cases[] = {
        {"the fields", {}, 200, {}, 200, StyleColor::Text, 0xFFFFFFFFu},
        {"the opacity metric", StyleMetric::UnitColorizeValueButton, 200, {}, 128, StyleColor::Text, 0xFFFFFFFFu},
        // a = 127: each channel (c1 × 128 + c2 × 127) >> 8, c1's alpha kept.
        {"half the bar colour", {}, 255, StyleMetric::UnitAlphaValueButton, 255, {}, 0xC07F7F7Fu},
        {"no bar colour", {}, 255, StyleMetric::UnitColorizeSwitcher, 255, {}, 0xC0102030u},
    };
    for (const Case& c : cases) {
        YValueControl* control = NewControl(IntValue(0, 10, 3));
        // The fields are plain members, and the control has already built its caption;
        // UpdateDisplay below applies them to the painter.
        control->TextOpacityMetric = c.opacityMetric;
        control->TextOpacity = c.opacity;
        control->TextColorMetric = c.colorMetric;
        control->UpdateDisplay();
        const YTextPainter& content = *control->ContentHandle();
        EXPECT_EQ(content.painterAlpha, c.expectedOpacity) << c.name;
        EXPECT_EQ(content.iconAlpha, c.expectedOpacity) << c.name;
        EXPECT_EQ(content.colorIndex, c.expectedIndex) << c.name;
        // The colour is compared only where no index is expected; in the other rows expectedColor
        // is a filler that nothing reads.
        if (!c.expectedIndex) {
            EXPECT_EQ(content.explicitColor, c.expectedColor) << std::hex << content.explicitColor << " " << c.name;
        }
    }
    // The whole bar colour at full alpha takes c2's channels.
    valueStyle.barColor = 0xFFF0E0D0u;
    YValueControl* full = NewControl(IntValue(0, 10, 3));
    // The metric still has the low byte 255, and the bar's alpha is now 255 too: (255 + 1) * 255
    // >> 8 = 255, a full mix. Only the channels change; the alpha C0 stays that of the text
    // colour.
    full->TextColorMetric = StyleMetric::UnitAlphaValueButton;
    full->UpdateDisplay();
    EXPECT_EQ(full->ContentHandle()->explicitColor, 0xC0F0E0D0u);
}

TEST_F(ValueControlTest, TheBarRunsFromTheOriginToTheShownPosition)
{
    struct Case {
        const char* name;
        // A function instead of a pointer, so that each descriptor is made when its row runs and
        // goes straight to the control of that row.
        YValueDescriptor* (*make)();
        // Signed, because -1 is a case of its own: it still draws the bar, where 0 draws none.
        int16_t opacity;
        BarDirection direction;
        bool drawn;
        YRect rect;  // client area 0..99 by 0..19
    };
    // The horizontal end is the position times 99: for 1 in 0..99 that is 1 / 99 × 99 = 1, the
    // shortest bar drawn here. The centred panorama has its origin in the middle, so its bar is
    // empty although its position is not 0.
    const Case cases[] = {
        {"no descriptor", [] { return static_cast<YValueDescriptor*>(nullptr); }, 255, BarDirection::Horizontal, false,
         NoRect},
        {"opacity 0", [] { return static_cast<YValueDescriptor*>(IntValue(0, 10, 5)); }, 0, BarDirection::Horizontal,
         false, NoRect},
        // 0 + 0.5 × 99 = 49.5, rounded away from zero.
        {"half of an integer", [] { return static_cast<YValueDescriptor*>(IntValue(0, 10, 5)); }, 255,
         BarDirection::Horizontal, true, YRect{0, 0, 50, 19}},
        // A value at the origin has no bar, not a line of one column through its text.
        {"the minimum", [] { return static_cast<YValueDescriptor*>(IntValue(0, 10, 0)); }, 255,
         BarDirection::Horizontal, false, NoRect},
        {"a centred panorama",
         [] { return static_cast<YValueDescriptor*>(Make<YPanoramaValue>("panorama").release()); }, 255,
         BarDirection::Horizontal, false, NoRect},
        {"one step from the minimum", [] { return static_cast<YValueDescriptor*>(IntValue(0, 99, 1)); }, 255,
         BarDirection::Horizontal, true, YRect{0, 0, 1, 19}},
        {"from the bottom", [] { return static_cast<YValueDescriptor*>(IntValue(0, 10, 10)); }, -1,
         BarDirection::FromBottom, true, YRect{0, 0, 99, 19}},
    };
    for (const Case& c : cases) {
        YValueControl* control = NewControl(c.make());
        control->BarOpacity = c.opacity;
        control->Bar = c.direction;
        // A fresh drawer for each row keeps the fills of earlier paints out of the count.
        RecordingDrawer drawer;
        control->Paint(drawer);
        auto fills = drawer.Of("FillRectangle");
        if (!c.drawn) {
            EXPECT_TRUE(fills.empty()) << c.name;
            continue;
        }
        // ASSERT ends the test here, because the lines below index the first fill.
        ASSERT_EQ(fills.size(), 1u) << c.name;
        EXPECT_EQ(fills[0].rect, c.rect) << c.name;
        EXPECT_EQ(fills[0].color, valueStyle.barColor) << c.name;
        EXPECT_EQ(fills[0].mode, BlendModeAlphaBlend) << c.name;
    }
}

TEST_F(ValueControlTest, PositionsThatAreNotNumbersPaintTheBarAtTheStart)
{
    constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // The two types differ in their origin. Percents start at 0, whereas a panorama starts at its
    // centre, so a bar running to the start has length only for the panorama.
    for (const char* type : {"panorama", "percents"}) {
        for (double outside : {Nan, Inf, -Inf, 1e300}) {
            // The descriptor reads this local variable through a pointer, so the control has to be
            // deleted before the pass of the loop ends. Both ways out of the loop body do that.
            double variable = outside;
            auto made = Make<YDoubleValue>(type);
            made->Binding = YValueBinding<double>(&variable);
            YValueControl* control = NewControl(made.release());
            control->BarOpacity = 255;
            RecordingDrawer drawer;
            control->Paint(drawer);  // no undefined conversion (UBSan)
            auto fills = drawer.Of("FillRectangle");
            // The start is the percents' origin: a bar from there to there has no length.
            const bool atOrigin = std::string(type) == "percents" && !(outside > 0);
            // The test above is written as !(outside > 0) because a comparison with NaN is false:
            // NaN and -Inf both count as the start, while Inf and 1e300 run to the far end and
            // give one bar.
            ASSERT_EQ(fills.size(), atOrigin ? 0u : 1u) << type << " " << outside;
            if (atOrigin) {
                delete control;
                continue;
            }
            // Only the limits matter here, not the exact columns: the bar stays within 0..99 and
            // never runs backwards.
            EXPECT_GE(fills[0].rect.x0, 0) << type << " " << outside;
            EXPECT_LE(fills[0].rect.x1, 99) << type << " " << outside;
            EXPECT_LE(fills[0].rect.x0, fills[0].rect.x1) << type << " " << outside;
            delete control;
        }
    }
}

// The text of the content that one paint of the control draws.
std::string PaintedText(YValueControl& control)
{
    // What was drawn is thrown away. The text is read from the content after Paint, which shows
    // that painting alone, without UpdateDisplay, brings the caption up to date.
    RecordingDrawer drawer;
    control.Paint(drawer);
    return Str(control.ContentHandle().GetText());
}

TEST_F(ValueControlTest, EveryPaintShowsTheValueOfThatMomentAndKeepsThePainterOnlyWhileTheTextStays)
{
    int32_t outside = 3;
    YIntValue* value = IntValue(0, 10, 3);
    // Replaces the descriptor's own storage with the local variable, so the test can change the
    // value without the descriptor or the control hearing of it.
    value->Binding = YValueBinding<int32_t>(&outside);
    YValueControl* control = NewControl(value);
    EXPECT_EQ(PaintedText(*control), "3");
    // The address of the painter serves as its identity: equal addresses mean the painter was
    // kept, not rebuilt with the same text.
    const YTextPainter* first = &*control->ContentHandle();
    EXPECT_EQ(PaintedText(*control), "3");
    EXPECT_EQ(&*control->ContentHandle(), first);  // an unchanged value keeps its painter

    // The variable changes behind the descriptor's back: the next paint shows it.
    outside = 7;
    EXPECT_EQ(PaintedText(*control), "7");
    outside = 3;
    EXPECT_EQ(PaintedText(*control), "3");

    // A content set from outside with the value's own text is the descriptor's painter again
    // at the next paint.
    YTextPainterPtr foreign = MakeTextPainter(YString("3"), StdIcon::RightThin, YTextPainter::IconRight);
    // The text equals the value's, so a control that compared texts alone would keep this painter.
    // The icon gives it away: it must be gone after the paint, while the foreign painter itself
    // keeps it.
    control->SetContent(foreign);
    EXPECT_EQ(PaintedText(*control), "3");
    EXPECT_EQ(control->ContentHandle()->GetStdIcon(), StdIcon::NoIcon);
    EXPECT_EQ(foreign->GetStdIcon(), StdIcon::RightThin);

    // The fields the control sets follow the fields, also back to the painter's own colour.
    valueStyle.barColor = 0xFFF0E0D0u;
    valueStyle.metrics[StyleMetric::UnitAlphaValueButton] = 0x1FF;
    control->TextColorMetric = StyleMetric::UnitAlphaValueButton;
    control->TextOpacity = 100;
    control->UpdateDisplay();
    // No index means that the explicit colour, here the mixed one, is in use.
    EXPECT_EQ(control->ContentHandle()->colorIndex, std::nullopt);
    EXPECT_EQ(control->ContentHandle()->painterAlpha, 100);
    control->TextColorMetric = std::nullopt;
    control->TextOpacity = 255;
    control->UpdateDisplay();
    // Compared with a freshly made painter instead of fixed numbers, so the check follows whatever
    // a painter's own colours are.
    EXPECT_EQ(control->ContentHandle()->colorIndex,
              MakeTextPainter(YString("3"), TextLayout::SingleLineVCenter)->colorIndex);
    EXPECT_EQ(control->ContentHandle()->explicitColor,
              MakeTextPainter(YString("3"), TextLayout::SingleLineVCenter)->explicitColor);
    EXPECT_EQ(control->ContentHandle()->painterAlpha, 255);

    // A copy of the content taken by someone else keeps what it held when the control changes.
    YTextPainterPtr held = control->GetContent(nullptr, 0, 0);
    // The painter is now held twice. The control must leave the held one alone when it changes the
    // opacity, so afterwards the two stand at 255 and 60.
    control->TextOpacity = 60;
    control->UpdateDisplay();
    EXPECT_EQ(held->painterAlpha, 255);
    EXPECT_EQ(control->ContentHandle()->painterAlpha, 60);
    outside = 9;
    EXPECT_EQ(PaintedText(*control), "9");
    // The same holds for a new text: the handle taken earlier still reads 3 after the control has
    // moved on to 9.
    EXPECT_EQ(Str(held.GetText()), "3");
}

TEST_F(ValueControlTest, TheUpperCaseFlagIsOffOnlyWhileTheCaptionPaints)
{
    YValueControl* control = NewControl(IntValue(0, 10, 3));
    control->SetFlag(ControlFlag::UpperCaseText, true);
    RecordingDrawer drawer;
    control->Paint(drawer);
    // Read after Paint has returned: the control must end with the flag it was given.
    EXPECT_TRUE(control->TestFlag(ControlFlag::UpperCaseText));
}

// ----- the window state ------------------------------------------------------------------------

TEST_F(ValueControlTest, TheStateKeepsBothEndsAndReadsOldAndStepForms)
{
    struct Case {
        const char* name;
        const char* state;
        int32_t value;
        int32_t maximum;
    };
    // The third row names step 3 of the values 0 to 10, which is 3. It wins over the Value child's
    // 7, and the maximum keeps the 6 it was made with.
    const Case cases[] = {
        {"both children", R"(<state><Value value="3"/><MaxValue value="9"/></state>)", 3, 9},
        {"an old state on the element itself", R"(<state value="4"/>)", 4, 10},  // the maximum's default
        // "selected" is all that is read: the maximum stays.
        {"selected names a step, Value is ignored", R"(<state selected="3"><Value value="7"/></state>)", 3, 6},
        {"nothing stored: the defaults", R"(<state/>)", 0, 10},
    };
    for (const Case& c : cases) {
        // The last argument of IntValue is the default, here 0 and 10. The start values 5 and 6
        // differ from these, so a load that did nothing would show up in every row.
        YValueControl* control = NewControl(IntValue(0, 10, 5, 0), IntValue(0, 10, 6, 10));
        valuetest::ChangeCounter loaded;
        // Connected before the load, since the event is raised during it. One load raises it once,
        // whatever form the state has and even when nothing is stored.
        control->StateLoadedEvent.Connect(&loaded, &valuetest::ChangeCounter::On);
        YElement node;
        controltree::LoadXml(node, c.state);
        control->LoadWindowState(node);
        EXPECT_EQ(IntOf(control->GetValueDescriptor()), c.value) << c.name;
        EXPECT_EQ(IntOf(control->GetMaximumDescriptor()), c.maximum) << c.name;
        EXPECT_EQ(loaded.count, 1) << c.name;
    }

    // Save, then load into another control: the same values.
    YValueControl* saved = NewControl(IntValue(0, 10, 2, 0), IntValue(0, 10, 7, 10));
    YElement state;
    EXPECT_TRUE(saved->SaveWindowState(state));
    YValueControl* restored = NewControl(IntValue(0, 10, 5, 0), IntValue(0, 10, 5, 10));
    restored->LoadWindowState(state);
    EXPECT_EQ(IntOf(restored->GetValueDescriptor()), 2);
    EXPECT_EQ(IntOf(restored->GetMaximumDescriptor()), 7);
    EXPECT_EQ(Shown(*restored), "2 .. 7");
}

TEST_F(ValueControlTest, ASelectedStepOutsideAnEnumerationChangesNothing)
{
    auto* cursor = Make<YEnumValue>("stdcursor").release();
    YValueControl* control = NewControl(cursor);
    // Step 4 shows the text "link". Starting away from the first step tells a refused index apart
    // from one that falls back to the beginning.
    control->GetValueDescriptor()->SetStep(4);
    YElement node;
    controltree::LoadXml(node, R"(<state selected="999"/>)");
    control->LoadWindowState(node);
    EXPECT_EQ(Str(control->GetValueDescriptor()->GetText()), "link");
}

TEST_F(ValueControlTest, AResetStateTakesTheDefaultsAndRaisesTheLoadedEvent)
{
    YValueControl* control = NewControl(IntValue(0, 10, 5, 1), IntValue(0, 10, 6, 9));
    valuetest::ChangeCounter loaded;
    control->StateLoadedEvent.Connect(&loaded, &valuetest::ChangeCounter::On);
    // More than a signal: the call takes both defaults, so 5 .. 6 becomes 1 .. 9, and raises the
    // event once.
    control->NotifyStateLoaded();
    EXPECT_EQ(Shown(*control), "1 .. 9");
    EXPECT_EQ(loaded.count, 1);
}

TEST_F(ValueControlTest, PropertiesMakeOwnedDescriptorsFromTheirChildren)
{
    controltree::TestRegistry registry;
    // Starts as a single value of 5, so the loaded maximum also has to turn the control into a
    // range.
    YValueControl* control = NewControl(IntValue(0, 10, 5));
    YElement node;
    controltree::LoadXml(node, R"(<control><Value type="int" min="0" max="20" value="12"/>)"
                               R"(<maxvalue type="int" min="0" max="20" value="15"/></control>)");
    control->LoadProperties(node);
    EXPECT_EQ(control->GetChildren().GetCount(), 0);  // the descriptors' nodes make no controls
    EXPECT_TRUE(control->OwnsValue());
    EXPECT_TRUE(control->OwnsMaximum());
    EXPECT_EQ(Shown(*control), "12 .. 15");
    // A child naming no value type leaves the descriptor as it is.
    YElement unknown;
    controltree::LoadXml(unknown, R"(<control><value type="nosuchtype"/></control>)");
    control->LoadProperties(unknown);
    EXPECT_EQ(Shown(*control), "12 .. 15");
}

// ----- the editing entry points ------------------------------------------------------------------

TEST_F(ValueControlTest, WheelAndPositionEditsRaiseOnChangeEveryTime)
{
    YValueControl* control = NewControl(IntValue(0, 10, 5));
    // The rows share one control and build on each other: the value runs 5, 7, 10, 10, 10, 0, 0,
    // 5. Moving a row changes what the next ones expect.
    struct Case {
        const char* name;
        void (*edit)(YValueControl&);
        int32_t value;
        int32_t changes;
    };
    // A wheel turn of 4 is one increment, so 8 moves 5 to 7, and 400 asks for a hundred increments
    // and stops at 10. The edits at the limits still announce a change although the value may
    // stay; only a turn of 0 and an end without a descriptor are silent.
    const Case cases[] = {
        {"wheel 0 does nothing", [](YValueControl& c) { c.WheelValue(0, ValueEnd::Value); }, 5, 0},
        {"wheel 8: two increments", [](YValueControl& c) { c.WheelValue(8, ValueEnd::Value); }, 7, 1},
        {"wheel at the end: on-change all the same", [](YValueControl& c) { c.WheelValue(400, ValueEnd::Value); }, 10,
         1},
        {"wheel on no maximum", [](YValueControl& c) { c.WheelValue(8, ValueEnd::Maximum); }, 10, 0},
        {"position above 1 is 1", [](YValueControl& c) { c.SetValuePosition(3.0, ValueEnd::Value); }, 10, 1},
        {"position below 0 is 0", [](YValueControl& c) { c.SetValuePosition(-1.0, ValueEnd::Value); }, 0, 1},
        {"a position that is no number is 0",
         [](YValueControl& c) { c.SetValuePosition(std::nan(""), ValueEnd::Value); }, 0, 1},
        {"position 0.5", [](YValueControl& c) { c.SetValuePosition(0.5, ValueEnd::Value); }, 5, 1},
    };
    for (const Case& c : cases) {
        changes.count = 0;
        c.edit(*control);
        EXPECT_EQ(IntOf(control->GetValueDescriptor()), c.value) << c.name;
        EXPECT_EQ(changes.count, c.changes) << c.name;
        // The caption is checked without an UpdateDisplay in between, so the edit itself has to
        // refresh it.
        EXPECT_EQ(Shown(*control), std::to_string(c.value)) << c.name;
    }
}

TEST_F(ValueControlTest, StepCyclicWrapsAroundOnDiscreteValuesOnly)
{
    struct Case {
        int32_t from;
        int32_t direction;
        int32_t to;
    };
    YValueControl* control = NewControl(IntValue(0, 4, 0));
    for (const Case c : {Case{4, +1, 0}, Case{0, -1, 4}, Case{2, +1, 3}, Case{2, -1, 1}}) {
        // Assign sets the starting point without an event; the one change counted below belongs to
        // StepCyclic.
        static_cast<YIntValue*>(control->GetValueDescriptor())->Binding.Assign(c.from);
        changes.count = 0;
        control->StepCyclic(c.direction);
        EXPECT_EQ(IntOf(control->GetValueDescriptor()), c.to) << c.from << " " << c.direction;
        EXPECT_EQ(changes.count, 1);
    }
    // A range and a continuous value are left alone.
    YValueControl* range = NewControl(IntValue(0, 4, 4), IntValue(0, 4, 4));
    changes.count = 0;
    range->StepCyclic(+1);
    EXPECT_EQ(IntOf(range->GetValueDescriptor()), 4);
    YValueControl* continuous = NewControl(Make<YPercentValue>("percents").release());
    continuous->StepCyclic(+1);
    // The counter was cleared before the range was stepped, so this zero covers the range and the
    // percent value together.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ValueControlTest, TheTapMeasuresTheTimeFromStartToStop)
{
    auto* time = Make<YTimeMsValue>("timems", "min=\"0\" max=\"10\"").release();
    YValueControl* control = NewControl(time);
    // A release without a press: nothing, no event.
    const YString before = time->GetText();
    // Stop is sent first on purpose: without a start time there is no interval to measure, and the
    // text must stay as it was.
    control->TapTempo(TapPhase::Stop, ValueEnd::Value);
    EXPECT_EQ(time->GetText(), before);
    EXPECT_EQ(changes.count, 0);

    control->TapTempo(TapPhase::Start, ValueEnd::Value);
    // The start time is static, one for all controls, and is read here through the class.
    EXPECT_EQ(YValueControl::GetTapStartTime(), clock.Now());
    clock.Advance(500);
    control->TapTempo(TapPhase::Stop, ValueEnd::Value);
    // The clock counts milliseconds and the value holds seconds: 500 becomes 0.5.
    EXPECT_DOUBLE_EQ(time->GetValue(), 0.5);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(YValueControl::GetTapStartTime(), 0u);

    // Across the wrap of the 32-bit clock.
    clock.Set(0xFFFFFF00u);
    control->TapTempo(TapPhase::Start, ValueEnd::Value);
    // The clock passes 0 and ends at 250. Taken as unsigned 32-bit numbers, 250 - 0xFFFFFF00 is
    // 506, the true interval, so the value is 0.506.
    clock.Advance(0x100 + 250);
    control->TapTempo(TapPhase::Stop, ValueEnd::Value);
    EXPECT_NEAR(time->GetValue(), 0.506, 1e-9);
}

TEST_F(ValueControlTest, TheRightClickRuleResetsOrOpensTheMenu)
{
    for (const clickrulestest::RightClickCase& c : clickrulestest::RightClickCases) {
        const std::string name = c.Label();
        RightClickDefault = c.setting;
        YValueControl* range = NewControl(IntValue(0, 10, 5, 1), IntValue(0, 10, 6, 9));
        changes.count = 0;
        ControlMessage message = MakeControlMessage(window.get(), MessageRightUp, 20, 20, c.keys);
        // True in both outcomes: for a reset that moved a value and for a click that opened the
        // menu instead.
        EXPECT_TRUE(range->ResetToDefault(&message)) << name;
        EXPECT_EQ(Shown(*range), c.resets ? "1 .. 9" : "5 .. 6") << name;
        EXPECT_EQ(changes.count, c.resets ? 1 : 0) << name;
        PopupList* menu = OpenMenu(*window);
        EXPECT_EQ(menu != nullptr && menu->GetId() == YString("Menu"), !c.resets) << name;
        // Puts another popup in the menu's place, so that a menu left over from this case cannot
        // pass for one opened by the next.
        if (menu != nullptr)
            MakeCurrentPopup(*new PopupList(window.get(), YString("other")));
        // A reset that changes nothing answers false, with on-change all the same.
        if (c.resets) {
            // Both ends already stand at 1 and 9, so the second reset moves nothing. The answer
            // and the event part ways here: callers cannot take false to mean that no event was
            // raised.
            changes.count = 0;
            EXPECT_FALSE(range->ResetToDefault(&message)) << name;
            EXPECT_EQ(changes.count, 1) << name;
        }
    }
}

TEST_F(ValueControlTest, TheContextMenuOffersDefaultValueAndHelpWhenThereIsHelp)
{
    YValueControl* control = NewControl(IntValue(0, 10, 5, 2));
    control->ShowContextMenu();
    ASSERT_NE(OpenMenu(*window), nullptr);
    // Without a help text the menu has the default value entry alone; the help entry appears as
    // the second item once a text is set.
    EXPECT_EQ(MenuIds(*OpenMenu(*window)), (std::vector<int64_t>{1}));

    control->SetHelpText(YString("The level."));
    control->ShowContextMenu();
    ASSERT_NE(OpenMenu(*window), nullptr);
    EXPECT_EQ(MenuIds(*OpenMenu(*window)), (std::vector<int64_t>{1, 2}));

    PopupChoiceArgs choice;
    choice.value = YValueControl::DefaultValueEntry;
    // The choice is handed over directly instead of through the open menu, so this part tests the
    // handler alone. The value goes from 5 to its default 2.
    control->OnContextMenuItem(choice);
    EXPECT_EQ(Shown(*control), "2");
    EXPECT_EQ(changes.count, 1);
    // No entry has the id 7, so the handler must ignore it and the count stays at 1.
    choice.value = 7;
    control->OnContextMenuItem(choice);
    EXPECT_EQ(changes.count, 1);

    // Switched off, the menu does not open.
    MakeCurrentPopup(*new PopupList(window.get(), YString("other")));
    // The popup set just before acts as a marker: a menu that opened would replace it, so finding
    // "other" afterwards proves that none did.
    control->ContextMenuEnabled = false;
    control->ShowContextMenu();
    EXPECT_EQ(OpenMenu(*window)->GetId(), YString("other"));
}

// ----- text entry ---------------------------------------------------------------------------------

TEST_F(ValueControlTest, TheEntryPromptNamesTheLabelOrNothing)
{
    YValueControl* labelled = NewControl(IntValue(0, 10, 5));
    AddLabeledControl(*window, YString("Cutoff"), *labelled);
    YValueControl* plain = NewControl(IntValue(0, 10, 5));
    YValueControl* range = NewControl(IntValue(0, 10, 5), IntValue(0, 10, 6));
    AddLabeledControl(*window, YString(""), *range);
    EXPECT_EQ(Str(labelled->GetEntryPrompt(ValueEnd::Value)), "Enter new value : Cutoff");
    // This control has no maximum descriptor. The prompt follows from the end asked for and the
    // label, not from whether that end exists.
    EXPECT_EQ(Str(labelled->GetEntryPrompt(ValueEnd::Maximum)), "Enter new maximum value : Cutoff");
    EXPECT_EQ(Str(plain->GetEntryPrompt(ValueEnd::Value)), "Enter new value");
    EXPECT_EQ(Str(range->GetEntryPrompt(ValueEnd::Maximum)), "Enter new maximum value");
}

TEST_F(ValueControlTest, AnAcceptedTextIsReadClampedAndAnnounced)
{
    YValueControl* control = NewControl(IntValue(0, 10, 5), IntValue(0, 10, 6));
    // The call returns with the window still open; the text arrives later through Accept, which is
    // why the control keeps the window as its open popup.
    control->EnterValueByText(ValueEnd::Value);
    TestValueEntryWindow* entry = TestValueEntryWindow::Last();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(control->GetOpenPopup(), entry);
    EXPECT_EQ(entry->request.kind, ValueEntryKind::ValueByText);
    EXPECT_EQ(entry->request.parent, control);
    EXPECT_EQ(Str(entry->request.text), "5");
    // Compares addresses: the request must carry the filter of the descriptor being edited, not a
    // similar one.
    EXPECT_EQ(entry->request.filter, &control->GetValueDescriptor()->GetCharacterFilter());
    EXPECT_TRUE(entry->IsNativeWindowVisible());
    // The text makes the ends 8 and 6 for a moment, so what was typed as the value ends up as the
    // maximum.
    entry->Accept(YString("8"));
    // Above the maximum: the display update swaps the ends (one change) before the text's own.
    EXPECT_EQ(Shown(*control), "6 .. 8");
    EXPECT_EQ(changes.count, 2);

    // The maximum's window: the plain edit window; a text beyond the range is clamped.
    control->EnterValueByText(ValueEnd::Maximum);
    TestValueEntryWindow* second = TestValueEntryWindow::Last();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->request.kind, ValueEntryKind::EditDialog);
    EXPECT_EQ(Str(second->request.prompt), "Enter new maximum value");
    // The range shows 6 .. 8 at this point; 99 is brought down to the descriptor's Max of 10, and
    // the lower end keeps its 6.
    second->Accept(YString("99"));
    EXPECT_EQ(IntOf(control->GetMaximumDescriptor()), 10);
    EXPECT_EQ(Shown(*control), "6 .. 10");
}

TEST_F(ValueControlTest, OpeningTheEntryAgainClosesTheFirstWindowBeforeTheSecondShows)
{
    YValueControl* control = NewControl(IntValue(0, 10, 5));
    control->EnterValueByText(ValueEnd::Value);
    TestValueEntryWindow* first = TestValueEntryWindow::Last();
    control->EnterValueByText(ValueEnd::Value);
    TestValueEntryWindow* second = TestValueEntryWindow::Last();
    ASSERT_NE(second, first);
    // Closing has two stages: the native window goes at once, while the object waits in the
    // deletion queue. Hence two live objects until Pump, though only one is visible.
    EXPECT_FALSE(first->HasNativeWindow());
    EXPECT_TRUE(second->IsNativeWindowVisible());
    EXPECT_TRUE(IsWaitingForDeletion(*first));
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 2);
    Pump();
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 1);
    // Deleting the first window must not clear the popup pointer, which by now belongs to the
    // second.
    EXPECT_EQ(control->GetOpenPopup(), second);
}

TEST_F(ValueControlTest, AHandlerThatDestroysTheControlLeavesTheWindowToTheNextTick)
{
    // The owner rebuilds its panel on every change: the control goes while its entry window's
    // accepted event is still running (ASan sees any use of either afterwards).
    struct Rebuilder : YEventReceiver {
        YControl* doomed = nullptr;
        void On(ControlEventArgs&)
        {
            delete doomed;
            // Cleared so that another event could not delete twice; the check below also uses it
            // as proof that the handler ran.
            doomed = nullptr;
        }
    } rebuilder;
    YValueControl* control = NewControl(IntValue(0, 10, 5));
    rebuilder.doomed = control;
    control->OnChangeEvent.Connect(&rebuilder, &Rebuilder::On);
    control->EnterValueByText(ValueEnd::Value);
    TestValueEntryWindow* entry = TestValueEntryWindow::Last();
    ASSERT_NE(entry, nullptr);
    // The whole chain runs inside this call: the text sets the value, the change reaches the
    // handler, the handler deletes the control, and the control gives up its window while that
    // window is still in Accept.
    entry->Accept(YString("7"));
    EXPECT_EQ(rebuilder.doomed, nullptr);
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 1);  // still running its accepted event
    EXPECT_FALSE(entry->HasNativeWindow());           // but gone from the screen
    Pump();
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 0);
}

TEST_F(ValueControlTest, AWindowDeletedBySomeoneElseIsForgotten)
{
    YValueControl* control = NewControl(IntValue(0, 10, 5));
    control->EnterValueByText(ValueEnd::Value);
    // The control is not the one deleting, so it has to notice the window's end by itself;
    // otherwise its pointer and the next entry would touch a dead object.
    delete TestValueEntryWindow::Last();
    EXPECT_EQ(control->GetOpenPopup(), nullptr);
    control->EnterValueByText(ValueEnd::Value);
    TestValueEntryWindow* entry = TestValueEntryWindow::Last();
    delete control;  // the window waits for its deletion
    EXPECT_TRUE(IsWaitingForDeletion(*entry));
    delete entry;  // and is deleted by someone else first
    Pump();        // no second deletion (ASan)
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 0);
}

TEST_F(ValueControlTest, TheEntryLiftsTheForcedCursorWhileItOpens)
{
    YWindows* gui = GetGuiObject();
    // Each row sets a different cursor first, including none, since the control has to bring back
    // what it found and not a fixed shape.
    struct Case {
        const char* name;
        StdCursor before;
    };
    for (const Case c :
         {Case{"busy", StdCursor::Wait}, Case{"set shape 4", StdCursor::Link}, Case{"none", StdCursor::Unset}}) {
        gui->SetCursor(c.before);
        YValueControl* control = NewControl(IntValue(0, 10, 5));
        control->EnterValueByText(ValueEnd::Value);
        ASSERT_NE(TestValueEntryWindow::Last(), nullptr);
        // The window records the cursor while it is being constructed, which is the moment that
        // counts: by the time the call returns, the earlier cursor is back.
        EXPECT_EQ(TestValueEntryWindow::Last()->cursorAtConstruction, StdCursor::Unset) << c.name;
        EXPECT_EQ(gui->GetCursorType(), c.before) << c.name;
    }
    gui->RefreshCursor();
}

TEST_F(ValueControlTest, UnboundTheEntryOpensNothingAndLogsThePrompt)
{
    // An empty binding leaves the control without a way to make an entry window.
    BindValueEntryDialogs({});
    LogLines().clear();
    BindLogSink(&RecordLog);
    YValueControl* control = NewControl(IntValue(0, 10, 5));
    AddLabeledControl(*window, YString("Gain"), *control);
    control->EnterValueByText(ValueEnd::Value);
    // Unbound before the first check, because a failing ASSERT returns early and would leave the
    // sink in place for later tests.
    BindLogSink(nullptr);
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 0);
    EXPECT_EQ(control->GetOpenPopup(), nullptr);
    EXPECT_EQ(Shown(*control), "5");
    ASSERT_EQ(LogLines().size(), 1u);
    // Searches within the line, so the log may put its own words around the prompt.
    EXPECT_NE(LogLines()[0].find("Enter new value : Gain"), std::string::npos);
}

TEST_F(ValueControlTest, WithoutADescriptorEveryEditDoesNothing)
{
    YValueControl* control = NewControl(nullptr);
    control->WheelValue(120, ValueEnd::Value);
    control->SetValuePosition(1, ValueEnd::Value);
    control->StepCyclic(1);
    control->TapTempo(TapPhase::Start, ValueEnd::Value);
    control->TapTempo(TapPhase::Stop, ValueEnd::Value);
    control->EnterValueByText(ValueEnd::Value);
    control->EnterValueByText(ValueEnd::Maximum);
    control->ShowValueList();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 0);
    // The start call must not leave a time behind either, or a later stop on another control would
    // measure from it.
    EXPECT_EQ(YValueControl::GetTapStartTime(), 0u);
    RecordingDrawer drawer;
    // Full opacity rules out the other reason for a missing bar, so only the absent descriptor can
    // explain it.
    control->BarOpacity = 255;
    control->Paint(drawer);
    EXPECT_EQ(drawer.Count("FillRectangle"), 0);
}

}  // namespace
