// The step sequencer and the level analyser worked by real input on the X11 window system of a
// private server: xdotool's pointer dragging over the steps (plain, quantised and fine), right
// clicks resetting a step through its menu or directly, a type button painting shapes into a
// signal generator's steps, Cancel and Escape putting everything back; both windows by the
// keyboard alone; and the step menu opened at the corner of a work area smaller than the screen.
// Each is checked on the steps (or the envelope); the pictures that matter are compared with
// their goldens of the graphs area (QUARRIO_UPDATE_GOLDEN=1 rewrites them) and put on the area's
// contact sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "audio/graphs/YStepSequence.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "gui/GuiSettings.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayTest.h"

namespace {

constexpr const char* Area = "graphs";

class StepSequencerInputDisplay : public EnvelopeToolsDisplayTest {
protected:
    void ReleaseWindows() override
    {
        EnvelopeToolsDisplayTest::ReleaseWindows();
        analyser.reset();
    }
    void TearDown() override
    {
        RightClickDefault = false;
        EnvelopeToolsDisplayTest::TearDown();
    }
    // The sequencer at scale 1 on a server of its own (whose root names the work area, when one
    // is given), built and not shown.
    void OpenSequencer(bool withGenerator, int32_t quantisation = 1, const std::vector<long>& area = {})
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96, area));
        MakeBuiltInStyle();
        MakeSequencer(withGenerator, quantisation);
    }
    double* Steps() { return generator != nullptr ? generator->Edited.Item : values; }

    // Shows the window modally and runs the act inside its loop once it is on the screen; the
    // window's result. An act that fails, or leaves the window open, ends it (with 7 for the
    // second), so that no fault keeps the test in the loop.
    int32_t RunModal(YControl& window, std::function<void()> act)
    {
        auto handle = std::make_shared<uint64_t>(0);
        auto ticks = std::make_shared<int32_t>(0);
        *handle = x11->StartEventTimer(1, [this, handle, ticks, act, &window] {
            Display* display = x11->GetDisplay().GetXDisplay();
            const bool shown = IsMapped(display, static_cast<Window>(x11->GetNativeHandle(&window)));
            if (!shown && ++*ticks < 5000)
                return;
            x11->StopEventTimer(*handle);
            if (!shown) {
                ADD_FAILURE() << "the window did not open";
                window.EndModal(ModalCancel);
                return;
            }
            Pump();
            act();
            if (::testing::Test::HasFailure() && !window.IsModalEndRequested())
                window.EndModal(ModalCancel);
            if (!window.IsModalEndRequested()) {
                ADD_FAILURE() << "the act left the window open";
                window.EndModal(7);
            }
        });
        return window.ShowModal();
    }

    // The point of the sequencer's editor, in its window's pixels, at the middle of the step and
    // at the height of the value (minValue..maxValue from the plot's bottom to its top).
    static YPoint StepPoint(YStepSequence& window, int32_t step, double value)
    {
        StepShapeGraph& graph = window.graph;
        const YPoint origin = window.graphEditor->GetWindowOrigin();
        const double unit = (value - graph.minValue) / (graph.maxValue - graph.minValue);
        return YPoint{origin.x + int32_t(std::lrint(graph.mapX.ToPixel((step + 0.5) / graph.StepCount()))),
                      origin.y + int32_t(std::lrint(graph.mapY.ToPixel(unit)))};
    }
    // The value a click in the row (the window's pixels) stands for: the plot's top is maxValue,
    // its bottom minValue.
    static double ValueAtRow(YStepSequence& window, int32_t row)
    {
        const YRect& plot = window.graphEditor->plotRect;
        const double top = window.graphEditor->GetWindowOrigin().y + plot.y0;
        const double unit = 1 - (row - top) / (plot.y1 - plot.y0);
        return window.graph.minValue + unit * (window.graph.maxValue - window.graph.minValue);
    }
    void MoveTo(YControl& window, const YPoint& at)
    {
        Xdotool({"mousemove", "--window", WindowId(window), std::to_string(at.x), std::to_string(at.y)});
    }
    void ClickAt(YControl& window, const YPoint& at, const char* button = "1")
    {
        Xdotool(
            {"mousemove", "--window", WindowId(window), std::to_string(at.x), std::to_string(at.y), "click", button});
    }
    void Key(YControl& window, const char* name) { Xdotool({"key", "--window", WindowId(window), name}); }
    // Tab until the control has the focus (at most 80 presses); whether it got it.
    bool TabTo(YControl& window, YControl& control)
    {
        for (int32_t tabs = 0; window.GetFocusedControl() != &control && tabs < 80; ++tabs)
            Key(window, "Tab");
        return window.GetFocusedControl() == &control;
    }
    // The pointer parked away from the window and everything painted, then the window's pixels.
    YBitmap Settled(YControl& window)
    {
        XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
        XSync(x, False);
        Pump();
        window.InvalidateTree();
        window.UpdateWindow();
        XSync(x11->GetDisplay().GetXDisplay(), False);
        return Capture(window);
    }
    void ExpectThePicture(const YBitmap& shown, const std::string& name)
    {
        testsupport::ContactSheet::For(Area).Add(name, shown);
        testsupport::CompareWithGolden(shown, Area, name);
    }
    // The step menu the right button opened, once it is on the screen; null when none opened.
    PopupList* OpenStepMenu(YControl& window)
    {
        auto* popup = dynamic_cast<PopupList*>(window.GetGuiModule()->popupWindow);
        if (popup == nullptr)
            return nullptr;
        Display* display = x11->GetDisplay().GetXDisplay();
        const auto handle = static_cast<Window>(x11->GetNativeHandle(popup));
        if (!testsupport::WaitUntil([&] { return IsMapped(display, handle); }, [&](int32_t ms) { Take(ms); }))
            return nullptr;
        Pump();
        return popup;
    }

    YEnvelope envelope;
    EnvelopeGraph target;
    std::unique_ptr<YSampleLevelAnalyzer> analyser;
};

