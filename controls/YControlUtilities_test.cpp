/*
 * Checks the everyday YControl operations in two ways. The ControlUtilities tests build bare
 * controls without a shown window and look at captions, attachments, colours, enclosing panels and
 * the on-change event. The fixtures based on WindowTest open real windows, because closing a
 * popup, dropping a paint layer and moving the focus depend on a native window and on pumped
 * messages. The colorize switches are process-wide, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/YPopupWindow.h"
#include "controls/layouts/YLineLayouts.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"

namespace {

// Handler for the on-change event that counts its calls, keeps the last sender and can be told to
// fail.
struct Counter : YEventReceiver {
    void OnChange(ControlEventArgs& args)
    {
        // Counted before the possible throw, so a failing call still shows up in the total.
        ++calls;
        sender = args.sender;
        if (fail)
            ThrowException(YString("handler failed"));
    }
    int calls = 0;
    void* sender = nullptr;
    bool fail = false;
};

}  // namespace

// SetCaption releases the painter before it compares, so even a call that changes nothing else
// drops it. The text comparison ignores case: "ok" over "Ok" with the same type leaves "Ok", while
// the same text with the type Normal is stored.
TEST(ControlUtilities, SetCaptionIgnoresACaseChangeButDropsTheCaptionPainter)
{
    YControl control(nullptr, "control");
    control.SetCaption(YString("Ok"), CaptionKind::Small);
    control.SetCaptionPainter(MakeTextPainter("icon", TextLayout::VCenter));
    control.SetCaption(YString("ok"), CaptionKind::Small);
    EXPECT_EQ(control.GetCaptionText(), YString("Ok"));
    EXPECT_FALSE(control.HasCaptionPainter());
    control.SetCaption(YString("ok"), CaptionKind::Normal);
    EXPECT_EQ(control.GetCaptionText(), YString("ok"));
    EXPECT_EQ(control.GetCaptionType(), CaptionKind::Normal);
    control.SetCaptionType(CaptionKind::Large);
    EXPECT_EQ(control.GetCaptionType(), CaptionKind::Large);
}

TEST(ControlUtilities, CaptionPaintersAreSharedAndMarked)
{
    YControl control(nullptr, "control");
    control.SetCaption(YString("Title"), CaptionKind::None);
    // With no painter set, one is built from the caption on request and is not kept by the
    // control.
    YTextPainterPtr made = control.GetCaptionPainter();
    EXPECT_EQ(made.GetText(), YString("Title"));
    EXPECT_EQ(made->layoutFlags, TextLayout::SingleLineVCenter);

    YTextPainterPtr marked = MakeTextPainter("Marked", TextLayout::SingleLineVCenter);
    YTextPainterPtr handle = control.SetCaptionPainter(marked);
    EXPECT_EQ(marked.GetReferenceCount(), 3);  // the caller's, the control's and the answer
    EXPECT_EQ(control.GetCaptionPainter().GetText(), YString("Marked"));

    // A painter without the mark is marked on a copy: the caller's painter stays as it was.
    YTextPainterPtr plain = MakeTextPainter("Plain", TextLayout::VCenter);
    control.SetCaptionPainter(plain);
    EXPECT_EQ(plain->layoutFlags, TextLayout::VCenter);
    EXPECT_EQ(control.GetCaptionPainter()->layoutFlags, TextLayout::SingleLineVCenter);
    // Taking the plain painter made the control let go of this one, so the count fell from 3 to 2:
    // the local handle and the earlier answer.
    EXPECT_EQ(marked.GetReferenceCount(), 2);
}

// AddAttachment fills in the control's colour only where the top byte of the attachment's colour
// is zero. 0x80112233 has 0x80 there and is left alone.
TEST(ControlUtilities, AttachmentsBelongToTheControlAndTakeItsColour)
{
    YControl control(nullptr, "control");
    control.SetColorize(0xFF336699u);
    auto* plain = new YControlAttachment("plain", {}, ItemSwitch::Plain, BoolBinding());
    auto* coloured = new YControlAttachment("coloured", {}, ItemSwitch::Plain, BoolBinding());
    coloured->colour = 0x80112233u;
    control.AddAttachment(plain);
    control.AddAttachment(coloured);
    EXPECT_EQ(control.GetControlAttachments().GetCount(), 2);
    EXPECT_EQ(plain->owner, &control);
    EXPECT_EQ(plain->colour, 0xFF336699u);
    EXPECT_EQ(coloured->colour, 0x80112233u);
}

// The search starts at the parent and passes over kinds that are not panels, such as a caption
// button. When it runs out of ancestors it answers Window.
TEST(ControlUtilities, EnclosingPanelTypeLooksAboveTheControl)
{
    YControl window(nullptr, "window");
    auto* direct = new YControl(&window, "direct");
    direct->SetControlType(ControlKind::Display);                      // its own type does not count
    EXPECT_EQ(direct->GetEnclosingPanelType(), ControlKind::Control);  // the window is a "control" by default
    window.SetControlType(ControlKind::Window);
    EXPECT_EQ(direct->GetEnclosingPanelType(), ControlKind::Window);
    auto* button = new YControl(direct, "button");
    button->SetControlType(ControlKind::CaptionButton);
    auto* inner = new YControl(button, "inner");
    EXPECT_EQ(inner->GetEnclosingPanelType(), ControlKind::Display);
    window.SetControlType(ControlKind::CaptionButton);
    EXPECT_EQ(direct->GetEnclosingPanelType(), ControlKind::Window);  // none found
}

// Kinds up to Editor follow ColorizePanels and later ones follow Colorize. When the switch that
// counts is off, the top byte is cleared: 0xFF336699 becomes 0x00336699.
TEST(ControlUtilities, ColorizeFollowsTheSettingForTheControlsKind)
{
    YControl control(nullptr, "control");
    control.SetColorize(0xFF336699u);
    struct Case {
        ControlKind type;
        bool colorize;
        bool panels;
        YColor answer;
    };
    // Each row sets the two switches to opposite values, so reading the wrong one gives a
    // different answer.
    const Case cases[] = {
        {ControlKind::Panel, true, false, 0x00336699u},  {ControlKind::Panel, false, true, 0xFF336699u},
        {ControlKind::Editor, true, false, 0x00336699u}, {ControlKind::Static, false, true, 0x00336699u},
        {ControlKind::Static, true, false, 0xFF336699u},
    };
    for (const Case& c : cases) {
        control.SetControlType(c.type);
        Colorize = c.colorize;
        ColorizePanels = c.panels;
        EXPECT_EQ(control.GetColorize(), c.answer) << KindNumber(c.type);
    }
    // The switches are global and later tests expect them on. The checks above are EXPECT, which
    // goes on after a failure, so this reset is still reached.
    Colorize = true;
    ColorizePanels = true;
}

// Without a style the font is null and the colour is 0; neither call fails.
TEST(ControlUtilities, FontAndColourComeFromTheScaledStyle)
{
    TestStyle style;  // outlives the control
    YControl control(nullptr, "control");
    EXPECT_EQ(control.GetFont(), nullptr);
    EXPECT_EQ(control.GetColor(StyleColor::Green), 0u);
    control.GetControlWindow()->SetStyle(&style);
    EXPECT_EQ(control.GetColor(StyleColor::Green), 0xFF000000u);
}

TEST(ControlUtilities, ExecuteOnChangeRunsAtOnceAndSwallowsFailures)
{
    YControl control(nullptr, "control");
    EXPECT_EQ(control.ExecuteOnChange(), 0);  // no handler
    Counter counter;
    control.OnChangeEvent.Connect(&counter, &Counter::OnChange);
    EXPECT_EQ(control.ExecuteOnChange(), 1);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.sender, &control);
    counter.fail = true;
    EXPECT_EQ(control.ExecuteOnChange(), 0);
    // The failing handler did run: the 0 above comes from its caught exception, not from a skipped
    // call.
    EXPECT_EQ(counter.calls, 2);
}

TEST(ControlUtilities, ControlListSwitchesEveryControl)
{
    YControl window(nullptr, "window");
    auto* a = new YControl(&window, "a");
    auto* b = new YControl(&window, "b");
    YControlList list;
    list.Add(a);
    list.Add(b);
    list.SetEnabled(false);
    EXPECT_FALSE(a->TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(b->TestFlag(ControlFlag::Enabled));
    list.SetEnabled(true);
    EXPECT_TRUE(b->TestFlag(ControlFlag::Enabled));
}

namespace {

class PopupItemTest : public WindowTest {};

// Keeps the values the popup reports, in order, across both rounds of the test.
struct ValueRecorder : YEventReceiver {
    void OnValue(PopupValueArgs& args) { values.push_back(args.value); }
    std::vector<int32_t> values;
};

}  // namespace

// The first round stores 7 on the item, so the popup ends with 7 and reports 7. The second stores
// nothing: the popup ends with 2 but reports the value 0.
TEST_F(PopupItemTest, AnItemClosesItsPopupWithTheValueItKeeps)
{
    auto owner = NewWindow("owner", {400, 300});
    ValueRecorder recorder;
    for (bool keepsValue : {true, false}) {
        YPopupWindow popup(owner.get(), "menu");
        popup.SetSize(YPoint{120, 80});
        popup.valueEvent.Connect(&recorder, &ValueRecorder::OnValue);
        auto* item = new YControl(&popup, "item");
        if (keepsValue)
            item->GetTaggedData().Insert(0, HashSetValue{1, reinterpret_cast<void*>(intptr_t(7)), 0});
        item->LeftClickEvent.Connect(static_cast<YPopupWindow*>(&popup), &YPopupWindow::CloseWithItemValue);
        // Modeless, so the call returns and the click can be run from here; a modal show would
        // stay in its loop.
        popup.ShowModeless();
        ControlEventArgs click;
        click.sender = item;
        item->LeftClickEvent.ExecuteImmediately(click);
        EXPECT_EQ(popup.GetModalResult(), keepsValue ? 7 : 2);  // without a value it ends as dismissed
        EXPECT_FALSE(popup.TestFlag(ControlFlag::Visible));
        // Closing posts ClosedEvent instead of running it, so the messages are pumped while the
        // popup still exists.
        Pump();
    }
    EXPECT_EQ(recorder.values, (std::vector<int32_t>{7, 0}));
}

namespace {

// Opens a window with three controls in a row that accept input, and hands them to the tests in
// creation order, which is also the order the focus test relies on.
class VisibilityTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("main", {300, 200});
        auto* row = new YStackLayout(window.get(), 0);
        for (const char* id : {"first", "second", "third"}) {
            auto* control = new YControl(window.get(), YString::FromLatin1(id));
            control->SetMinClientSize(YPoint{40, 20});
            control->SetFlag(ControlFlag::AcceptsInput, true);
            row->AddControl(control);
            controls.push_back(control);
        }
        window->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, while the window support it was
        // created with is still in place.
        window.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<YControl> window;
    std::vector<YControl*> controls;
};

}  // namespace

// SetVisible answers true only for a real change. A companion follows in both directions, and
// clearing Showable blocks showing but not hiding.
TEST_F(VisibilityTest, SetVisibleAnswersWhetherTheStateChanged)
{
    YControl* second = controls[1];
    EXPECT_FALSE(second->SetVisible(true));  // already visible
    YControl* companion = controls[2];
    second->SetCompanion(companion);
    EXPECT_TRUE(second->SetVisible(false));
    EXPECT_FALSE(second->TestFlag(ControlFlag::Visible));
    EXPECT_FALSE(companion->TestFlag(ControlFlag::Visible));
    EXPECT_FALSE(second->SetVisible(false));
    second->SetFlag(ControlFlag::Showable, false);
    EXPECT_FALSE(second->SetVisible(true));
    second->SetFlag(ControlFlag::Showable, true);
    EXPECT_TRUE(second->SetVisible(true));
    EXPECT_TRUE(companion->TestFlag(ControlFlag::Visible));
}

TEST_F(VisibilityTest, HidingASeenControlDropsItsPaintLayer)
{
    // A control keeps a layer once a child painted alone reads its pixels from it.
    YControl* first = controls[0];
    EXPECT_EQ(first->GetTaggedData().Find(LayerBitmapTag), nullptr);  // shown, painted without one
    auto* inner = new YControl(first, YString("inner"));
    inner->SetMinClientSize(YPoint{10, 10});
    (new YStackLayout(first, 0))->AddControl(inner);
    // The new child and layout need a full layout and paint first, so that the next step can paint
    // the child alone.
    window->InvalidateLayout();
    window->RefreshAndUpdateWindow();
    Pump();
    EXPECT_EQ(first->GetTaggedData().Find(LayerBitmapTag), nullptr);  // its child read the window's drawer
    inner->Invalidate();
    window->UpdateWindow();
    Pump();
    // An ASSERT, because the last check would pass without proving anything if no layer had ever
    // been made.
    ASSERT_NE(first->GetTaggedData().Find(LayerBitmapTag), nullptr);
    first->SetVisible(false);
    EXPECT_EQ(first->GetTaggedData().Find(LayerBitmapTag), nullptr);
}

// Hiding the focused control walks the tab ring from it to the next control that can take the
// focus: from the second to the third.
TEST_F(VisibilityTest, HidingTheFocusedControlMovesTheFocusOn)
{
    controls[1]->SetFocus();
    ASSERT_EQ(window->GetFocusedControl(), controls[1]);
    controls[1]->SetVisible(false);
    EXPECT_EQ(window->GetFocusedControl(), controls[2]);
    // With nothing else to take it, the focus stays on the hidden control.
    controls[0]->SetFlag(ControlFlag::tabstop, false);
    // The second control is already hidden; with the tab stops off as well, the walk from the
    // third finds no taker and ends by focusing the third itself.
    controls[1]->SetFlag(ControlFlag::tabstop, false);
    controls[2]->SetVisible(false);
    EXPECT_EQ(window->GetFocusedControl(), controls[2]);
}
