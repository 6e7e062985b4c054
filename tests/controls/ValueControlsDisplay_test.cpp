// The person's check of the value controls in the built-in style: a value button on an integer
// 0..9, a knob on a frequency, a range slider on 0..1 with its bar, a value button on a panorama
// at its centre, a vertical slider, a switcher and a selector, each in the states normal, hover,
// pressed, focused and disabled side by side; the context menu; the value list as a menu, a grid
// and a grouped window; the entry window with the frequency panel and with the time panel; at
// scales 1.0, 1.5 and 2.0 against their goldens of the values area (QUARRIO_UPDATE_GOLDEN=1
// rewrites them, scripts/regen-goldens runs them); the same windows painted headless give the
// same pixels. Then xdotool drives a live window of them and the entry windows' panels at scales
// 1.0 and 1.5 with the points taken from the scaled layout, and the keyboard alone walks and
// edits the window and its popups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/YPopupWindow.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPiano.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/standard/YTracker.h"
#include "controls/standard/YVTracker.h"
#include "controls/standard/YValueButton.h"
#include "controls/values/FloatingValues.h"
#include "controls/values/FrequencyEditor.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/TestValueEntryWindow.h"
#include "controls/values/TimeEditor.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "controls/values/ValueTestHelpers.h"
#include "controls/values/YEnumValue.h"
#include "gui/GuiSettings.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

constexpr const char* Area = "values";

// Owned descriptors, clamped into their ranges.
YIntValue* Int(int32_t value)
{
    return valuetest::IntValue(0, 9, value, 0);
}
template <class Kind>
Kind* Unit(const std::string& type, double value, const std::string& attributes = "")
{
    auto made = valuetest::Make<Kind>(type, attributes);
    made->Binding.Assign(value);
    made->Clamp();
    return made.release();
}
YFrequencyValue* Frequency(double hertz)
{
    return Unit<YFrequencyValue>("frequency", hertz);
}
YDoubleValue* Fraction(double value)
{
    return Unit<YDoubleValue>("double", value, "min=\"0\" max=\"1\" default=\"0\"");
}
YPanoramaValue* Centre()
{
    return Unit<YPanoramaValue>("panorama", 0.0);
}
YTimeMsValue* Time(double seconds)
{
    return Unit<YTimeMsValue>("timems", seconds);
}
YValueDescriptor* CheckState()
{
    auto made = valuetest::Make<YEnumValue>("checkboxstate");
    made->SetStep(1);
    return made.release();
}

// The range slider: 0.25 .. 0.75 of 0..1, the bar in the style's own colour.
YTracker* MakeRange(YControl& parent, const YString& id)
{
    auto* slider = new YTracker(&parent, id, Fraction(0.25), DescriptorOwnership::Owned, Fraction(0.75),
                                DescriptorOwnership::Owned);
    slider->BarOpacity = -1;
    return slider;
}

// Rows of the goldens, one control each in every state.
enum class Row : int32_t { ValueButton, Knob, Range, Panorama, Vertical, Switcher, Selector, Count };

YControl* MakeCell(YControl& window, Row row, const Column& column, const std::string& id)
{
    const uint8_t state = column.state;
    YControl* made = nullptr;
    switch (row) {
    case Row::ValueButton:
        made = new Stated<YValueButton>(state, &window, Id(id), Int(4), DescriptorOwnership::Owned);
        break;
    case Row::Knob:
        made =
            new Stated<YKnob>(state, &window, Id(id), YString("Cutoff"), Frequency(1000), DescriptorOwnership::Owned);
        break;
    case Row::Range: {
        auto* slider = new Stated<YTracker>(state, &window, Id(id), Fraction(0.25), DescriptorOwnership::Owned,
                                            Fraction(0.75), DescriptorOwnership::Owned);
        slider->BarOpacity = -1;
        made = slider;
        break;
    }
    case Row::Panorama:
        made = new Stated<YValueButton>(state, &window, Id(id), Centre(), DescriptorOwnership::Owned);
        break;
    case Row::Vertical: {
        auto* vertical = new Stated<YVTracker>(state, &window, Id(id));
        vertical->SetValueDescriptor(Time(0.3), DescriptorOwnership::Owned);
        made = vertical;
        break;
    }
    case Row::Switcher:
        made = new Stated<YSwitcher>(state, &window, Id(id), Int(5), DescriptorOwnership::Owned, SwitcherArrows::Shown);
        break;
    case Row::Selector:
    case Row::Count:
        made = new Stated<YSelector>(state, &window, Id(id), CheckState(), DescriptorOwnership::Owned,
                                     SelectorFill::FromDescriptor);
        break;
    }
    made->SetEnabled(state != 0);
    return made;
}

