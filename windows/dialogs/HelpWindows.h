#pragma once
// The help windows: modal read-only viewers of a longer text, usually a styled-text document,
// under the window id "help" (no remembered state). Both lift the GUI's forced cursor for their
// run (ForcedCursorSuspension) and are destroyed before they return.
//
//     bool tour = false;
//     if (BuildHelpWindow(window, page, YString("Help"), HelpCaptionButtons::Full, &tour))
//         ...                          // "Display in web browser": write and open the documentation
//     else if (tour)
//         window->StartTour(index);    // "Interactive tour"
//
// - ShowHelpWindow: "Close" (1), or "Ok" (1) and "Cancel" (2); non-empty button contents replace
//   the standard faces; minimum client size 500 x 250. True for 1.
// - BuildHelpWindow: one row "Display in web browser" (3), "Interactive tour" (4, only with a
//   place for the tour answer), "Close" (1); minimum client width 400. True for 3; the tour answer
//   is true for 4 only. With HelpCaptionButtons::Full the caption bar has Close alone (no Help,
//   and nothing a modal help window has no use for: Minimize, Maximize, Collapse).
//
// Esc, and a window that got no native window, end either with 2: false, and no tour.
//
// Threads: GUI thread only.

#include <memory>

#include "controls/ControlDialogs.h"
#include "controls/YControl.h"
#include "controls/standard/ViewerWindows.h"
#include "graphics/text/TextPainterPtr.h"

enum class HelpCaptionButtons : bool { Standard = false, Full = true };
enum class TourButton : bool { None = false, Offered = true };

// The windows as the two functions build them, not shown (the functions show them modally).
std::unique_ptr<YControl> MakeTextHelpWindow(YControl& parent, const YTextPainterPtr& content, const YString& caption,
                                             ViewerButtons buttons, const YTextPainterPtr& firstButtonContent,
                                             const YTextPainterPtr& secondButtonContent);
std::unique_ptr<YControl> MakeControlHelpWindow(YControl& parent, const YTextPainterPtr& content,
                                                const YString& caption, HelpCaptionButtons captionButtons,
                                                TourButton tour);

bool ShowHelpWindow(YControl& parent, const YTextPainterPtr& content, const YString& caption, ViewerButtons buttons,
                    const YTextPainterPtr& firstButtonContent, const YTextPainterPtr& secondButtonContent);

bool BuildHelpWindow(YControl& parent, const YTextPainterPtr& content, const YString& caption,
                     HelpCaptionButtons captionButtons, bool* tourRequested);

// ControlDialogs::showHelpWindow: the page (styled-text mark-up) in BuildHelpWindow with the full
// caption buttons, the tour offered when asked.
HelpWindowAnswer ShowControlHelpWindow(YControl* window, const YString& title, const YString& page, bool offerTour);

// Binds ControlDialogs::showHelpWindow; the other dialog services stay as bound. Called once by
// BindStandardWindows.
void BindHelpWindows();
