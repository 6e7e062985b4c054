#pragma once
// The read-only text windows: BuildTextViewer makes a scroller holding one wrapped text
// ("viewer" with the text "static" in its inner panel); BuildViewerWindow makes a top-level
// window around one, titled, with an Ok and Cancel row or a Close row. They build; they do not
// show: the caller sets the window's minimum client size, shows it modally and reads the result.
//
//     std::unique_ptr<YControl> help = BuildViewerWindow(*owner, "help", text, YString(),
//                                                        ViewerButtons::Close, YTextPainterPtr(),
//                                                        YTextPainterPtr());
//     help->MinClientSize = YPoint{500, 250};
//     int32_t result = help->ShowModal();   // 1: Ok or Close, 2: Cancel
//
// Sizing to the text (fitToText): a short text is reshaped to the proportions of half the work
// area of the monitor that shows the viewer's window (the primary monitor before it has one),
// keeping its area; a longer one is wrapped at half the width; one whose wrapped height passes
// half the height is that half area and scrolls. The size is stored unscaled (divided by the
// style's scale), as every minimum client size. A work area under two pixels counts as one.
//
// Errors: what the constructors throw passes through.

#include <memory>

#include "controls/YControl.h"
#include "graphics/text/TextPainterPtr.h"

class ScrollerContainer;

// Which button row a viewer window has.
enum class ViewerButtons : bool { Close = false, OkCancel = true };
enum class FitToText : bool { No = false, Yes = true };

// A vertical scroller of type "panel" with insets of 10 and the content, made to wrap, as its
// inner panel's plastic client text (minimum client width 200, no upper case); the plain wheel
// scrolls it. The content's painter is shared with the text.
ScrollerContainer* BuildTextViewer(YControl* parent, const YString& id, YTextPainterPtr content, FitToText fit);

// The window under the owner's GUI root, owned by the owner's window (none for a root owner),
// titled (empty: "Information"), with the fitted viewer as its client control (no background)
// and the button row; non-empty button contents replace the faces of Ok or Close (first) and of
// Cancel (second).
std::unique_ptr<YControl> BuildViewerWindow(YControl& owner, const YString& id, YTextPainterPtr content,
                                            const YString& title, ViewerButtons buttons,
                                            const YTextPainterPtr& firstButtonContent,
                                            const YTextPainterPtr& secondButtonContent);
