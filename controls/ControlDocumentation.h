#pragma once
// The documentation tools of the control core: a window's HTML page made from its live control
// tree (sections, pictures cut from the window's capture, help converted to HTML, the "Used
// controls" chapter), its conversion to PDF, the window screenshot and the developer keys.
//
//     YString page = GenerateDocumentation(control);   // <root>/<name>/index.htm
//     GenerateDocumentationPdf(control);               // the same, converted and opened
//
// The generator never runs a control's action: windows that controls open reach the page only
// through YControl::DocumentSubWindows (empty in the base) and YControl::DocumentWindow, and an
// attachment's windows through its second event, raised with the context's address in the
// argument's extra word (only documentation handlers connect to it). Names of folders, pages
// and pictures made from captions and ids are reduced to one path component
// (controls/help/DocumentationFiles.h); captions, ids and class names are escaped in the page.
//
// The root folder is "Documentations/HTML" in the machine-wide data folder; with the setting
// "TestFeatures" it is QUARRIO_DEVELOPER_FOLDER (absolute; unset or relative: the normal root).
// Errors: YException ("Window has been unexpectedly closed.", file errors). GUI thread only.

#include <cstdint>

#include "core/YString.h"

class YControl;
class YControlAttachment;
class YModule;
struct DocumentationContext;

// The folder the pages are written below (the module gives the machine-wide data folder).
YString GetDocumentationRoot(YModule* module);
// Writes the page for the control's window; returns the path of its "index.htm".
YString GenerateDocumentation(YControl* control);
// One window's section in a running page; "#" as the title documents it even when a window of
// the same title was documented.
void WriteWindowDocumentation(YControl* control, DocumentationContext& context, const YString& title, int32_t level,
                              bool withBareScreenshots);
// One control's entry and, recursively, its sub-controls'.
void DocumentControl(YControl* control, DocumentationContext& context, const YString& title, bool withBareScreenshots);
bool HasSubControlWithHelpText(YControl* control);
// Both sizes above 0 (collapsed sizes while collapsed) and visible up to its window.
bool IsOnScreen(YControl* control);
// Saves the control's picture, cut from the context's capture, in the images folder and returns
// the img attributes (' src="images/<file>" width="<w>" '); empty without a capture.
YString WriteControlImage(YControl* control, DocumentationContext& context, const YString& prefix);
// The picture of an attachment: that of the caption button the style shows it with; without
// one, its label measured and painted with the style, saved as
// "<prefix><id path>_<attachment id>.png" and returned without a width (' src="images/<file>" ').
// Empty without a capture, or for an empty label.
YString WriteItemImage(YControl* control, YControlAttachment* attachment, DocumentationContext& context,
                       const YString& prefix);

// The page converted to PDF beside the root folder and opened; failures in the error box.
void GenerateDocumentationPdf(YControl* control);
// A PNG of the window in "SCREENSHOTS/<application>" of the per-user data folder (numbered 00
// to 99, the last overwritten); failures in the error box. Returns the path, empty after one.
YString TakeWindowScreenshot(YControl* window);
