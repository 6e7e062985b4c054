/*
 * Writes a control and its descendants as a tree of elements and saves that tree under the
 * window's ID. The recursive writer fills an element its caller has already made, so the export
 * only supplies the root element, the busy cursor and the error handling.
 */
#include "controls/ControlStructure.h"

#include "controls/ControlDialogs.h"
#include "controls/ControlInternals.h"
#include "controls/YControl.h"
#include "controls/YLayout.h"
#include "controls/registry/ControlStructureFile.h"
#include "core/YException.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

YVariant BoolValue(bool value)
{
    YVariant variant;
    variant.SetBool(value);
    return variant;
}

// Whether the control and every ancestor up to its window's parent have the visible flag.
bool VisibleUpToTheTop(YControl* control)
{
    // The root's own flag is not looked at: the walk ends there, or at a control without a parent.
    for (YControl* c = control; c != nullptr && !c->TestFlag(ControlFlag::IsRoot); c = c->GetParent())
        if (!c->TestFlag(ControlFlag::Visible))
            return false;
    return true;
}

using controlinternals::BusyCursor;

}  // namespace

// Most flags are written only when they differ from the usual state, so a missing Enabled means
// true and a missing Collapsed means false. The control must not be null.
void WriteControlStructure(YControl* control, YElement& element)
{
    element.SetAttribute("ID", control->GetId());
    element.SetAttribute("SUBCONTROLS", YVariant(int32_t(control->CountDescendants())));

    const YPoint shown = control->GetEffectiveSize();
    if (shown.x <= 0 || shown.y <= 0 || !VisibleUpToTheTop(control))
        element.SetAttribute("Visible", BoolValue(false));
    // This is the control's own flag alone. A control with the flag set under a hidden parent gets
    // only Visible=false; one with the flag cleared gets both attributes.
    if (!control->TestFlag(ControlFlag::Visible))
        element.SetAttribute("VisibleControl", BoolValue(false));
    if (!control->IsEffectivelyEnabled())
        element.SetAttribute("Enabled", BoolValue(false));
    if (control->TestFlag(ControlFlag::plastic))
        element.SetAttribute("Plastic", BoolValue(true));
    if (control->TestFlag(ControlFlag::UseParentHelp))
        element.SetAttribute("UseParentHelp", BoolValue(true));
    if (control->TestFlag(ControlFlag::HelpRoot))
        element.SetAttribute("HelpRoot", BoolValue(true));
    if (!control->TestFlag(ControlFlag::ShowSubControlHelp))
        element.SetAttribute("ShowSubControlHelp", BoolValue(false));
    if (!control->TestFlag(ControlFlag::EnabledSubControls))
        element.SetAttribute("EnabledSubControls", BoolValue(false));
    if (control->IsCollapsed())
        element.SetAttribute("Collapsed", BoolValue(true));
    // Bit 1 stands for the width and bit 2 for the height: a value of 1 writes ResizableY=false
    // and nothing for X.
    const int32_t resizable = control->GetResizableFlags();
    if ((resizable & 1) == 0)
        element.SetAttribute("ResizableX", BoolValue(false));
    if ((resizable & 2) == 0)
        element.SetAttribute("ResizableY", BoolValue(false));
    element.SetAttribute("Pos", FormatControlStructurePair(control->GetPosition().x, control->GetPosition().y));
    element.SetAttribute("MinSize",
                         FormatControlStructurePair(control->GetMinimalSize().x, control->GetMinimalSize().y));
    element.SetAttribute("Size", FormatControlStructurePair(shown.x, shown.y));
    element.SetAttribute("TotalPos",
                         FormatControlStructurePair(control->GetWindowOrigin().x, control->GetWindowOrigin().y));
    element.SetAttribute("LayoutRatio",
                         FormatControlStructurePair(control->GetLayoutRatio().x, control->GetLayoutRatio().y));
    if (control->GetClientControl() != nullptr)
        element.SetAttribute("ClientLayout", control->GetClientControl()->GetId());

    // A layout lists its controls by ID, each followed by the separator, the last one too: "a, b,
    // ". The controls themselves are written in full as children below.
    for (int32_t i = 0; i < control->GetLayouts().GetCount(); ++i) {
        const YLayout& layout = *control->GetLayouts()[i];
        YString ids;
        for (int32_t j = 0; j < layout.controls.GetCount(); ++j)
            ids += layout.controls[j]->GetId() + YString(", ");
        element.AddChild("layout")->value = ids;
    }
    for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
        WriteControlStructure(control->GetChildren()[i], *element.AddChild("control"));
}

YString ExportControlStructure(YControl* window)
{
    // Declared outside the try block, so the busy cursor stays until the function returns, also
    // while the error box is handled.
    BusyCursor busy;
    try {
        YElement structure("ControlStructure");
        WriteControlStructure(window, structure);
        return SaveControlStructure(structure, window->GetId());
    } catch (const YException& error) {
        // A YException ends in the box and an empty result; an exception of another type passes on
        // to the caller.
        ShowErrorBox(window, error.message, YString());
        return YString();
    }
}
