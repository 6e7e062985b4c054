// Drag and drop between controls and files dropped from the shell.
//
// A drag runs from StartDragDrop until the next left release in the application (the drop), a
// press (a silent cancel) or Escape (a cancel the source hears of). The GUI object holds the
// source and the text payload; what the text encodes is agreed between source and target.

#include "controls/YControl.h"
#include "core/YException.h"
#include "gui/WindowSystem.h"

namespace {

// Notices the destruction of a control whose DestroyedEvent it is connected to, so that a drop
// calls nothing more on a control that the target's handling deleted.
class DestructionWatcher : public YEventReceiver {
public:
    explicit DestructionWatcher(YControl* control) : control(control)
    {
        if (control != nullptr)
            control->DestroyedEvent.Connect(this, &DestructionWatcher::OnDestroyed);
    }
    ~DestructionWatcher() override = default;  // the receiver base disconnects

    bool Alive() const { return control != nullptr; }

private:
    void OnDestroyed(ControlEventArgs&) { control = nullptr; }

    YControl* control;
};

// Releases the left-press state of a control after a drop: the flag, the capture chain above it
// and its window's mouse capture.
void ReleaseAfterDrop(YControl& control)
{
    control.SetFlag(ControlFlag::LeftPressed, false);
    control.ClearCaptureChain();
}

}  // namespace

void YControl::StartDragDrop(const YString& data)
{
    YWindows* gui = GetGuiObject();
    if (gui == nullptr)
        return;
    gui->dragSource = this;
    gui->dragData = data;
    // Pointer messages of a drag go to the control under the mouse, which answers DragOver and
    // takes the drop, so the capture pointers of the press are dropped; the source keeps its
    // pressed state and the window its native capture until the drop.
    for (YControl* control = this; control != nullptr; control = control->Parent)
        control->CaptureChild = nullptr;
}

bool YControl::IsDragging()
{
    YWindows* gui = GetGuiObject();
    return gui != nullptr && gui->dragSource != nullptr;
}

void YControl::CancelDragSilently()
{
    if (YWindows* gui = GetGuiObject())
        gui->dragSource = nullptr;
}

void YControl::CancelDrag()
{
    YWindows* gui = GetGuiObject();
    if (gui == nullptr || gui->dragSource == nullptr)
        return;
    YControl* source = gui->dragSource->GetControl();
    gui->dragSource = nullptr;
    YString data = gui->dragData;
    source->DragFinished(this, data, YPoint{0, 0}, false);
}

bool YControl::FinishDragDrop(const ControlMessage& message)
{
    YWindows* gui = GetGuiObject();
    if (gui == nullptr)
        return true;
    YControl* source = gui->dragSource != nullptr ? gui->dragSource->GetControl() : nullptr;
    gui->dragSource = nullptr;
    // The target is watched as well as the source: a Drop that deletes its own control (or the
    // source's handling that deletes the target) must not be followed by calls on it.
    DestructionWatcher target(this);
    if (source != nullptr) {
        DestructionWatcher watched(source);
        try {
            YPoint point{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
            YString data = gui->dragData;
            bool accepted = Drop(source, data, point);
            if (watched.Alive() && target.Alive())
                source->DragFinished(this, data, point, accepted);
            else if (watched.Alive())
                source->DragFinished(nullptr, data, point, accepted);
            if (watched.Alive()) {
                ReleaseAfterDrop(*source);
                source->Invalidate();
            }
        } catch (const YException&) {
            // A failed drop ends the drag; the window goes on.
        } catch (...) {
            ReportSystemException(YString("YControl::FinishDragDrop"));
        }
    }
    if (!target.Alive())
        return false;
    try {
        ReleaseAfterDrop(*this);
    } catch (const YException&) {
        // As above: the release state is best effort.
    } catch (...) {
        ReportSystemException(YString("YControl::FinishDragDrop"));
    }
    return true;
}

bool YControl::DragOver(YControl* source, const YString& data, const YPoint& point)
{
    if (Parent == nullptr)
        return false;
    // The point stays relative to the control that is asked.
    YPoint inParent{point.x + GetWindowOrigin().x - Parent->GetWindowOrigin().x,
                    point.y + GetWindowOrigin().y - Parent->GetWindowOrigin().y};
    return Parent->DragOver(source, data, inParent);
}

bool YControl::Drop(YControl* source, const YString& data, const YPoint& point)
{
    if (Parent == nullptr)
        return false;
    YPoint inParent{point.x + GetWindowOrigin().x - Parent->GetWindowOrigin().x,
                    point.y + GetWindowOrigin().y - Parent->GetWindowOrigin().y};
    return Parent->Drop(source, data, inParent);
}

void YControl::DragFinished(YControl*, const YString&, const YPoint&, bool) {}

bool YControl::AcceptFiles(const YStringArray& files)
{
    return Parent != nullptr && Parent->AcceptFiles(files);
}

bool YControl::DropFiles(const YStringArray& files)
{
    YControl* window = Window != nullptr ? Window : this;
    // While a modal window is open, only it takes files; an open dialog keeps them from the
    // windows below it as it keeps their input.
    if (Gui != nullptr && Gui->modalWindow != nullptr && Gui->modalWindow != window)
        return false;
    if (!window->AcceptsInput())
        return false;
    YPoint mouse = window->GetMousePosInWindow();
    for (YControl* control = window->FindDeepestAt(mouse, true); control != nullptr; control = control->Parent)
        if (control->Flags.Test(ControlFlag::AcceptsFiles))
            return control->AcceptFiles(files);
    return false;
}

bool YControl::OnDroppedFiles(const YStringArray& paths)
{
    return DropFiles(paths);
}
