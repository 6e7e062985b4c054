// The everyday operations of YControl: showing and hiding, the caption and its painter, the
// attachments, the font and colours from the style, and running the on-change event.

#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"

namespace {

// The control kinds that count as panels for colorizing, "editor" the last of them.
constexpr ControlKind LastPanelKind = ControlKind::Editor;

bool IsPanelKind(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Window:
    case ControlKind::Panel:
    case ControlKind::Control:
    case ControlKind::Display:
    case ControlKind::Editor:
    case ControlKind::Edit:
    case ControlKind::Menu: return true;
    default: return false;
    }
}

}  // namespace

void YControlList::SetEnabled(bool enabled)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        (*this)[i]->SetEnabled(enabled);
}

bool YControl::SetVisible(bool show)
{
    if (Flags.Test(ControlFlag::Visible) == show)
        return false;
    if (show && !Flags.Test(ControlFlag::Showable))
        return false;
    bool wasSeen = HasPaintableSize() && IsShownInTree(true);
    Flags.Set(ControlFlag::Visible, show);
    if (Companion != nullptr && Companion->Flags.Test(ControlFlag::Visible) != show)
        Companion->Flags.Set(ControlFlag::Visible, show);
    if (wasSeen && !show)
        NotifyHidden();
    if (Window == nullptr || !Window->Flags.Test(ControlFlag::WindowLive))
        return true;
    if (!show)
        MoveFocusFromHidden();
    RefreshParent();
    return true;
}

void YControl::MoveFocusFromHidden()
{
    YControl* window = Window;
    if (window->GetFocusedControl() == nullptr)
        return;
    bool onFocusPath = false;
    for (YControl* step = window; step != nullptr && !onFocusPath; step = step->FocusChild)
        onFocusPath = step == this;
    if (!onFocusPath)
        return;
    window->BuildTabRing();
    // The ring holds every control of the window once; the bound keeps a broken ring from
    // looping.
    int32_t bound = window->CountDescendants() + 1;
    for (YControl* next = TabNext; next != nullptr && bound-- > 0; next = next->TabNext) {
        if (next == this)
            break;
        if (next->CanTakeFocus()) {
            next->SetFocus();
            return;
        }
    }
    // Nothing else can take it: the focus stays where it is unless this control can keep it.
    SetFocus();
}

void YControl::RefreshParent()
{
    if (Parent == nullptr) {
        Invalidate();
        return;
    }
    if (!Parent->HasPaintableSize() || !Parent->IsShownInTree(true))
        return;
    Parent->Refresh();
}

void YControl::SetCaption(const YString& text, CaptionKind captionType)
{
    CaptionPainter.Release();
    if (captionType == CaptionType && text.EqualsNoCase(Caption))
        return;
    Caption = text;
    CaptionType = captionType;
    if (IsWindow() && Flags.Test(ControlFlag::HasNativeWindow))
        if (YWindows* windows = GetGuiObject(); windows != nullptr && windows->GetWindowSystem() != nullptr)
            windows->GetWindowSystem()->UpdateWindowTitle(this);
    Refresh();
}

void YControl::SetCaptionType(CaptionKind captionType)
{
    CaptionType = captionType;
    Refresh();
}

YTextPainterPtr YControl::GetCaptionPainter()
{
    if (!CaptionPainter.IsEmpty())
        return CaptionPainter;
    return MakeTextPainter(Caption, TextLayout::SingleLineVCenter);
}

YTextPainterPtr YControl::SetCaptionPainter(const YTextPainterPtr& painter)
{
    CaptionPainter = painter;
    // A caption is one line. A painter shared with others is copied before it is changed, so that
    // their painters stay as they were.
    if (!CaptionPainter.IsEmpty() && !Has(CaptionPainter->layoutFlags, TextLayout::SingleLine))
        CaptionPainter.Edit().layoutFlags |= TextLayout::SingleLine;
    return CaptionPainter;
}

void YControl::AddAttachment(YControlAttachment* item)
{
    Attachments.Add(item);
    item->owner = this;
    if ((item->colour >> 24) == 0)
        item->colour = Colorize;
}

YFont* YControl::GetFont()
{
    YStyles* style = GetScaledStyle();
    return style != nullptr ? style->GetFont(Font, this, GetDrawState()) : nullptr;
}

YColor YControl::GetColor(StyleColor color)
{
    YStyles* style = GetScaledStyle();
    return style != nullptr ? style->GetColor(color, this, GetDrawState()) : 0;
}

YColor YControl::GetColorize()
{
    bool on = ControlType > LastPanelKind ? ::Colorize.load() : ::ColorizePanels.load();
    return on ? Colorize : (Colorize & 0x00FFFFFFu);
}

ControlKind YControl::GetEnclosingPanelType()
{
    for (YControl* ancestor = Parent; ancestor != nullptr; ancestor = ancestor->Parent)
        if (IsPanelKind(ancestor->ControlType))
            return ancestor->ControlType;
    return ControlKind::Window;
}

int32_t YControl::ExecuteOnChange()
{
    try {
        ControlEventArgs args;
        args.sender = this;
        return OnChangeEvent.ExecuteImmediately(args) ? 1 : 0;
    } catch (const YException&) {
        return 0;
    } catch (...) {
        // Value controls call this after every change: a failing handler must not undo the
        // change, and nothing is shown from here.
        return 0;
    }
}
