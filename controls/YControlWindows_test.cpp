/*
 * Checks top-level windows, popups and dialogs against a display whose monitors, pointer and
 * foreground window the tests can set or read. Most tests create windows through the fixture's
 * NewWindow, drive one operation, then compare two records that must agree: the control's own
 * position, size and flags, and the native window's rectangle, visibility or foreground state.
 * Work meant to happen inside a blocking modal loop is queued with RunSoon before ShowModal is
 * entered, and queued events are delivered by Pump before their receivers are examined. Window
 * rectangles are inclusive at both corners, so the expected numbers often end in 9.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/WindowGeometry.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControlAttachment.h"
#include "controls/YPopupWindow.h"

namespace {

// Records the senders of the events it hears, in order.
class EventRecorder : public YEventReceiver {
public:
    // The sender is kept as a bare pointer and used only for identity, so a test can compare the
    // order of closing with the addresses of its windows.
    void OnControlEvent(ControlEventArgs& args) { senders.push_back(args.sender); }
    void OnPopupValue(PopupValueArgs& args) { values.push_back(args.value); }
    std::vector<void*> senders;
    std::vector<int32_t> values;
};

// The native rectangle ends one past the last pixel: right is left + width. The work area shares
// the monitor's left, top and width and differs only in height, so (0, 0, 1920, 1080, 1040) leaves
// the bottom 40 rows outside it and its last usable row is 1039.
platform::NativeMonitor Monitor(int32_t left, int32_t top, int32_t width, int32_t height, int32_t workHeight,
                                bool primary)
{
    platform::NativeMonitor monitor;
    monitor.bounds = platform::NativeRect{left, top, left + width, top + height};
    monitor.workArea = platform::NativeRect{left, top, left + width, top + workHeight};
    monitor.primary = primary;
    return monitor;
}

}  // namespace

// One non-zero coordinate is enough to count as a position, as (10, 0) shows. The size is scaled
// but the position is not: at 1.5, 100 by 50 becomes 150 by 75 while (10, 10) stays. At 0.001 the
// product 0.1 by 0.05 is raised to 1 by 1.
TEST_F(WindowTest, InitWindowStoresPositionAndSizeOnlyWhenAPositionIsGiven)
{
    struct Case {
        YPoint position, size;
        double scale;
        YPoint expectedPosition, expectedSize;
    } cases[] = {
        {{0, 0}, {300, 300}, 1.0, {30, 40}, {200, 100}},  // (0, 0): the stored place stays
        {{10, 0}, {1, 50}, 1.0, {10, 0}, {200, 100}},     // a width below 2: the size stays
        {{10, 10}, {100, 50}, 1.5, {10, 10}, {150, 75}},  // logical units through the style
        {{10, 10}, {100, 50}, 0.001, {10, 10}, {1, 1}},   // each axis at least 1
    };
    for (const Case& c : cases) {
        style.scale = c.scale;
        YControl window(Root(), "w");
        window.SetWindowStyle(&style);
        // The position and size set here differ from those in the cases, so a value that
        // InitWindow leaves alone can be told from one it stored.
        window.SetPosition(YPoint{30, 40});
        window.SetSize(YPoint{200, 100});
        window.InitWindow(nullptr, "title", {.position = c.position, .size = c.size});
        EXPECT_EQ(window.GetPosition(), c.expectedPosition) << c.position.x;
        EXPECT_EQ(window.GetSize(), c.expectedSize) << c.position.x;
        EXPECT_TRUE(window.HasNativeWindow());
        EXPECT_TRUE(window.TestFlag(ControlFlag::MovableByMouse));
        EXPECT_FALSE(window.TestFlag(ControlFlag::tabstop));
        EXPECT_FALSE(window.TestFlag(ControlFlag::Visible));
        EXPECT_EQ(window.Kind(), ControlKind::Window);
        EXPECT_EQ(window.GetCaptionType(), CaptionKind::Large);
        EXPECT_TRUE(GetGuiObject()->IsTopLevelWindow(&window));
    }
}

// The request of 10 by 10 is below the smallest native window, so both axes are raised to 16.
// Since the corners are inclusive, a width is x1 - x0 + 1; without the + 1 the result would be 15.
TEST_F(WindowTest, ASmallWindowGetsANativeWindowOf16By16)
{
    auto window = NewWindow("small", {10, 10});
    YRect rect = NativeRect(*window);
    EXPECT_EQ(rect.x1 - rect.x0 + 1, 16);
    EXPECT_EQ(rect.y1 - rect.y0 + 1, 16);
}

TEST_F(WindowTest, OwnedWindowsAreAttachedToTheOwnersWindow)
{
    auto owner = NewWindow("owner", {400, 300});
    auto* child = new YControl(owner.get(), "child");
    // The owner given is a child control, not a window. The dialog must resolve it to the window
    // that contains it, and both directions of the link are checked: the dialog's owner and the
    // owner's list of attached windows.
    auto dialog = NewWindow("dialog", {200, 100}, child);
    EXPECT_EQ(dialog->GetOwner(), owner.get());
    ASSERT_EQ(owner->GetAttachedWindows().GetCount(), 1);
    EXPECT_EQ(owner->GetAttachedWindows()[0], dialog.get());
    // Clearing the owner must also take the dialog off the old owner's list; otherwise that list
    // would keep a pointer to a window that no longer belongs to it.
    dialog->SetOwnerWindow(nullptr);
    EXPECT_EQ(owner->GetAttachedWindows().GetCount(), 0);
    // A window that has no native window owns nothing.
    YControl plain(Root(), "plain");
    auto orphan = NewWindow("orphan", {100, 100}, &plain);
    EXPECT_EQ(orphan->GetOwner(), nullptr);
}

TEST_F(WindowTest, ShowModalEndsWith2OnDismissAndActivatesTheOwner)
{
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto dialog = NewWindow("dialog", {200, 100}, owner.get());
    // A leftover result on the owner is planted here, so that ModalNone at the end proves that
    // running the dialog cleared it.
    owner->SetModalResult(5);
    bool visibleInLoop = false;
    // ShowModal blocks until its loop ends, so the dismissal has to be queued beforehand. The
    // flags are sampled inside the loop because both are off again once ShowModal returns.
    RunSoon([&] {
        visibleInLoop = dialog->TestFlag(ControlFlag::Visible) && dialog->TestFlag(ControlFlag::IsDialog);
        dialog->Dismiss();
    });
    EXPECT_EQ(dialog->ShowModal(), ModalCancel);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_FALSE(dialog->TestFlag(ControlFlag::Visible));
    EXPECT_FALSE(dialog->TestFlag(ControlFlag::IsDialog));
    EXPECT_EQ(owner->GetModalResult(), ModalNone);
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*owner));
    EXPECT_FALSE(Display().FindWindow(Native(*dialog))->visible);
}

// Without a native window ShowModal must return at once. Nothing is queued here that could end a
// loop, so entering one would hang the test. The dialog flag must not be left set either.
TEST_F(WindowTest, ShowModalWithoutNativeWindowAnswersCancel)
{
    YControl control(Root(), "bare");
    EXPECT_EQ(control.ShowModal(), ModalCancel);
    EXPECT_FALSE(control.TestFlag(ControlFlag::IsDialog));
}

// Only the owner is dismissed; both dialogs must close through it with the cancel result. The
// expected senders fix the order: dialogs in the order they were attached, then the owner, so a
// dialog is told of its closing before its owner is.
TEST_F(WindowTest, DismissClosesTheAttachedDialogsFirstInOrder)
{
    EventRecorder recorder;
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto first = NewWindow("first", {100, 100}, owner.get());
    auto second = NewWindow("second", {100, 100}, owner.get());
    for (YControl* window : {owner.get(), first.get(), second.get()})
        window->ClosedEvent.Connect(&recorder, &EventRecorder::OnControlEvent);
    first->ShowModeless();
    second->ShowModeless();
    owner->Dismiss();
    Pump();
    EXPECT_EQ(first->GetModalResult(), ModalCancel);
    EXPECT_EQ(second->GetModalResult(), ModalCancel);
    EXPECT_FALSE(first->TestFlag(ControlFlag::Visible));
    EXPECT_FALSE(second->TestFlag(ControlFlag::Visible));
    EXPECT_FALSE(owner->TestFlag(ControlFlag::Visible));
    EXPECT_EQ(recorder.senders, (std::vector<void*>{first.get(), second.get(), owner.get()}));
}

// The tool window belongs to a dialog that is running modally, but was itself shown modeless. Its
// dismissal may set its own result and must leave the dialog's loop alone.
TEST_F(WindowTest, AModelessDialogDismissedEndsNoModalLoop)
{
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto dialog = NewWindow("dialog", {300, 200}, owner.get());
    auto tool = NewWindow("tool", {100, 100}, dialog.get());
    bool stillRunning = false;
    RunSoon([&] {
        tool->ShowModeless();
        tool->Dismiss();
        // The second step is queued from within the first, so the dialog's result is read after
        // the tool's dismissal has returned. A result of 0 means that no end has been requested;
        // the 4 given then must come back from ShowModal unchanged.
        RunSoon([&] {
            stillRunning = dialog->GetModalResult() == 0;
            dialog->EndModal(4);
        });
    });
    EXPECT_EQ(dialog->ShowModal(), 4);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(tool->GetModalResult(), ModalCancel);
    EXPECT_FALSE(tool->TestFlag(ControlFlag::Visible));
}

TEST_F(WindowTest, ModalResultsKeepAnEndAlreadyRequested)
{
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    // The owner's end, asked for while an inner dialog runs, ends the owner's loop after it.
    auto dialog = NewWindow("dialog", {300, 200}, owner.get());
    auto inner = NewWindow("inner", {100, 100}, dialog.get());
    int32_t innerResult = -1;
    RunSoon([&] {
        // The nesting matters: the outer call runs in the dialog's loop and blocks in the inner
        // ShowModal, whose loop then runs this call. The dialog's ModalOk is thus recorded while
        // the inner loop is on top. Clearing the owner's result when the inner dialog ends, rather
        // than before its loop starts, would lose that ModalOk.
        RunSoon([&] {
            dialog->EndModal(ModalOk);
            inner->Dismiss();
        });
        innerResult = inner->ShowModal();
    });
    EXPECT_EQ(dialog->ShowModal(), ModalOk);
    EXPECT_EQ(innerResult, 2);

    // A popup closed with a value reports the value, not the 2 of its dismissal.
    EventRecorder recorder;
    {
        YPopupWindow popup(owner.get(), "menu");
        popup.SetSize(YPoint{120, 80});
        popup.valueEvent.Connect(&recorder, &EventRecorder::OnPopupValue);
        popup.ShowModeless();
        // Closing records the result and hides the popup at once, but the value event arrives only
        // with the next Pump. The popup therefore has to live past that Pump, and the recorder is
        // declared outside the block so that it outlives the popup.
        popup.CloseWithValue(7);
        EXPECT_EQ(popup.GetModalResult(), 7);
        EXPECT_FALSE(popup.TestFlag(ControlFlag::Visible));
        EXPECT_TRUE(recorder.values.empty());  // queued
        Pump();
        EXPECT_EQ(recorder.values, (std::vector<int32_t>{7}));
    }
}

// The anchor is a button inside the window, yet the popup's owner is the window itself. A popup
// created on the root has no window to resolve to and gets no owner.
TEST_F(WindowTest, PopupWindowIsAMenuOwnedByTheAnchorsWindow)
{
    auto owner = NewWindow("owner", {400, 300});
    auto* button = new YControl(owner.get(), "button");
    YPopupWindow popup(button, "menu");
    EXPECT_EQ(popup.GetOwner(), owner.get());
    EXPECT_EQ(popup.Kind(), ControlKind::Menu);
    EXPECT_EQ(popup.GetCaptionType(), CaptionKind::None);
    EXPECT_TRUE(popup.ClosesOnDeactivation());
    EXPECT_TRUE(popup.ActivatesOnAnyMouse());
    EXPECT_FALSE(popup.TestFlag(ControlFlag::autosavestate));
    EXPECT_FALSE(popup.TestFlag(ControlFlag::movetoscreencenter));
    EXPECT_FALSE(popup.TestFlag(ControlFlag::MoveFromDragAreaOnly));
    YPopupWindow rootPopup(Root(), "free");
    EXPECT_EQ(rootPopup.GetOwner(), nullptr);
}

TEST_F(WindowTest, AnOpenDialogKeepsTheActivationAndTheInput)
{
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto dialog = NewWindow("dialog", {200, 100}, owner.get());
    // The inner dialog exists from the start but is not shown yet. It must not count as open: the
    // first search below still answers with the outer dialog.
    auto inner = NewWindow("inner", {100, 50}, dialog.get());
    dialog->ShowModeless();
    EXPECT_FALSE(owner->AcceptsInput());
    EXPECT_TRUE(dialog->AcceptsInput());
    EXPECT_EQ(owner->FindActiveDialog(), dialog.get());
    owner->Activate();
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*dialog));

    // With two dialogs open in a chain, the search follows it to the innermost one. Activating the
    // outermost window therefore brings the inner dialog forward, and the middle one stops
    // accepting input as well.
    inner->ShowModeless();
    EXPECT_FALSE(dialog->AcceptsInput());
    EXPECT_EQ(owner->FindActiveDialog(), inner.get());
    owner->Activate();
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*inner));

    // A closed dialog gives it back; closing activates the owner.
    inner->CloseWindow();
    dialog->CloseWindow();
    EXPECT_TRUE(owner->AcceptsInput());
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*owner));
    EXPECT_TRUE(owner->TestFlag(ControlFlag::Active));
}

// A focus gain records the activation where the window system put it, without bringing the
// window forward again; one below an open dialog hands the activation to the dialog.
TEST_F(WindowTest, AFocusGainRecordsTheActivationOrHandsItToTheOpenDialog)
{
    auto owner = NewWindow("owner", {400, 300});
    auto other = NewWindow("other", {300, 200}, nullptr, YPoint{600, 500});
    owner->ShowWindow();
    other->ShowWindow();
    Pump();
    ASSERT_EQ(Display().GetForegroundWindow(), Native(*other));
    // The flag is cleared by hand so that RecordActivation has something to change. Afterwards the
    // owner is flagged active although the display still has the other window in front, which
    // shows that only the record was made.
    owner->SetFlag(ControlFlag::Active, false);
    owner->RecordActivation();
    EXPECT_TRUE(owner->TestFlag(ControlFlag::Active));
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*other));  // not asked for again

    auto dialog = NewWindow("dialog", {200, 100}, owner.get());
    dialog->ShowModeless();
    Pump();
    // The foreground is moved away from the dialog and its active flag cleared first. Otherwise
    // the dialog would already be in front and the hand-over below would prove nothing.
    other->Activate();
    Pump();
    dialog->SetFlag(ControlFlag::Active, false);
    owner->RecordActivation();
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*dialog));
    dialog->CloseWindow();
}

// Only the active window shows its focus; the focused control stays and shows it again when its
// window is activated again.
TEST_F(WindowTest, OnlyTheActiveWindowShowsItsFocus)
{
    auto owner = NewWindow("owner", {400, 300});
    auto* button = new YControl(owner.get(), YString("button"));
    button->SetSize(YPoint{60, 20});
    auto other = NewWindow("other", {300, 200}, nullptr, YPoint{600, 500});
    owner->ShowWindow();
    Pump();
    button->SetFocus();
    ASSERT_EQ(owner->GetFocusedControl(), button);
    // The draw state is computed afresh on each call. It depends on two things: the control being
    // the window's focused control, which stays true throughout, and the window being active,
    // which changes.
    const auto showsFocus = [&] { return DrawState(button->GetDrawState()).Has(DrawStateFlag::Focused); };
    EXPECT_TRUE(showsFocus());
    other->ShowWindow();
    Pump();
    ASSERT_FALSE(owner->TestFlag(ControlFlag::Active));
    EXPECT_EQ(owner->GetFocusedControl(), button);
    EXPECT_FALSE(showsFocus()) << "an inactive window shows no focus";
    owner->Activate();
    Pump();
    EXPECT_TRUE(showsFocus());
}

// An activation of the other window is requested before the flush, and the flushed window must
// still be in front when the call returns. The exclusive window must be cleared by then too, so
// that a later Activate on another window works normally.
TEST_F(WindowTest, WhileFlushingOnlyThisWindowIsActivated)
{
    auto progress = NewWindow("progress", {300, 100});
    auto other = NewWindow("other", {300, 100}, nullptr, YPoint{500, 500});
    progress->ShowWindow();
    other->ShowWindow();
    Pump();
    RunSoon([&] { other->Activate(); });
    clock.Advance(5);
    progress->FlushMessagesOfThisWindow();
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*progress));
    EXPECT_EQ(GetExclusiveWindow(), nullptr);
    other->Activate();
    EXPECT_EQ(Display().GetForegroundWindow(), Native(*other));
}

TEST_F(WindowTest, CentredOnTheFirstRelayoutOnly)
{
    auto window = NewWindow("centred", {400, 300});
    window->SetFlag(ControlFlag::movetoscreencenter, true);
    window->ShowWindow();
    // Centring works in whole numbers on inclusive edges: for columns 0 to 1919 the centre is 959,
    // less half of 400 gives 759; for rows 0 to 1079 it is 539, less 150 gives 389.
    EXPECT_EQ(window->GetPosition(), (YPoint{759, 389}));
    EXPECT_EQ(NativeRect(*window).x0, 759);
    // The window is moved away and laid out again. If centring were repeated, it would jump back
    // to (759, 389) and a user could not keep a window where it was dragged.
    window->MoveNativeWindowTo(YPoint{10, 20});
    window->InvalidateWindow();
    EXPECT_EQ(window->GetPosition(), (YPoint{10, 20}));
}

TEST_F(WindowTest, CentredOverAnOwnerAtTheWorkAreasCornerItStaysInside)
{
    Display().SetMonitors({Monitor(0, 0, 1920, 1080, 1040, true)});
    // The owner's bottom right corner at the work area's: centred over it, the larger window
    // would reach 100 pixels past both edges.
    auto owner = NewWindow("owner", {400, 300}, nullptr, YPoint{1520, 740});
    owner->ShowWindow();
    auto tool = NewWindow("tool", {600, 500}, owner.get(), YPoint{1, 1});
    tool->SetFlag(ControlFlag::movetoscreencenter, true);
    tool->ShowWindow();
    // The owner covers columns 1520 to 1919, so its centre is 1719 and the tool would start at
    // 1419. It is pushed back to 1920 - 600 = 1320, and likewise vertically to 1040 - 500 = 540,
    // without changing its size.
    EXPECT_EQ(NativeRect(*tool), (YRect{1320, 540, 1919, 1039}));
    // Where it fits, it stays centred.
    owner->MoveNativeWindowTo(YPoint{500, 300});
    auto centred = NewWindow("centred", {200, 100}, owner.get(), YPoint{1, 1});
    centred->SetFlag(ControlFlag::movetoscreencenter, true);
    centred->ShowWindow();
    // The owner now covers columns 500 to 899 and rows 300 to 599: centre 699 less 100 is 599, and
    // centre 449 less 50 is 399.
    EXPECT_EQ(NativeRect(*centred).x0, 599);
    EXPECT_EQ(NativeRect(*centred).y0, 399);
}

// A window wider than the work area is both shrunk to 1920 and moved from x 100 to 0, and the
// control takes over the corrected size. With a step of 8, a width of 801 goes up to 808, while
// 800 is already a multiple and must not grow by another step.
TEST_F(WindowTest, TheNativeWindowStaysInTheWorkAreaAndFollowsTheSizeStep)
{
    auto wide = NewWindow("wide", {2000, 300}, nullptr, YPoint{100, 100});
    wide->SyncNativeWindow();
    EXPECT_EQ(NativeRect(*wide), (YRect{0, 100, 1919, 399}));
    EXPECT_EQ(wide->GetSize(), (YPoint{1920, 300}));

    GetGuiObject()->windowSizeStep = 8;
    auto odd = NewWindow("odd", {801, 300});
    odd->SyncNativeWindow();
    EXPECT_EQ(odd->GetSize().x, 808);
    EXPECT_EQ(NativeRect(*odd).x1 - NativeRect(*odd).x0 + 1, 808);
    auto even = NewWindow("even", {800, 300});
    even->SyncNativeWindow();
    EXPECT_EQ(even->GetSize().x, 800);
    // The step is a setting of the GUI object rather than of one window, so it is put back once
    // the test is done with it.
    GetGuiObject()->windowSizeStep = 1;
}

// Without the flag the answer is yes and no question is put. With it the dialog's answer decides,
// and a No keeps the window open.
TEST_F(WindowTest, QueryCloseAsksOnlyWithConfirmClose)
{
    auto window = NewWindow("main", {200, 100});
    EXPECT_TRUE(window->QueryClose());
    window->SetFlag(ControlFlag::ConfirmClose, true);
    EXPECT_FALSE(window->QueryClose());  // unbound dialogs answer No
}

TEST_F(WindowTest, BorderPressesStartADragAndOtherPressesAMove)
{
    auto window = NewWindow("main", {400, 300});
    window->ShowWindow();
    ControlMessage press;
    press.type = MessageLeftDown;
    // In a window 400 wide, x 396 lies within the right border. The press is handled, answer 1,
    // even though moving is still limited to drag areas, so the border is tested independently of
    // that flag.
    press.x = 396;
    press.y = 150;
    EXPECT_EQ(window->HandleWindowMessage(press), 1);
    EXPECT_EQ(window->GetControlWindow()->GetSizingEdges(), DragEdgeRight);
    window->FinishWindowDrag(YPoint{396, 150}, true);
    EXPECT_EQ(window->GetControlWindow()->GetSizingEdges(), 0);

    // Inside, a press moves the window only where the style reports a drag area.
    press.x = 200;
    EXPECT_EQ(window->HandleWindowMessage(press), 0);
    window->SetFlag(ControlFlag::MoveFromDragAreaOnly, false);
    EXPECT_EQ(window->HandleWindowMessage(press), 1);
    EXPECT_TRUE(window->TestFlag(ControlFlag::MoveActive));
    // The pointer goes from (200, 150) to (230, 165), a shift of 30 and 15, which takes the window
    // from (100, 100) to (130, 115).
    window->UpdateWindowDrag(YPoint{230, 165});
    EXPECT_EQ(NativeRect(*window).x0, 130);
    EXPECT_EQ(NativeRect(*window).y0, 115);
    window->FinishWindowDrag(YPoint{230, 165}, false);
    EXPECT_FALSE(window->TestFlag(ControlFlag::MoveActive));
    EXPECT_FALSE(window->TestFlag(ControlFlag::WindowDragging));
}

TEST_F(WindowTest, BorderDragsKeepTheFarEdgeAndScaleTheMaximum)
{
    // At scale 1.5 a maximal width of 240 is 360 pixels; the minimal width is 200 pixels. The
    // window starts at x 100, 300 wide: its right edge is 399.
    style.scale = 1.5;
    // A dragged edge goes to the pointer, not by the distance since the press: with the left edge
    // pressed at 2 and moved to 50 it lands on 100 + 50 = 150, not 148. Moved to 150 it would
    // leave a width of 150, which is raised to 200, so the left edge becomes 399 - 200 + 1 = 200.
    // Moved to -150 it asks for 450 and gets 360, starting at 40.
    struct Case {
        uint8_t edges;
        int32_t pressX, moveX;
        bool resizableX;
        int32_t expectedX, expectedWidth;
    } cases[] = {
        {DragEdgeLeft, 2, 150, true, 200, 200},      // past the minimum: the right edge stays
        {DragEdgeLeft, 2, -150, true, 40, 360},      // past the scaled maximum: it stays too
        {DragEdgeLeft, 2, 50, true, 150, 250},       // within the limits the left edge follows
        {DragEdgeRight, 296, 396, true, 100, 360},   // the maximum in pixels, not design units
        {DragEdgeRight, 296, 346, false, 100, 200},  // not resizable: the minimal width
    };
    for (const Case& c : cases) {
        auto window = NewWindow("drag", {300, 200});
        window->SetMinimalSize(YPoint{200, 100});
        window->SetMaximalSize(YPoint{240, 200});
        window->SetFlag(ControlFlag::ResizableX, c.resizableX);
        window->ShowWindow();
        window->BeginWindowDrag(YPoint{c.pressX, 100}, c.edges);
        EXPECT_TRUE(window->TestFlag(ControlFlag::WindowDragging));
        window->UpdateWindowDrag(YPoint{c.moveX, 100});
        EXPECT_EQ(window->GetPosition().x, c.expectedX) << c.moveX;
        EXPECT_EQ(window->GetSize().x, c.expectedWidth) << c.moveX;
        EXPECT_EQ(NativeRect(*window).x0, c.expectedX) << c.moveX;
        window->FinishWindowDrag(YPoint{c.moveX, 100}, true);
        EXPECT_EQ(window->GetControlWindow()->GetSizingEdges(), 0);
        EXPECT_FALSE(window->TestFlag(ControlFlag::WindowDragging));
    }
}

TEST_F(WindowTest, AMaximizedWindowIsNotDragged)
{
    auto window = NewWindow("main", {400, 300});
    window->ShowWindow();
    window->MaximizeWindow();
    ASSERT_TRUE(window->IsMaximized());
    YPoint before = window->GetPosition();
    // The edge is passed in directly, so no hit test can turn the drag down beforehand;
    // BeginWindowDrag itself has to refuse while the window is maximized, leaving no sizing edge,
    // flag or new position behind.
    window->BeginWindowDrag(YPoint{396, 150}, DragEdgeRight);
    EXPECT_EQ(window->GetControlWindow()->GetSizingEdges(), 0);
    EXPECT_FALSE(window->TestFlag(ControlFlag::WindowDragging));
    EXPECT_EQ(window->GetPosition(), before);
    EXPECT_EQ(window->HitTestWindowBorder(YPoint{396, 150}), 0);
    window->RestoreWindow();
    EXPECT_FALSE(window->IsMaximized());
}

TEST_F(WindowTest, PlacementOnTheScreen)
{
    Display().SetMonitors({Monitor(0, 0, 1920, 1080, 1040, true)});
    auto wide = NewWindow("wide", {2500, 200});
    // At 2500 pixels the window cannot fit 1920, so its left edge goes to 0 and the overflow falls
    // on the right. The y of 50 is within the work area and is kept.
    wide->MoveWindowTo(YPoint{300, 50});
    EXPECT_EQ(wide->GetPosition(), (YPoint{0, 50}));

    // A popup over or below an anchor at (50, 40) of a window whose client origin is (100, 100).
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto* anchor = new YControl(owner.get(), "anchor");
    anchor->SetWindowOrigin(YPoint{50, 40});
    anchor->SetSize(YPoint{80, 20});
    // The anchor's centre is at x 100 + 50 + 40 = 190, so a popup 20 wide starts at 180. Its top
    // is the anchor's top, 100 + 40 = 140, or with below set 140 + 20 = 160. With the owner at y
    // 1000 that row would be 1060, so the popup moves up to 1040 - 100 = 940.
    struct Case {
        bool below;
        int32_t ownerY;
        YPoint expected;
    } cases[] = {
        {false, 100, {180, 140}},  // covers the anchor: centred on it
        {true, 100, {180, 160}},   // the first row below it
        {true, 1000, {180, 940}},  // near the bottom: moved up onto the work area's bottom
    };
    for (const Case& c : cases) {
        // The owner must really go to y 1000, partly below the work area. Were it pulled up to
        // 740, the row below the anchor would be 800 and the last case would no longer reach the
        // bottom edge.
        owner->MoveNativeWindowTo(YPoint{100, c.ownerY});
        Display().MovePointer(platform::NativePoint{150, c.ownerY + 50});
        auto popup = NewWindow("popup", {20, 100}, owner.get());
        popup->SetMinimalSize(YPoint{20, 100});
        popup->PlaceNextTo(anchor, c.below);
        EXPECT_EQ(popup->GetPosition(), c.expected) << c.below << c.ownerY;
        EXPECT_EQ(NativeRect(*popup).y0, c.expected.y) << c.below << c.ownerY;
        EXPECT_FALSE(popup->TestFlag(ControlFlag::savewindowpos));
    }
}

TEST_F(WindowTest, AContextMenuOpensAtTheMouseInsideTheWorkArea)
{
    Display().SetMonitors({Monitor(0, 0, 1920, 1080, 1040, true)});
    auto menu = NewWindow("menu", {200, 100});
    Display().MovePointer(platform::NativePoint{1900, 1030});
    menu->ShowModelessAtMouse();
    // From the pointer at (1900, 1030) the menu would run past both edges, so it is moved back to
    // 1920 - 200 = 1720 and 1040 - 100 = 940.
    EXPECT_EQ(menu->GetPosition(), (YPoint{1720, 940}));
    EXPECT_TRUE(menu->TestFlag(ControlFlag::IsDialog));
    EXPECT_TRUE(menu->TestFlag(ControlFlag::Modeless));
    EXPECT_TRUE(menu->TestFlag(ControlFlag::Visible));

    // The rectangle given is inclusive: 10 to 309 is 300 columns and 20 to 219 is 200 rows.
    menu->SetWindowRect(YRect{10, 20, 309, 219});
    EXPECT_EQ(menu->GetPosition(), (YPoint{10, 20}));
    EXPECT_EQ(menu->GetSize(), (YPoint{300, 200}));
    EXPECT_EQ(NativeRect(*menu), (YRect{10, 20, 309, 219}));
}

// Both calls take the old scale first, then the new one, and multiply the size by new / old: 400
// by 300 becomes 600 by 450, and 1.0 / 1.5 brings it back. Swapped arguments would shrink the
// window where it should grow.
TEST_F(WindowTest, ANewDisplayScaleResizesTheWindow)
{
    auto window = NewWindow("main", {400, 300});
    window->ShowWindow();
    window->RescaleWindow(1.0, 1.5);
    EXPECT_EQ(window->GetSize(), (YPoint{600, 450}));
    EXPECT_EQ(NativeRect(*window).x1 - NativeRect(*window).x0 + 1, 600);
    window->OnScaleChanged(1.5, 1.0);
    EXPECT_EQ(window->GetSize(), (YPoint{400, 300}));
}

// The work area of 1920 by 1040 pixels is divided by a scale of 1.5: 1280 by 693.3, reported as
// the whole number 693.
TEST_F(WindowTest, WorkAreaSizeInLogicalUnits)
{
    RestartGui(144.0);
    Display().SetMonitors({Monitor(0, 0, 1920, 1080, 1040, true)});
    auto window = NewWindow("main", {400, 300});
    EXPECT_EQ(window->GetWorkAreaSize(), (YPoint{1280, 693}));
}

TEST_F(WindowTest, CanMinimizeFollowsTheDialogChain)
{
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto dialog = NewWindow("dialog", {200, 100}, owner.get());
    dialog->ShowModeless();
    EXPECT_TRUE(dialog->CanMinimize());
    // The flag is set on the owner, yet it is the dialog that can no longer be minimized, because
    // the answer is sought along the chain of owners. Once the window is no dialog, its owner's
    // flag stops counting.
    owner->SetFlag(ControlFlag::Hosted, true);
    EXPECT_FALSE(dialog->CanMinimize());
    dialog->SetFlag(ControlFlag::IsDialog, false);
    EXPECT_TRUE(dialog->CanMinimize());
    dialog->SetFlag(ControlFlag::collapsable, true);
    EXPECT_TRUE(dialog->HasCollapseButton());
    // The collapse button depends on the set of caption buttons as well as on the flag: with this
    // set it is gone although the flag is still on.
    dialog->SetCaptionButtons(0x0F);
    EXPECT_FALSE(dialog->HasCollapseButton());
}

TEST_F(WindowTest, ACaptionCheckBoxSwitchesItsItem)
{
    class Listener : public YEventReceiver {
    public:
        void OnPress(EventArgument& args) { extras.push_back(args.extra); }
        std::vector<intptr_t> extras;
    } listener;
    auto window = NewWindow("main", {400, 300});
    auto* box = new YControl(window.get(), "box");
    bool grid = false;
    YControlAttachment item("Grid", YTextPainterPtr(), ItemSwitch::Switchable, BoolBinding::To(grid));
    item.pressEvent.Connect(&listener, &Listener::OnPress);
    HashSetValue cell{0, &item, 0};
    // The check box knows nothing of the item itself; the link is this tagged entry, which carries
    // the item's address. OnCaptionCheckBox looks it up, writes the state through the binding into
    // grid, marks the item changed and raises its press event with 1 for checked.
    box->GetTaggedData().Insert(CaptionCheckBindingTag, cell);
    window->OnCaptionCheckBox(*box, true);
    EXPECT_TRUE(grid);
    EXPECT_TRUE(item.changed);
    EXPECT_EQ(listener.extras, (std::vector<intptr_t>{1}));
    // The window carries no such entry, so the call must change nothing; grid would become false
    // if the state were applied anyway.
    window->OnCaptionCheckBox(*window, false);  // no binding: nothing
    EXPECT_TRUE(grid);
    // The item and the cell are declared after the window and are destroyed before it. The entry
    // is removed while both still exist, so the box is not left pointing at a destroyed item.
    box->GetTaggedData().Remove(CaptionCheckBindingTag);
}