const Group Controls{"controls",
                     int32_t(Row::Count),
                     800,
                     290,
                     [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                         grid.AddControl(
                             MakeCell(window, Row(row), column, std::string(column.name) + std::to_string(row)));
                     },
                     UnswitchedColumns};

// The texts of the two value lists that are not menus: twelve notes in a grid of four columns,
// and instruments in groups ("group # item").
std::vector<std::string> Notes()
{
    return {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}
std::vector<std::string> Instruments()
{
    return {"Keys # Piano",    "Keys # Organ",    "Keys # Harpsichord", "Strings # Violin", "Strings # Viola",
            "Strings # Cello", "Brass # Trumpet", "Brass # Horn",       "Brass # Tuba",     "Drums # Kit"};
}

class ValueControlsDisplay : public StandardControlsDisplayTest {
protected:
    ValueControlsDisplay() { screen = testsupport::PrivateXServerOptions{1800, 1200, true}; }
    void SetUp() override
    {
        StandardControlsDisplayTest::SetUp();
        RightClickDefault = false;
        TabletMode = false;
        YValueControl::SetTapStartTime(0);
        BindValueEntryDialogs(ValueEntryDialogs{&TestValueEntryWindow::Open});
    }
    void TearDown() override
    {
        StandardControlsDisplayTest::TearDown();
        BindValueEntryDialogs({});
    }
    // A destroyed value control leaves its entry window's deletion queued: it runs while the
    // module it belongs to still lives.
    void ReleaseWindows() override
    {
        StandardControlsDisplayTest::ReleaseWindows();
        GetGlobalEventDispatcher().Drain();
    }

    // The GUI's current popup (a menu or a window of buttons), null when none is open.
    YControl* Popup() { return module->popupWindow != nullptr ? module->popupWindow->GetControl() : nullptr; }
    // The popup that the action opened, shown on the screen and painted.
    YControl& Opened(const std::function<void()>& open)
    {
        open();
        Pump();
        YControl* popup = Popup();
        if (popup == nullptr)
            throw YException(YString("no popup opened"));
        return *popup;
    }

    // A window of one value control in the middle, whose popup the test opens.
    template <class Control>
    Control* ShowOwnerOf(Control* (*make)(YControl&), double dpi)
    {
        MakeWindow("owner", YPoint{240, 80}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        Control* control = make(*window);
        grid->AddControl(control);
        Show();
        return control;
    }
};

// The entry window of a knob on a frequency or a vertical slider on a time, with the kind's panel
// filling it at the logical size: the test window has no edit or buttons of its own, its prompt
// is its caption.
class EntryWindowsDisplay : public ValueControlsDisplay {
protected:
    TestValueEntryWindow& ShowEntry(YValueControl* (*make)(YControl&), YPoint logicalSize, double dpi)
    {
        MakeWindow("owner", YPoint{240, 120}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        YValueControl* control = make(*window);
        grid->AddControl(control);
        Show();
        control->EnterValueByText(ValueEnd::Value);
        TestValueEntryWindow* entry = TestValueEntryWindow::Last();
        if (entry == nullptr)
            throw YException(YString("no entry window opened"));
        entry->SetClientControl(entry->panel);
        const YPoint at{20, 20 + Scaled(140, dpi)};
        entry->SetWindowRect(
            YRect{at.x, at.y, at.x + Scaled(logicalSize.x, dpi) - 1, at.y + Scaled(logicalSize.y, dpi) - 1});
        entry->InvalidateWindow();
        Pump();
        return *entry;
    }
};

// The entry windows driven by xdotool: the points are the panels' controls in the entry window's
// pixels.
class EntryWindowsInputDisplay : public EntryWindowsDisplay {
protected:
    // The entry window of the kind, live on the X11 system at the DPI.
    TestValueEntryWindow* StartEntry(YValueControl* (*make)(YControl&), YPoint logicalSize, double dpi)
    {
        EXPECT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        TestValueEntryWindow& entry = ShowEntry(make, logicalSize, dpi);
        return AppearsOnScreen(NativeId(entry)) ? &entry : nullptr;
    }
    // xdotool's arguments that move the pointer to the middle of a rectangle of the control
    // (control coordinates), in its window's pixels.
    std::vector<std::string> InControl(YControl& control, const YRect& r)
    {
        const YPoint origin = control.GetWindowOrigin();
        return {"mousemove", "--window", WindowId(*control.GetWindow()), std::to_string(origin.x + (r.x0 + r.x1) / 2),
                std::to_string(origin.y + (r.y0 + r.y1) / 2)};
    }
    std::vector<std::string> OnControl(YControl& control)
    {
        return InControl(control, YRect{0, 0, control.GetSize().x - 1, control.GetSize().y - 1});
    }
    // The entry's text as a number (its leading number; not a number when it has none).
    static double TextNumber(TestValueEntryWindow& entry)
    {
        const std::string text = valuetest::Str(entry.text);
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        return end == text.c_str() ? std::nan("") : number;
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(done, [&](int32_t ms) { Take(ms); });
    }
    // The button of the entry window's extension whose face shows the text.
    static YButton* ButtonShowing(TestValueEntryWindow& entry, const char* text)
    {
        for (int32_t i = 0; i < entry.panel->GetChildren().GetCount(); ++i)
            if (auto* button = dynamic_cast<YButton*>(entry.panel->GetChildren()[i]))
                if (valuetest::Str(button->ContentHandle().GetText()) == text)
                    return button;
        return nullptr;
    }
};

// The live window: every kind in the order Tab takes them, a disabled value button last.
class ValueControlsInputDisplay : public ValueControlsDisplay {
protected:
    void ShowLive(double dpi)
    {
        MakeWindow("live", YPoint{460, 250}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        button = new YValueButton(window.get(), YString("button"), Int(0), DescriptorOwnership::Owned);
        knob = new YKnob(window.get(), YString("knob"), YString("Cutoff"), Frequency(1000), DescriptorOwnership::Owned);
        range = MakeRange(*window, YString("range"));
        panorama = new YValueButton(window.get(), YString("panorama"), Centre(), DescriptorOwnership::Owned);
        vertical = new YVTracker(window.get(), YString("vertical"));
        vertical->SetValueDescriptor(Time(0.3), DescriptorOwnership::Owned);
        switcher =
            new YSwitcher(window.get(), YString("switcher"), Int(5), DescriptorOwnership::Owned, SwitcherArrows::Shown);
        selector = new YSelector(window.get(), YString("selector"), CheckState(), DescriptorOwnership::Owned,
                                 SelectorFill::FromDescriptor);
        disabled = new YValueButton(window.get(), YString("disabled"), Int(3), DescriptorOwnership::Owned);
        disabled->SetEnabled(false);
        for (YControl* control :
             std::vector<YControl*>{button, knob, range, panorama, vertical, switcher, selector, disabled})
            grid->AddControl(control);
        button->SetHelpText(YString("Steps of the test."));
        button->OnChangeEvent.Connect(&changes, &Counter::On);
        Show();
    }
    void StartLiveWindow(double dpi)
    {
        changes.count = 0;
        YValueControl::SetTapStartTime(0);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLive(dpi); }));
    }

    static int32_t ValueOf(YValueControl& control)
    {
        return static_cast<YIntValue*>(control.GetValueDescriptor())->GetValue();
    }
    static double PositionOf(YValueControl& control) { return control.GetValueDescriptor()->GetPosition(); }
    static double Number(YValueControl& control)
    {
        return static_cast<YDoubleValue*>(control.GetValueDescriptor())->GetValue();
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(done, [&](int32_t ms) { Take(ms); });
    }
    // The pixels a drag must move for the units: the knob turns a pixel into 4 units divided by
    // the scale, rounded; the smallest count that makes at least the units.
    static int32_t PixelsFor(int32_t units, double dpi) { return int32_t(std::ceil(units * Scale(dpi) / 4.0 - 1e-9)); }
    // The drag units of a move of the pixels, as the knob counts them.
    static int32_t UnitsOf(int32_t pixels, double dpi) { return int32_t(std::lround(4.0 * pixels / Scale(dpi))); }
    // A point on the knob's face (left of its label, where a press drags).
    std::vector<std::string> AtFace(double dpi)
    {
        const YRect r = PixelRect(*knob);
        return MoveTo(r.x0 + Scaled(10, dpi), (r.y0 + r.y1) / 2);
    }
    // The popup list open now, shown on the screen (null when none opened).
    PopupList* OpenMenu()
    {
        if (!WaitFor([&] { return dynamic_cast<PopupList*>(Popup()) != nullptr; }))
            return nullptr;
        auto* menu = dynamic_cast<PopupList*>(Popup());
        if (!WaitFor([&] { return x11->IsWindowVisible(menu); }))
            return nullptr;
        return menu;
    }
    // Whether a popup list is on the screen now.
    bool MenuShown()
    {
        auto* menu = dynamic_cast<PopupList*>(Popup());
        return menu != nullptr && x11->IsWindowVisible(menu);
    }
    bool Closes(YControl& popup)
    {
        const unsigned long id = NativeId(popup);
        return id == 0 || LeavesScreen(id);
    }

    YValueButton* button = nullptr;
    YKnob* knob = nullptr;
    YTracker* range = nullptr;
    YValueButton* panorama = nullptr;
    YVTracker* vertical = nullptr;
    YSwitcher* switcher = nullptr;
    YSelector* selector = nullptr;
    YValueButton* disabled = nullptr;
    Counter changes;
};

YValueControl* MakeFrequencyKnob(YControl& window)
{
    return new YKnob(&window, YString("knob"), YString("Cutoff"), Frequency(1000), DescriptorOwnership::Owned);
}
YValueControl* MakeTimeSlider(YControl& window)
{
    auto* vertical = new YVTracker(&window, YString("vertical"));
    vertical->SetValueDescriptor(Time(0.3), DescriptorOwnership::Owned);
    return vertical;
}

YValueButton* MakeStepsButton(YControl& window)
{
    auto* made = new YValueButton(&window, YString("steps"), Int(4), DescriptorOwnership::Owned);
    made->SetHelpText(YString("Steps of the test."));
    return made;
}
YValueButton* MakeNotesButton(YControl& window)
{
    return new YValueButton(&window, YString("notes"), new valuetest::NamesValue(Notes(), 5, 4),
                            DescriptorOwnership::Owned);
}
YValueButton* MakeInstrumentsButton(YControl& window)
{
    return new YValueButton(&window, YString("instruments"), new valuetest::NamesValue(Instruments(), 4),
                            DescriptorOwnership::Owned);
}

}  // namespace