// Without a generator: a left drag rising across all eight steps sets each to the height at which
// the pointer crossed it; the step menu's "Default value" and a Ctrl right click reset a step; a
// Ctrl drag of 10 pixels moves the step where it began by 0.01 of the range and keeps the
// pointer in place. Cancel then puts all eight back.
TEST_F(StepSequencerInputDisplay, DragsAndRightClicksEditTheStepsAndCancelPutsThemBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenSequencer(false));
    YStepSequence& window = *sequence;
    std::vector<double> dragged;
    std::vector<int32_t> rows;
    double afterMenu = 1, afterCtrlClick = 1, fine = 0, beforeFine = 0;
    YPoint pointerBefore, pointerAfter;
    const int32_t result = RunModal(window, [&] {
        // Across from the first step low to the last one high, a move inside each column.
        const YPoint from = StepPoint(window, 0, -0.8), to = StepPoint(window, 7, 0.8);
        MoveTo(window, from);
        Xdotool({"mousedown", "1"});
        for (int32_t i = 0; i < 8; ++i) {
            const YPoint at = StepPoint(window, i, 0);
            const int32_t row = from.y + (to.y - from.y) * i / 7;
            rows.push_back(row);
            MoveTo(window, YPoint{at.x, row});
        }
        Xdotool({"mouseup", "1"});
        dragged.assign(values, values + 8);
        ExpectThePicture(Settled(window), "step-sequencer-dragged-1");

        // The menu of step 2 at the pointer, its "Default value" chosen.
        ClickAt(window, StepPoint(window, 2, 0.5), "3");
        PopupList* menu = OpenStepMenu(window);
        ASSERT_NE(menu, nullptr) << "a right click opened no step menu";
        ASSERT_GE(menu->GetItems()->GetCount(), 1);
        EXPECT_EQ(menu->GetItems()->At(0)->id, 1) << "\"Default value\" first";
        const YRect row = menu->GetItemRect(0);
        const YPoint origin = menu->GetWindowOrigin();
        ClickAt(*menu, YPoint{origin.x + (row.x0 + row.x1) / 2, origin.y + (row.y0 + row.y1) / 2});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return values[2] == 0; }, [&](int32_t ms) { Take(ms); }));
        afterMenu = values[2];

        // Ctrl with the right button resets step 5 at once, without a menu.
        Xdotool({"mousemove", "--window", WindowId(window), std::to_string(StepPoint(window, 5, 0.5).x),
                 std::to_string(StepPoint(window, 5, 0.5).y), "keydown", "ctrl", "click", "3", "keyup", "ctrl"});
        afterCtrlClick = values[5];

        // The fine drag on step 6, upwards in two moves of 5 pixels; the pointer stays put.
        beforeFine = values[6];
        MoveTo(window, StepPoint(window, 6, 0));
        pointerBefore = PointerOnScreen();
        Xdotool({"keydown", "ctrl", "mousedown", "1"});
        Xdotool({"mousemove_relative", "--", "0", "-5"});
        Xdotool({"mousemove_relative", "--", "0", "-5"});
        Xdotool({"mouseup", "1", "keyup", "ctrl"});
        pointerAfter = PointerOnScreen();
        fine = values[6];

        Click(window, *window.cancelButton);
    });
    EXPECT_EQ(result, 2);
    ASSERT_EQ(dragged.size(), 8u);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(dragged[i], ValueAtRow(window, rows[i]), 0.03) << i;
        if (i > 0) {
            EXPECT_GT(dragged[i], dragged[i - 1]) << i;
        }
    }
    EXPECT_EQ(afterMenu, 0);
    EXPECT_EQ(afterCtrlClick, 0);
    EXPECT_NEAR(fine - beforeFine, 0.02, 1e-6);
    EXPECT_EQ(pointerAfter.x, pointerBefore.x);
    EXPECT_EQ(pointerAfter.y, pointerBefore.y);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], RisingSteps[i]) << "Cancel restores step " << i;
    EXPECT_EQ(count, 8);
}

