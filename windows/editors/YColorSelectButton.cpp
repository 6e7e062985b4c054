/*
 * Paints a button in its colour and, when its kind is Editor, opens a modal colour editor on a
 * click. While that editor is open its changes are copied to the button at once; OK keeps the last
 * colour and any other end restores the first. The pointer openEditor marks this period: it blocks
 * a second editor and lets late events be told apart. Colours set by code post no event; those
 * from the editor do.
 */
#include "windows/editors/YColorSelectButton.h"

#include <memory>

#include "controls/standard/DialogButtons.h"
#include "gui/WindowSystem.h"
#include "graphics/drawing/YDrawer.h"
#include "text/Colours.h"
#include "text/YElement.h"
#include "windows/editors/YColorEditor.h"

YColorSelectButton::YColorSelectButton(YControl* parent, const YString& id, const YValueBinding<uint32_t>& binding,
                                       ColorButtonKind kind)
    : YButton(parent, id, YTextPainterPtr()), ButtonKind(kind), color(binding)
{
    // Applies only to an own value that was never assigned; a bound variable keeps what it holds.
    if (binding.IsOwn() && binding.assigned == 0)
        color.own = 0xFFFFFFFFu;
}

YColorSelectButton::~YColorSelectButton() = default;

// Compares before it assigns, since the old value is gone afterwards. Returns whether the colour
// changed, and repaints only then.
bool YColorSelectButton::SetColor(uint32_t value)
{
    const bool changed = color.Get() != value;
    color.Assign(value);
    if (changed)
        Invalidate();
    return changed;
}

void YColorSelectButton::LoadProperties(YElement& node)
{
    YButton::LoadProperties(node);
    if (node.HasAttribute("color"))
        SetColor(HexToColor(node.GetAttributeText("color")));
}

void YColorSelectButton::GetContentSize(int32_t& width, int32_t& height)
{
    YStyles* style = GetScaledStyle();
    width = style != nullptr ? style->ScaleX(32) : 32;
    height = style != nullptr ? style->ScaleY(16) : 16;
}

void YColorSelectButton::Paint(YDrawer& drawer)
{
    const YColor frame = drawer.GetColor(StyleColor::Shape);
    YRect outline = InsetRect(GetClientArea(), 4, 4);
    if (!outline.IsEmpty())
        drawer.Rectangle(outline, frame, BlendModeAlphaBlend);
    YRect face = InsetRect(GetClientArea(), 5, 5);
    // The alpha comes from the frame colour, so a transparent colour still shows: 0x00FF0000 with
    // an opaque frame is painted as 0xFFFF0000.
    if (!face.IsEmpty())
        drawer.FillRectangle(face, (color.Get() & 0x00FFFFFFu) | (frame & 0xFF000000u), BlendModeAlphaBlend);
}

bool YColorSelectButton::SaveWindowState(YElement& node)
{
    YButton::SaveWindowState(node);
    node.SetAttribute("color", ColorToHex(color.Get()));
    return true;
}

void YColorSelectButton::LoadWindowState(YElement& node)
{
    YButton::LoadWindowState(node);
    // The current colour is the default, so a state without the attribute changes nothing.
    SetColor(HexToColor(node.GetAttributeText("color", ColorToHex(color.Get()))));
}

void YColorSelectButton::Click(const YPoint& position)
{
    YButton::Click(position);
    if (ButtonKind == ColorButtonKind::Editor)
        ShowColorEditor();
}

void YColorSelectButton::PostChanged()
{
    ControlEventArgs args;
    args.sender = this;
    ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YColorSelectButton::OnEditorChanged(ControlEventArgs& args)
{
    // A change posted by an editor that has ended (after Cancel, say) must not undo the end.
    if (openEditor == nullptr || args.sender != static_cast<void*>(openEditor))
        return;
    SetColor(openEditor->GetChannelColor());
    PostChanged();
}

void YColorSelectButton::ShowColorEditor()
{
    if (openEditor != nullptr)
        return;
    const uint32_t before = color.Get();
    // The editor works on its own storage, not on the button's binding, so the button changes only
    // through SetColor.
    auto editor =
        std::make_unique<YColorEditor>(GuiRootOf(this), YString("ColorEditor"), YValueBinding<uint32_t>(0xFFFFFFFFu));
    AddOkCancelButtons(*editor, OkCancelKey::Ok, nullptr, YTextPainterPtr(), YTextPainterPtr());
    editor->SetCaptionType(CaptionKind::Normal);
    editor->InitWindow(this, YString("Select a color"));
    editor->InvalidateWindow();
    editor->SetColor(before, ColorBoxUpdate::Yes, PreviousUpdate::Yes);
    editor->ChangedEvent.Connect(this, &YColorSelectButton::OnEditorChanged);
    openEditor = editor.get();
    const int32_t result = editor->ShowModal();
    // Cleared before the colour is settled and the editor destroyed, so OnEditorChanged ignores
    // changes still in the queue.
    openEditor = nullptr;
    SetColor(result == ModalOk ? editor->GetChannelColor() : before);
    // Posted after every end, even when the colour is the same as before.
    PostChanged();
}