TEST_F(ValueControlsDisplay, ValueControlsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowGroup(Controls, dpi);
                return *window;
            },
            dpi, Area, Name(Controls.name, dpi));
}

// The context menu of a value with help ("Default value", "Help"), and the value list of the
// ten steps of 0..9 as a menu with the current one marked, of twelve notes as a grid of four
// columns, and of instruments as a window of groups.
TEST_F(ValueControlsDisplay, TheContextMenuAndTheValueListsAtEachScale)
{
    struct Picture {
        const char* name;
        YValueButton* (*make)(YControl&);
        bool contextMenu;
    };
    const Picture pictures[] = {{"contextmenu", &MakeStepsButton, true},
                                {"valuemenu", &MakeStepsButton, false},
                                {"valuegrid", &MakeNotesButton, false},
                                {"valuegroups", &MakeInstrumentsButton, false}};
    for (const Picture& picture : pictures)
        for (double dpi : Dpis)
            StyledDisplayTest::ExpectTheGolden(
                [&]() -> YControl& {
                    YValueButton* control = ShowOwnerOf(picture.make, dpi);
                    return Opened([&] {
                        if (picture.contextMenu)
                            control->ShowContextMenu();
                        else
                            control->ShowValueList();
                    });
                },
                dpi, Area, Name(picture.name, dpi));
}

