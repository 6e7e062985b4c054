// YEdit's properties, help text and saved state: what a layout file sets, what the help shows, and
// what a window's state keeps.

#include "controls/standard/YEdit.h"

#include <algorithm>

#include "core/CharFold.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"
#include "text/YVariant.h"

using namespace keystate;

// ----- properties, help and state --------------------------------------------------------------

void YEdit::LoadProperties(YElement& node)
{
    // HasAttribute also selects the attribute that the following GetAttribute returns, which takes
    // no key itself. Each pair must therefore stay together, with no other lookup in between.
    YControl::LoadProperties(node);
    if (node.HasAttribute(YKey("wraplines"))) {
        const bool wrap = node.GetAttribute().ToBool();
        // The exclusive or below flips the flag, which is right only because the new value is
        // known to differ. The lines are laid out again only if the control is live.
        if (wrap != WrapsLines()) {
            EditFlags ^= WrapLines;
            if (IsLive()) {
                LayoutText();
                Repaint();
            }
        }
    }
    if (node.HasAttribute(YKey("readonly")))
        SetReadOnly(node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("multiline")))
        EditFlags = node.GetAttribute().ToBool() ? uint8_t(EditFlags | MultiLine) : uint8_t(EditFlags & ~MultiLine);
    if (node.HasAttribute(YKey("centertext")))
        EditFlags = node.GetAttribute().ToBool() ? uint8_t(EditFlags | CenterText) : uint8_t(EditFlags & ~CenterText);
    if (node.HasAttribute(YKey("maxlength")))
        SetMaxLength(node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("text")))
        SetText(node.GetAttribute().ToText());
    // The cursor and selection attributes come after the text, because they are positions in the
    // new text.
    if (node.HasAttribute(YKey("cursorpos")))
        SetCursorPos(node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("showchar"))) {
        const YString shown = node.GetAttribute().ToText();
        // Only the first character of the attribute is used; an empty one leaves PasswordChar as
        // it was.
        if (!shown.IsEmpty())
            PasswordChar = shown[0];
    }
    // Starting from the present values lets a layout file give only one end of the selection and
    // keep the other.
    int32_t anchor = Anchor;
    int32_t end = SelectionEnd;
    if (node.HasAttribute(YKey("selectionstart")))
        anchor = node.GetAttribute().ToInt();
    if (node.HasAttribute(YKey("selectionend")))
        end = node.GetAttribute().ToInt();
    SetSelection(anchor, end);
    if (node.HasAttribute(YKey("filter")))
        SetFilter(CharacterFilter::ForAttribute(node.GetAttribute().ToText()));
}

// Only the height is set, from the number of rows; the width is left as the caller passed it. The
// product is formed in 64 bits and then clamped, so a large row count cannot overflow.
void YEdit::GetContentSize(int32_t&, int32_t& height)
{
    height = int32_t(std::clamp<int64_t>(int64_t(Rows) * LineHeight(), 0, Unlimited));
}

int32_t YEdit::GetResizableFlags()
{
    return IsMultiLine() ? 3 : 1;
}

// LayoutText measures with the edit's font, so the spans are rebuilt after the base class has
// updated its state.
void YEdit::UpdateVisualState()
{
    YControl::UpdateVisualState();
    LayoutText();
}

void YEdit::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"), YVariant(YString("Edit")));
    element.SetAttribute(
        YKey("control"),
        YVariant(YString("Edit control provides a standard way to specify any kind of text or numeric "
                         "string. It can have a limited length or a limited set of allowed characters.")));
    // These texts describe what OnCursorKey, OnShortcutKey and OnEditingKey do, so a changed key
    // there needs a change here. They are converted as Latin-1, which limits the characters they
    // may contain.
    static const char* const items[] = {
        "<control>Shift+arrows/Home/End</control> modifies selection.",
        "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
        "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or inserting it "
        "at the current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because the Tab key "
        "alone moves the keyboard focus to the next control.",
    };
    for (const char* item : items)
        element.AddChild(YString("controlitem"))->value = YString::FromLatin1(item);
}

int32_t YEdit::GetCursorAt(const YPoint&, StyleCursor*&)
{
    return CursorIBeam;
}

// Stores the real Text, not what DisplayText shows, under the same key that LoadWindowState reads.
bool YEdit::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    node.SetAttribute(YKey("text"), YVariant(*Text));
    return true;
}

void YEdit::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    // The text is assigned directly instead of through SetText, so the positions and lines have to
    // be brought in step below. A state without the attribute keeps the present text.
    if (node.HasAttribute(YKey("text")))
        *Text = node.GetAttribute().ToText();
    // A state file is outside input: the positions and the lines must describe the new text.
    ClampPositions();
    LayoutText();
    // The event comes last and runs at once rather than being posted, so its handlers see the
    // restored text with matching positions and lines before this method returns.
    ControlEventArgs args;
    args.sender = this;
    StateLoadedEvent.ExecuteImmediately(args);
}