// The "RightClickDefault" setting swaps what the right button does with Ctrl alone, and Ctrl+Shift
// does not count as Ctrl alone: each click either resets the step at once or opens its menu.
TEST_F(StepSequencerInputDisplay, TheRightClickSettingSwapsTheResetAndTheMenu)
{
    struct Case {
        bool setting;
        const char* keys;
        bool resets;
    } cases[] = {{false, "", false}, {false, "ctrl", true}, {false, "ctrl+shift", false},
                 {true, "", true},   {true, "ctrl", false}, {true, "ctrl+shift", true}};
    ASSERT_NO_FATAL_FAILURE(OpenSequencer(false));
    YStepSequence& window = *sequence;
    const int32_t result = RunModal(window, [&] {
        Display* display = x11->GetDisplay().GetXDisplay();
        const auto menuShown = [&] {
            auto* popup = dynamic_cast<PopupList*>(window.GetGuiModule()->popupWindow);
            return popup != nullptr && IsMapped(display, static_cast<Window>(x11->GetNativeHandle(popup)));
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.setting ? "on, " : "off, ") + (*c.keys != 0 ? c.keys : "alone"));
            RightClickDefault = c.setting;
            values[4] = 0.5;
            const YPoint at = StepPoint(window, 4, 0.5);
            std::vector<std::string> click{"mousemove", "--window", WindowId(window), std::to_string(at.x),
                                           std::to_string(at.y)};
            if (*c.keys != 0)
                click.insert(click.end(), {"keydown", c.keys, "click", "3", "keyup", c.keys});
            else
                click.insert(click.end(), {"click", "3"});
            Xdotool(click);
            if (c.resets) {
                EXPECT_EQ(values[4], 0);
                EXPECT_FALSE(menuShown());
                continue;
            }
            PopupList* menu = OpenStepMenu(window);
            EXPECT_NE(menu, nullptr) << "no menu opened";
            EXPECT_EQ(values[4], 0.5);
            if (menu == nullptr)
                continue;
            Key(*menu, "Escape");
            EXPECT_TRUE(testsupport::WaitUntil([&] { return !menuShown(); }, [&](int32_t ms) { Take(ms); }));
        }
        Key(window, "Escape");
    });
    EXPECT_EQ(result, 2);
}