// The entry window with the frequency panel (the piano, "Tuning", the octave buttons) and with
// the time panel ("Sync" and "Tap").
TEST_F(EntryWindowsDisplay, TheEntryWindowWithTheFrequencyAndTheTimePanelAtEachScale)
{
    struct Picture {
        const char* name;
        YValueControl* (*make)(YControl&);
        YPoint size;
    };
    const Picture pictures[] = {{"frequencyentry", &MakeFrequencyKnob, YPoint{480, 150}},
                                {"timeentry", &MakeTimeSlider, YPoint{480, 300}}};
    for (const Picture& picture : pictures)
        for (double dpi : Dpis)
            StyledDisplayTest::ExpectTheGolden(
                [&]() -> YControl& { return ShowEntry(picture.make, picture.size, dpi); }, dpi, Area,
                Name(picture.name, dpi));
}

// In the frequency panel a click on a piano key writes the key's frequency at the tuning of
// 440 Hz, and "Octave up" doubles what is written.
TEST_F(EntryWindowsInputDisplay, APianoKeyAndOctaveUpWriteFrequenciesByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        TestValueEntryWindow* entry = StartEntry(&MakeFrequencyKnob, YPoint{480, 150}, dpi);
        ASSERT_NE(entry, nullptr);
        auto* editor = dynamic_cast<YFrequencyEditorPanel*>(entry->panel->FindById(YString("NoteToFrequency")));
        ASSERT_NE(editor, nullptr);
        YPiano& piano = *editor->GetPiano();
        EXPECT_EQ(piano.GetCurrentKey(), 83) << "1000 Hz opens on key 83";
        // C6, the white key right of the current one.
        const int32_t key = 84;
        const YRect lower = piano.GetLowerRect(key);
        ASSERT_LE(lower.x0, lower.x1) << "the key is shown";
        ASSERT_NO_FATAL_FAILURE(Xdotool(InControl(piano, lower)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        const double c6 = 440.0 * std::exp2((key - 69) / 12.0);
        EXPECT_TRUE(WaitFor([&] { return std::abs(TextNumber(*entry) - c6) < 1e-4; }))
            << valuetest::Str(entry->text) << " for " << c6;
        EXPECT_EQ(piano.GetCurrentKey(), key);

        YButton* up = ButtonShowing(*entry, "Octave up");
        ASSERT_NE(up, nullptr);
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*up)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(WaitFor([&] { return std::abs(TextNumber(*entry) - 2 * c6) < 1e-3; }))
            << valuetest::Str(entry->text) << " for " << 2 * c6;
        StopGui();
    }
}

