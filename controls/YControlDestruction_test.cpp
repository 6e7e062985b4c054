/*
 * Destroys controls and windows inside a living GUI and checks that nothing still points to them.
 * Each test builds a small tree, sets up one kind of link (layout, focus, capture, ownership,
 * dragging), deletes one object and inspects the survivors. Controls made with plain new belong to
 * their parent, so a test deletes just the one it studies and the window takes the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/YControlAttachment.h"
#include "controls/YLayout.h"

namespace {

struct Listener : YEventReceiver {
    void OnEvent(ControlEventArgs& args) { senders.push_back(args.sender); }
    std::vector<void*> senders;
};

// What a destroyed-event handler finds of the control it hears about.
struct Witness : YEventReceiver {
    // Everything is read during the call, because the sender is gone once the delete that raised
    // the event returns.
    void OnDestroyed(ControlEventArgs& args)
    {
        auto* control = static_cast<YControl*>(args.sender);
        children = control->GetChildren().GetCount();
        layouts = control->GetLayouts().GetCount();
        window = control->GetWindow();
    }
    // Starting at -1 keeps a handler that never ran apart from a control without children.
    int32_t children = -1;
    int32_t layouts = -1;
    YControl* window = nullptr;
};

class DestructionTest : public WindowTest {};

}  // namespace

TEST_F(DestructionTest, TheDestroyedEventSeesTheControlWhole)
{
    auto window = NewWindow("window", {200, 100});
    auto* panel = new YControl(window.get(), "panel");
    new YControl(panel, "a");
    new YControl(panel, "b");
    new YLayout(panel);
    auto* item = new YControlAttachment("switch", {}, ItemSwitch::Switchable, BoolBinding());
    panel->AddAttachment(item);
    Witness witness;
    panel->DestroyedEvent.Connect(&witness, &Witness::OnDestroyed);
    delete panel;
    EXPECT_EQ(witness.children, 2);
    EXPECT_EQ(witness.layouts, 1);
    EXPECT_EQ(witness.window, window.get());
    EXPECT_EQ(window->GetChildren().GetCount(), 0);  // the attachment went with it (ASan: no leak)
}

TEST_F(DestructionTest, PointersToTheControlAreCleared)
{
    auto window = NewWindow("window", {200, 100});
    auto* panel = new YControl(window.get(), "panel");
    auto* client = new YControl(panel, "client");
    auto* laid = new YControl(panel, "laid");
    auto* layout = new YLayout(panel);
    // The two children test both ways out of a parent: this one is held by a layout, the other is
    // the parent's client control.
    layout->AddControl(laid);
    panel->SetClientControl(client);
    window->GetControlWindow()->SetFocusedControl(client);
    window->SetFocusChild(panel);
    panel->SetFocusChild(client);
    panel->SetHoverChild(client);
    window->GetControlWindow()->AddMessageReceiver(client);
    window->GetControlWindow()->AddMessageReceiver(laid);
    // The client is registered twice, on either side of the other control, so the removal has to
    // take both entries and keep the one between them.
    window->GetControlWindow()->AddMessageReceiver(client);

    delete client;
    EXPECT_EQ(panel->GetClientControl(), nullptr);
    EXPECT_EQ(panel->GetFocusChild(), nullptr);
    EXPECT_EQ(panel->GetHoverChild(), nullptr);
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    ASSERT_EQ(window->GetControlWindow()->GetMessageReceivers().GetCount(), 1);
    EXPECT_EQ(window->GetControlWindow()->GetMessageReceivers()[0], laid);

    delete laid;
    EXPECT_EQ(layout->controls.GetCount(), 0);
    EXPECT_EQ(window->GetControlWindow()->GetMessageReceivers().GetCount(), 0);
    EXPECT_EQ(panel->GetChildren().GetCount(), 0);
}

TEST_F(DestructionTest, DestroyingTheCaptureHolderReleasesTheCapture)
{
    auto window = NewWindow("window", {200, 100});
    window->ShowWindow();
    auto* panel = new YControl(window.get(), "panel");
    auto* button = new YControl(panel, "button");
    // Builds the capture chain from the window through the panel to the button; the system's own
    // capture is set separately below.
    window->SetCaptureChild(panel);
    panel->SetCaptureChild(button);
    system->SetCapture(window.get(), true);
    ASSERT_EQ(Display().GetCapture(), Native(*window));
    delete button;
    EXPECT_EQ(panel->GetCaptureChild(), nullptr);
    // The window is not the button's parent, so this shows that the whole chain above was cleared
    // and not just its last link.
    EXPECT_EQ(window->GetCaptureChild(), nullptr);
    EXPECT_EQ(Display().GetCapture(), 0u);
}

TEST_F(DestructionTest, AttachedDialogsAreDismissedAndLoseTheirOwner)
{
    auto owner = NewWindow("owner", {400, 300});
    owner->ShowWindow();
    auto first = NewWindow("first", {100, 100}, owner.get());
    auto second = NewWindow("second", {100, 100}, owner.get());
    first->ShowModeless();
    second->ShowModeless();
    ASSERT_EQ(owner->GetAttachedWindows().GetCount(), 2);
    // The dialogs are held by their own pointers here, so they survive the owner and can be
    // inspected.
    owner.reset();
    for (YControl* dialog : {first.get(), second.get()}) {
        EXPECT_EQ(dialog->GetOwner(), nullptr);
        EXPECT_FALSE(dialog->TestFlag(ControlFlag::Visible));
        // The native window is still found: dismissing hides it and does not destroy it.
        EXPECT_FALSE(Display().FindWindow(Native(*dialog))->visible);
    }
    // A destroyed dialog leaves its owner's list.
    auto again = NewWindow("again", {400, 300});
    // This dialog is never shown in the test; its place in the owner's list must be given up all
    // the same.
    auto dialog = NewWindow("dialog", {100, 100}, again.get());
    ASSERT_EQ(again->GetAttachedWindows().GetCount(), 1);
    dialog.reset();
    EXPECT_EQ(again->GetAttachedWindows().GetCount(), 0);
}

TEST_F(DestructionTest, AShownWindowClosesButItsClosedHandlerNeverRuns)
{
    Listener listener;
    auto window = NewWindow("window", {200, 100});
    window->ShowWindow();
    window->ClosedEvent.Connect(&listener, &Listener::OnEvent);
    // The native handle has to be read now, since the window can't be asked for it after the
    // reset.
    platform::NativeWindow native = Native(*window);
    // Kept as an address to look up after the reset; it is never dereferenced.
    GuiControl* gone = window.get();
    window.reset();
    // Pumping before the checks gives an event that is still on its way the chance to arrive.
    Pump();
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_FALSE(Display().WindowExists(native));
    EXPECT_FALSE(GetGuiObject()->IsTopLevelWindow(gone));
}

TEST_F(DestructionTest, TheWindowStaysLiveWhileAChildIsDestroyed)
{
    auto window = NewWindow("window", {200, 100});
    window->ShowWindow();
    ASSERT_TRUE(window->TestFlag(ControlFlag::WindowLive));
    struct LiveProbe : YEventReceiver {
        void OnDestroyed(ControlEventArgs& args) { live = static_cast<YControl*>(args.sender)->IsLive(); }
        // Starts as true, so the test also fails when the handler never runs.
        bool live = true;
    } probe;
    auto* child = new YControl(window.get(), "child");
    child->DestroyedEvent.Connect(&probe, &LiveProbe::OnDestroyed);
    delete child;
    EXPECT_FALSE(probe.live);  // held off while the child goes
    // The destructor puts back the value it found, which was true here.
    EXPECT_TRUE(window->TestFlag(ControlFlag::WindowLive));
}

TEST_F(DestructionTest, DestroyingTheDragSourceEndsTheDrag)
{
    auto window = NewWindow("window", {200, 100});
    window->ShowWindow();
    auto* source = new YControl(window.get(), "source");
    source->StartDragDrop(YString("payload"));
    ASSERT_EQ(GetGuiObject()->dragSource, source);
    delete source;
    EXPECT_EQ(GetGuiObject()->dragSource, nullptr);
    EXPECT_FALSE(window->IsDragging());
}