// Through the envelope menu: a drag changes the steps, and then Cancel or Escape leaves the
// envelope's three points as they were and the menu's steps as the window found them, so that
// the next opening starts from those.
TEST_F(StepSequencerInputDisplay, ThroughTheMenuCancelAndEscapeLeaveTheEnvelopeAndTheSteps)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    ASSERT_NE(menu->stepSequencerButton, nullptr);
    for (const char* ending : {"Cancel", "Escape"}) {
        SCOPED_TRACE(ending);
        std::vector<double> opened, dragged;
        WhenOpen([&](YControl& shown) {
            auto& window = dynamic_cast<YStepSequence&>(shown);
            opened.assign(window.graph.values, window.graph.values + 8);
            MoveTo(window, StepPoint(window, 0, 0.9));
            Xdotool({"mousedown", "1"});
            MoveTo(window, StepPoint(window, 3, 0.1));
            Xdotool({"mouseup", "1"});
            dragged.assign(window.graph.values, window.graph.values + 8);
            if (std::string(ending) == "Cancel")
                ClickOk(window, 2);
            else
                Key(window, "Escape");
        });
        Click(*menu, *menu->stepSequencerButton);
        ASSERT_EQ(opened.size(), 8u);
        EXPECT_NE(dragged, opened) << "the drag changed the steps";
        YEnvelope& points = Points();
        ASSERT_EQ(points.GetPointCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(points.GetPoint(i).x, 0.5 * i) << i;
            EXPECT_EQ(points.GetPoint(i).y, 0.5) << i;
        }
        EXPECT_EQ(std::vector<double>(editor->graph.steps, editor->graph.steps + 8), opened);
    }
}

// With a generator at quantisation 5: a drag snaps every step to one of the five levels; with a
// type button pressed the steps dragged over take its shape, the others keep theirs, and after
// the button is pressed again a click changes the value alone. Cancel restores values and types.
TEST_F(StepSequencerInputDisplay, ATypeButtonPaintsShapesAndDragsSnapToTheLevels)
{
    ASSERT_NO_FATAL_FAILURE(OpenSequencer(true, 5));
    YStepSequence& window = *sequence;
    ASSERT_NE(window.typeButtons[5], nullptr);
    std::vector<double> snapped;
    std::vector<int32_t> painted;
    int32_t selectedAfterSecondPress = 0, typeAfterPlainClick = -1;
    double valueAfterPlainClick = 0;
    const int32_t result = RunModal(window, [&] {
        Click(window, *window.typeButtons[5]);
        EXPECT_EQ(window.graph.currentType, 5);
        // Over steps 2 to 5, from high down to low.
        MoveTo(window, StepPoint(window, 2, 0.9));
        Xdotool({"mousedown", "1"});
        for (int32_t i = 3; i <= 5; ++i)
            MoveTo(window, StepPoint(window, i, 0.9 - 0.6 * (i - 2)));
        Xdotool({"mouseup", "1"});
        snapped.assign(Steps(), Steps() + 8);
        painted.assign(generator->Types, generator->Types + 8);
        ExpectThePicture(Settled(window), "step-sequencer-painted-1");

        Click(window, *window.typeButtons[5]);
        selectedAfterSecondPress = window.graph.currentType;
        ClickAt(window, StepPoint(window, 7, 0.55));
        typeAfterPlainClick = generator->Types[7];
        valueAfterPlainClick = Steps()[7];
        Click(window, *window.cancelButton);
    });
    EXPECT_EQ(result, 2);
    ASSERT_EQ(snapped.size(), 8u);
    const double dragTo[4] = {1, 0.5, -0.5, -1};  // 0.9, 0.3, -0.3, -0.9 snapped to the levels
    for (int32_t i = 0; i < 8; ++i) {
        const bool over = i >= 2 && i <= 5;
        EXPECT_EQ(snapped[i], over ? dragTo[i - 2] : RisingSteps[i]) << i;
        EXPECT_EQ(painted[i], over ? 5 : 0) << i;
    }
    EXPECT_EQ(selectedAfterSecondPress, -1) << "the second press cleared the selection";
    EXPECT_EQ(typeAfterPlainClick, 0);
    EXPECT_EQ(valueAfterPlainClick, 0.5);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(generator->Edited.Item[i], RisingSteps[i]) << i;
        EXPECT_EQ(generator->Types[i], 0) << i;
    }
}