// In the time panel a click on "1/4 D" writes 750 ms at the tempo of 120; three clicks on "Tap"
// 500 ms apart write their mean interval (real time on a loaded machine: 450 to 750 ms).
TEST_F(EntryWindowsInputDisplay, SyncAndTapWriteTimesByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        TestValueEntryWindow* entry = StartEntry(&MakeTimeSlider, YPoint{480, 300}, dpi);
        ASSERT_NE(entry, nullptr);
        auto* editor = dynamic_cast<YTimeEditorPanel*>(entry->panel->FindById(YString("NoteToFrequency")));
        ASSERT_NE(editor, nullptr);
        YSelector& sync = *editor->GetSelector();
        const int32_t dotted = 17;
        ASSERT_EQ(std::string(NoteLengthNames[dotted]), "1/4 D");
        ASSERT_NO_FATAL_FAILURE(Xdotool(InControl(sync, sync.GetItem(dotted).cell)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(WaitFor([&] { return std::abs(TextNumber(*entry) - 750.0) < 1e-9; }))
            << valuetest::Str(entry->text);
        EXPECT_EQ(sync.GetSelection(), dotted);

        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*editor->GetTapButton())));
        ASSERT_NO_FATAL_FAILURE(
            XdotoolLive({"click", "1", "sleep", "0.5", "click", "1", "sleep", "0.5", "click", "1"}));
        EXPECT_TRUE(WaitFor([&] { return valuetest::Str(entry->text).ends_with(" ms"); }))
            << valuetest::Str(entry->text);
        EXPECT_GE(TextNumber(*entry), 450.0) << valuetest::Str(entry->text);
        EXPECT_LE(TextNumber(*entry), 750.0) << valuetest::Str(entry->text);
        StopGui();
    }
}

// A 25-pixel drag up on the value button of ten steps moves one value, with Ctrl the same; on
// the continuous knob each pixel is Wheel(16) (4 units, times 4), with Ctrl Wheel(4); the pointer
// stays where the drag began; Esc and Backspace during a drag give back the start, which the
// release keeps.
TEST_F(ValueControlsInputDisplay, DragsOfTheValueButtonAndTheKnobByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLiveWindow(dpi));
        const std::string step = std::to_string(-PixelsFor(100, dpi));  // 100 units: one of ten steps
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*button)));
        const YPoint pressed = PointerOnScreen();
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mousedown", "1", "mousemove_relative", "--", "0", step}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 1; })) << "one value for 25 pixels";
        EXPECT_EQ(PointerOnScreen(), pressed) << "the pointer is back at the press point";
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1"}));
        EXPECT_FALSE(button->IsDragging());
        EXPECT_EQ(ValueOf(*button), 1);
        // After the double-click time, so that the press is no double click (which edits).
        ASSERT_NO_FATAL_FAILURE(
            XdotoolLive({"sleep", "0.6", "keydown", "ctrl", "mousedown", "1", "mousemove_relative", "--", "0", step}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 2; })) << "with Ctrl also one value for 25 pixels";
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1", "keyup", "ctrl"}));
        EXPECT_EQ(PointerOnScreen(), pressed);

        for (const char* undo : {"Escape", "BackSpace"}) {
            SCOPED_TRACE(undo);
            ASSERT_NO_FATAL_FAILURE(XdotoolLive({"sleep", "0.6", "mousedown", "1", "mousemove_relative", "--", "0",
                                                 step, "mousemove_relative", "--", "0", step}));
            EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 4; })) << "two values for 50 pixels";
            ASSERT_NO_FATAL_FAILURE(XdotoolLive({"key", "--window", WindowId(*window), undo}));
            EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 2; })) << "the start is back";
            EXPECT_TRUE(button->IsDragging()) << "the drag goes on";
            ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1"}));
            EXPECT_EQ(ValueOf(*button), 2) << "the release keeps the start";
        }

        // The knob, from 1000 Hz: positions move 0.00025 a wheel unit.
        const int32_t pixels = Scaled(10, dpi);
        struct Drag {
            const char* name;
            bool ctrl;
            int32_t factor;  // wheel units of a drag unit
        };
        for (const Drag drag : {Drag{"coarse", false, 4}, Drag{"fine with Ctrl", true, 1}}) {
            SCOPED_TRACE(drag.name);
            ASSERT_NO_FATAL_FAILURE(Xdotool(AtFace(dpi)));
            const YPoint start = PointerOnScreen();
            const double before = PositionOf(*knob);
            std::vector<std::string> press{"sleep", "0.6"};
            if (drag.ctrl)
                press.insert(press.end(), {"keydown", "ctrl"});
            press.insert(press.end(), {"mousedown", "1", "mousemove_relative", "--", "0", std::to_string(-pixels)});
            ASSERT_NO_FATAL_FAILURE(XdotoolLive(press));
            const double expected = before + UnitsOf(pixels, dpi) * drag.factor * 0.00025;
            EXPECT_TRUE(WaitFor([&] { return std::abs(PositionOf(*knob) - expected) < 1e-6; }))
                << "position " << PositionOf(*knob) << " for " << expected;
            EXPECT_EQ(PointerOnScreen(), start) << "the pointer stays where the drag began";
            ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1", "keyup", "ctrl"}));
            EXPECT_FALSE(knob->IsDragging());
        }
        StopGui();
    }
}

