#pragma once
// The control-structure export: a window's whole control tree with its states, geometry and
// layouts written as an XML element tree, for the people who lay out and debug windows.
//
//     YElement structure("ControlStructure");
//     WriteControlStructure(window, structure);   // the window, then a "control" per child
//     ExportControlStructure(window);              // the same, saved in the scratch folder
//
// Every control's element has "ID" and "SUBCONTROLS" (its number of descendants), the boolean
// states only where they differ from the usual value ("Visible", "VisibleControl", "Enabled"
// false; "Plastic", "UseParentHelp", "HelpRoot" true; "ShowSubControlHelp",
// "EnabledSubControls" false; "Collapsed" true; "ResizableX", "ResizableY" false), the pairs
// "Pos", "MinSize", "Size", "TotalPos" and "LayoutRatio" as "x,y", "ClientLayout" when there is a
// client control, then one "layout" element per layout (each placed id followed by ", ") and
// one "control" element per child. The walk that decides "Visible" stops below the GUI's root
// control, whose own visible flag is always clear. GUI thread only.

class YControl;
class YElement;
class YString;

// Writes the control's attributes and child elements into the element, recursively.
void WriteControlStructure(YControl* control, YElement& element);
// Writes the window's structure to "ControlStructure_<id>.xml" in the scratch folder (the id's
// '/' and '\' become '_') under the busy cursor; a failure is shown in the error box. Returns
// the path, empty after a failure.
YString ExportControlStructure(YControl* window);