// By the keyboard alone: Tab reaches the count knob, Up raises the number of steps at once and
// Ctrl+Down lowers it by one, and the window ends with Enter (Ok, keeping them) or Escape
// (putting back the count and the values, as Cancel does).
TEST_F(StepSequencerInputDisplay, TheStepSequencerByKeysAlone)
{
    struct Case {
        const char* name;
        const char* ending;
        int32_t result;
    };
    const Case cases[] = {{"Enter keeps", "Return", 1}, {"Escape restores", "Escape", 2}};
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YStepSequence& window = MakeSequencer(false);
        int32_t raised = 0, lowered = 0;
        const int32_t result = RunModal(window, [&] {
            ASSERT_TRUE(TabTo(window, *window.countKnob)) << "Tab reaches the count knob";
            Key(window, "Up");
            raised = count;
            Key(window, "ctrl+Down");
            lowered = count;
            // A step the count grew over and back keeps its value: changed now, so that Escape
            // has something to put back.
            values[0] = 0.125;
            Key(window, c.ending);
        });
        EXPECT_GT(raised, 8);
        EXPECT_EQ(lowered, raised - 1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(count, c.result == 1 ? lowered : 8);
        EXPECT_EQ(values[0], c.result == 1 ? 0.125 : RisingSteps[0]);
        sequence.reset();
    }
}