// Wheel notches step the value button; Shift + click opens the value list on the value of ten
// steps and the text entry on the continuous frequency; a right click opens the menu whose
// "Default value" resets; Ctrl + right click resets at once; Alt held from press to release
// taps the time of the vertical slider.
TEST_F(ValueControlsInputDisplay, WheelEditRuleMenuResetAndTapByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLiveWindow(dpi));
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*button)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 3; })) << "a notch up is one value";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "5"}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 2; })) << "a notch down";

        // The edit rule: few discrete steps give the value list, whose row chooses the value.
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "shift", "click", "1", "keyup", "shift"}));
        PopupList* list = OpenMenu();
        ASSERT_NE(list, nullptr) << "Shift + click opens the value list";
        EXPECT_EQ(list->GetCount(), 10);
        EXPECT_EQ(TestValueEntryWindow::Last(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*list, 7)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 7; })) << "the row's value is chosen";
        EXPECT_TRUE(Closes(*list));

        // A continuous value gives the text entry instead.
        ASSERT_NO_FATAL_FAILURE(Xdotool(AtFace(dpi)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "shift", "click", "1", "keyup", "shift"}));
        ASSERT_TRUE(WaitFor([&] { return TestValueEntryWindow::Last() != nullptr; }))
            << "Shift + click on the frequency opens the text entry";
        TestValueEntryWindow* entry = TestValueEntryWindow::Last();
        EXPECT_EQ(entry->request.kind, ValueEntryKind::ValueByText);
        EXPECT_EQ(valuetest::Str(entry->request.prompt), "Enter new value : Cutoff");
        EXPECT_EQ(knob->GetOpenPopup(), entry);
        EXPECT_FALSE(MenuShown()) << "no value list for the frequency";
        // As the real window does: accepted, it closes.
        entry->Accept(YString("2 kHz"));
        entry->Dismiss();
        Pump();
        EXPECT_NEAR(Number(*knob), 2000.0, 1e-9) << "the accepted text is the value";

        // The right click: the menu, whose "Default value" resets to 0.
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*button)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "3"}));
        PopupList* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << "a right click opens the context menu";
        ASSERT_GE(menu->GetCount(), 1);
        EXPECT_EQ(menu->GetItems()->At(0)->id, YValueControl::DefaultValueEntry);
        EXPECT_EQ(ValueOf(*button), 7) << "the menu alone changes nothing";
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*menu, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 0; })) << "\"Default value\" resets";
        EXPECT_TRUE(Closes(*menu));

        // Ctrl + right click resets without a menu.
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*button)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        ASSERT_TRUE(WaitFor([&] { return ValueOf(*button) == 1; }));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl", "click", "3", "keyup", "ctrl"}));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 0; })) << "Ctrl + right click resets";
        EXPECT_FALSE(MenuShown()) << "and opens no menu";

        // The tap: Alt held, press, 500 ms, release; real time on a loaded machine.
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*vertical)));
        ASSERT_NO_FATAL_FAILURE(
            XdotoolLive({"keydown", "alt", "mousedown", "1", "sleep", "0.5", "mouseup", "1", "keyup", "alt"}));
        EXPECT_GE(Number(*vertical), 0.45);
        EXPECT_LE(Number(*vertical), 0.75);
        EXPECT_EQ(YValueControl::GetTapStartTime(), 0u) << "the tap ended";
        StopGui();
    }
}