// With a generator the keys reach the type buttons, the quantisation knob, "Random values" and
// Ok: Enter on a type button selects it, Ctrl+Up on the quantisation knob sets 2 levels, Enter on
// "Random values" then leaves only -1 and 1 in the steps, and Enter on Ok keeps them.
TEST_F(StepSequencerInputDisplay, TheGeneratorsControlsByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenSequencer(true));
    YStepSequence& window = *sequence;
    auto* random = dynamic_cast<YButton*>(window.FindById(YString("RandomValues")));
    YButton* ok = ModalButton(window, 1);
    ASSERT_NE(random, nullptr);
    ASSERT_NE(ok, nullptr);
    int32_t selected = -1, levels = 0;
    std::vector<double> drawn;
    const int32_t result = RunModal(window, [&] {
        ASSERT_TRUE(TabTo(window, *window.typeButtons[3]));
        Key(window, "Return");
        selected = window.graph.currentType;
        ASSERT_TRUE(TabTo(window, *window.quantKnob));
        Key(window, "ctrl+Up");
        levels = window.graph.levels;
        ASSERT_TRUE(TabTo(window, *random));
        Key(window, "Return");
        drawn.assign(Steps(), Steps() + 8);
        ASSERT_TRUE(TabTo(window, *ok));
        Key(window, "Return");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(generator->StepQuantization, 2);
    ASSERT_EQ(drawn.size(), 8u);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(drawn[i] == -1 || drawn[i] == 1) << i << ": " << drawn[i];
}

// The analyser by the keyboard alone, with a second of audio loaded: Tab goes from "Load file" to
// the Detail knob; an arrow there analyses again in longer windows (fewer points); Enter on "Load
// file" opens the file window and Escape closes it again; Escape then closes the analyser.
TEST_F(StepSequencerInputDisplay, TheAnalyserByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    target.SetEnvelope(&envelope, false);
    analyser = std::make_unique<YSampleLevelAnalyzer>(Root(), target);
    analyser->SetFlag(ControlFlag::autosavestate, false);
    analyser->SetWindowStyle(style.get());
    YSampleBuffer& sample = analyser->sample;
    sample.Configure(1, 8000, 8000, false);
    for (int32_t k = 0; k < sample.frames; ++k)
        sample.GetChannel(0)[k] = float(std::sin(0.01 * k) * k / 8000.0);
    analyser->UpdateAfterLoad();
    analyser->Analyse();
    ASSERT_EQ(envelope.GetPointCount(), 100) << "1 s in windows of 10 ms";
    YControl* load = analyser->FindById(YString("File"));
    ASSERT_NE(load, nullptr);
    int32_t afterArrow = 0;
    bool fileWindowOpened = false, fileWindowClosed = false;
    YControl* detailKnob = nullptr;
    const int32_t result = RunModal(*analyser, [&] {
        ASSERT_TRUE(TabTo(*analyser, *load)) << "Tab reaches \"Load file\"";
        Key(*analyser, "Tab");
        detailKnob = dynamic_cast<YKnob*>(analyser->GetFocusedControl());
        ASSERT_NE(detailKnob, nullptr) << "the Detail knob follows \"Load file\"";
        Key(*analyser, "Up");
        afterArrow = envelope.GetPointCount();
        ASSERT_TRUE(TabTo(*analyser, *load));
        // The file window is modal: it is answered from inside its own loop.
        auto handle = std::make_shared<uint64_t>(0);
        *handle = x11->StartEventTimer(1, [&, handle] {
            YControl* files = FindNewestOpenDialog();
            if (files == nullptr || files == analyser.get())
                return;
            Display* display = x11->GetDisplay().GetXDisplay();
            if (!IsMapped(display, static_cast<Window>(x11->GetNativeHandle(files))))
                return;
            x11->StopEventTimer(*handle);
            fileWindowOpened = true;
            Pump();
            Key(*files, "Escape");
        });
        Key(*analyser, "Return");
        fileWindowClosed = FindNewestOpenDialog() == analyser.get();
        Key(*analyser, "Escape");
    });
    EXPECT_EQ(result, 2);
    EXPECT_GT(afterArrow, 0);
    EXPECT_LT(afterArrow, 100) << "a longer Detail gives fewer points";
    EXPECT_TRUE(fileWindowOpened);
    EXPECT_TRUE(fileWindowClosed);
    EXPECT_EQ(envelope.GetPointCount(), afterArrow) << "the cancelled file window leaves the envelope";
}

// A work area smaller than the screen, the sequencer in its bottom right corner: the step menu
// opened by a right click at the last step's bottom, which would run out of the area there, is
// shifted back to the area's right edge and stays inside it.
TEST_F(StepSequencerInputDisplay, TheStepMenuStaysInsideASmallWorkArea)
{
    const YRect area{40, 30, 839, 629};  // 800 x 600 on the 1280 x 800 screen
    ASSERT_NO_FATAL_FAILURE(OpenSequencer(false, 1, {40, 30, 800, 600}));
    YStepSequence& window = *sequence;
    YRect menuRect{};
    YPoint pointer;
    std::vector<YControl*> together;
    YBitmap picture;
    const int32_t result = RunModal(window, [&] {
        window.MoveNativeWindowTo(YPoint{area.x1 - window.GetSize().x + 1, area.y1 - window.GetSize().y + 1});
        Pump();
        ClickAt(window, StepPoint(window, 7, -0.95), "3");
        pointer = PointerOnScreen();
        PopupList* menu = OpenStepMenu(window);
        ASSERT_NE(menu, nullptr);
        menuRect = System()->GetWindowRect(menu);
        picture = Together({&window, menu});
        Key(*menu, "Escape");
        Key(window, "Escape");
    });
    EXPECT_EQ(result, 2);
    EXPECT_GT(pointer.x + (menuRect.x1 - menuRect.x0), area.x1) << "opened at the pointer it would run out";
    EXPECT_GE(menuRect.x0, area.x0);
    EXPECT_GE(menuRect.y0, area.y0);
    EXPECT_EQ(menuRect.x1, area.x1) << "the menu is shifted back to the area's edge";
    EXPECT_LE(menuRect.y1, area.y1);
    ExpectThePicture(picture, "step-menu-work-area-1");
}

// On a screen of 800 x 600, narrower than the sequencer with a generator wants at scale 1, the
// window opens inside the screen.
TEST_F(StepSequencerInputDisplay, TheSequencerWithAGeneratorOpensInsideASmallScreen)
{
    screen.width = 800;
    screen.height = 600;
    ASSERT_NO_FATAL_FAILURE(OpenSequencer(true));
    YStepSequence& window = *sequence;
    YRect shown{};
    const int32_t result = RunModal(window, [&] {
        shown = System()->GetWindowRect(&window);
        Key(window, "Escape");
    });
    EXPECT_EQ(result, 2);
    EXPECT_GE(shown.x0, 0);
    EXPECT_GE(shown.y0, 0);
    EXPECT_LE(shown.x1, 799);
    EXPECT_LE(shown.y1, 599);
}

}  // namespace