// Keyboard only, at scales 1 and 1.5: Tab walks every control in order and skips the disabled
// one, Shift+Tab walks back; the key rows of the knob family (End, Home, the arrows, with and
// without Ctrl) edit the focused control.
TEST_F(ValueControlsInputDisplay, TabWalksTheWindowAndTheKeysEditTheFocusedControl)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLiveWindow(dpi));
        button->SetFocus();
        Pump();
        // The caption's Help closes the ring, after the content.
        YControl* help = window->FindById(YString::FromLatin1("Help"));
        ASSERT_NE(help, nullptr);
        const std::vector<YControl*> order{button, knob, range, panorama, vertical, switcher, selector, help, button};
        for (size_t i = 1; i < order.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(Key("Tab"));
            EXPECT_EQ(window->GetFocusedControl(), order[i]) << "Tab " << i;
        }
        ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
        EXPECT_EQ(window->GetFocusedControl(), help);
        ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
        EXPECT_EQ(window->GetFocusedControl(), selector) << "Shift+Tab goes back past the disabled one";
        ASSERT_NO_FATAL_FAILURE(Key("Tab"));
        ASSERT_NO_FATAL_FAILURE(Key("Tab"));
        ASSERT_EQ(window->GetFocusedControl(), button);

        // The integer: Up and Right are Wheel(10), two increments; with Ctrl one.
        struct Step {
            const char* key;
            int32_t value;
        };
        for (const Step s :
             {Step{"End", 9}, Step{"Home", 0}, Step{"Up", 2}, Step{"Right", 4}, Step{"ctrl+Up", 5},
              Step{"ctrl+Right", 6}, Step{"Down", 4}, Step{"Left", 2}, Step{"ctrl+Down", 1}, Step{"ctrl+Left", 0}}) {
            ASSERT_NO_FATAL_FAILURE(Key(s.key));
            EXPECT_EQ(ValueOf(*button), s.value) << s.key;
        }
        EXPECT_EQ(changes.count, 10) << "each key raised on-change once";

        // The frequency moves by position: Wheel(10) is 0.0025 of the travel, Wheel(1) 0.00025.
        ASSERT_NO_FATAL_FAILURE(Key("Tab"));
        ASSERT_EQ(window->GetFocusedControl(), knob);
        struct Move {
            const char* key;
            double delta;
        };
        for (const Move m : {Move{"Up", 0.0025}, Move{"Right", 0.0025}, Move{"ctrl+Up", 0.00025}, Move{"Down", -0.0025},
                             Move{"ctrl+Left", -0.00025}}) {
            const double before = PositionOf(*knob);
            ASSERT_NO_FATAL_FAILURE(Key(m.key));
            EXPECT_NEAR(PositionOf(*knob) - before, m.delta, 1e-9) << m.key;
        }
        ASSERT_NO_FATAL_FAILURE(Key("End"));
        EXPECT_NEAR(Number(*knob), 20000.0, 1e-6);
        ASSERT_NO_FATAL_FAILURE(Key("Home"));
        EXPECT_NEAR(Number(*knob), 20.0, 1e-6);

        // The panorama's ends are full left and right; the vertical slider's the time's range.
        panorama->SetFocus();
        Pump();
        ASSERT_NO_FATAL_FAILURE(Key("Home"));
        EXPECT_DOUBLE_EQ(Number(*panorama), -1.0);
        ASSERT_NO_FATAL_FAILURE(Key("End"));
        EXPECT_DOUBLE_EQ(Number(*panorama), 1.0);
        ASSERT_NO_FATAL_FAILURE(Key("Tab"));
        ASSERT_EQ(window->GetFocusedControl(), vertical);
        ASSERT_NO_FATAL_FAILURE(Key("Home"));
        EXPECT_DOUBLE_EQ(Number(*vertical), 0.0);
        ASSERT_NO_FATAL_FAILURE(Key("End"));
        EXPECT_DOUBLE_EQ(Number(*vertical), 1.0);
        EXPECT_EQ(ValueOf(*disabled), 3) << "the disabled control never changed";
        StopGui();
    }
}

// Keyboard only in the popups: the context menu and the value list (opened by the control's own
// entry points, as no key opens them) take Down, Up, Return and Escape.
TEST_F(ValueControlsInputDisplay, TheContextMenuAndTheValueListTakeTheArrowsReturnAndEscape)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLiveWindow(dpi));
        button->SetFocus();
        Pump();
        ASSERT_NO_FATAL_FAILURE(Key("End"));
        ASSERT_EQ(ValueOf(*button), 9);

        // The context menu: Escape closes it and changes nothing; Return on "Default value" resets.
        button->ShowContextMenu();
        PopupList* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Escape"));
        EXPECT_TRUE(Closes(*menu));
        EXPECT_EQ(ValueOf(*button), 9);
        button->ShowContextMenu();
        menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Down"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Up"));
        EXPECT_EQ(menu->GetCurrentIndex(), 0);
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Return"));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == 0; })) << "Return on \"Default value\" resets";
        EXPECT_TRUE(Closes(*menu));

        // The value list as a menu: the arrows move among the values, Return chooses, Escape leaves.
        button->ShowValueList();
        PopupList* list = OpenMenu();
        ASSERT_NE(list, nullptr);
        const int32_t first = list->GetCurrentIndex();
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Down"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Down"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Down"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Up"));
        EXPECT_EQ(list->GetCurrentIndex(), first + 2);
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Return"));
        EXPECT_TRUE(WaitFor([&] { return ValueOf(*button) == first + 2; })) << "Return chooses the row";
        EXPECT_TRUE(Closes(*list));
        button->ShowValueList();
        list = OpenMenu();
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Down"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*list, "Escape"));
        EXPECT_TRUE(Closes(*list));
        EXPECT_EQ(ValueOf(*button), first + 2) << "Escape changes nothing";
        StopGui();
    }
}

// Keyboard only in the value list's windows of buttons (the grid and the groups): the arrows
// move among the values, Return chooses the focused one, Escape closes and changes nothing.
TEST_F(ValueControlsInputDisplay, TheValueListWindowsTakeTheArrowsReturnAndEscape)
{
    for (double dpi : LiveDpis)
        for (YValueButton* (*make)(YControl&) : {&MakeNotesButton, &MakeInstrumentsButton}) {
            SCOPED_TRACE(dpi);
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
            MakeBuiltInStyle();
            YValueButton* control = ShowOwnerOf(make, dpi);
            ASSERT_NO_FATAL_FAILURE(FocusWindow());
            const std::string before = valuetest::Str(control->GetValueDescriptor()->GetText());
            const auto text = [&] { return valuetest::Str(control->GetValueDescriptor()->GetText()); };
            control->ShowValueList();
            Pump();
            auto* popup = dynamic_cast<YPopupWindow*>(Popup());
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(AppearsOnScreen(NativeId(*popup)));
            auto* opened = dynamic_cast<YButton*>(popup->GetFocusedControl());
            ASSERT_NE(opened, nullptr) << "a value's button has the focus at once";
            EXPECT_TRUE(before.ends_with(valuetest::Str(opened->ContentHandle().GetText())))
                << "the list opens with the focus on the current value " << before << ", not on "
                << valuetest::Str(opened->ContentHandle().GetText());
            ASSERT_NO_FATAL_FAILURE(KeyIn(*popup, "Escape"));
            EXPECT_TRUE(Closes(*popup)) << "Escape closes the list";
            EXPECT_EQ(text(), before);

            control->ShowValueList();
            Pump();
            popup = dynamic_cast<YPopupWindow*>(Popup());
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(AppearsOnScreen(NativeId(*popup)));
            ASSERT_NO_FATAL_FAILURE(KeyIn(*popup, "Right"));
            ASSERT_NO_FATAL_FAILURE(KeyIn(*popup, "Right"));
            ASSERT_NO_FATAL_FAILURE(KeyIn(*popup, "Right"));
            ASSERT_NO_FATAL_FAILURE(KeyIn(*popup, "Left"));
            auto* focused = dynamic_cast<YButton*>(popup->GetFocusedControl());
            ASSERT_NE(focused, nullptr) << "a value's button has the focus";
            const std::string chosen = valuetest::Str(focused->ContentHandle().GetText());
            ASSERT_NO_FATAL_FAILURE(KeyIn(*popup, "Return"));
            EXPECT_TRUE(Closes(*popup)) << "Return closes the list";
            EXPECT_NE(chosen, before.substr(before.size() - std::min(before.size(), chosen.size())))
                << "the arrows moved off the current value";
            // A grouped button shows the part after " # ".
            EXPECT_TRUE(WaitFor([&] { return text().size() >= chosen.size() && text().ends_with(chosen); }))
                << "Return chose " << chosen << ", the value is " << text();
            StopGui();
        }
}
