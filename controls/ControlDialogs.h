#pragma once
// The windows that the control core asks for but cannot build itself: the question box (a
// window's close confirmation), the error box (the developer tools' failures), the help window,
// the help context menu and a progress window. The standard-windows and list-controls
// subsystems bind them at start-up.
//
//     if (AskQuestion(window, "Are you sure you want to close the application?", YString()))
//         ...
//
// Until bound, or for a part left null, each behaves as a silent run: the text goes to the
// application log (WriteToLog) and the default is taken: the question answers No, the help
// window shows no page and answers "closed", the context menu opens nothing, and the progress
// window is a SilentProgressControls. Everything here runs on the GUI thread.

#include <cstdint>
#include <memory>

#include "core/YString.h"

class YControl;
class ProgressControls;

// What the user did in the help window.
enum class HelpWindowAnswer : int32_t {
    Closed = 0,
    DisplayInBrowser = 1,  // "Display in web browser": the caller writes the documentation
    StartTour = 2,         // "Interactive tour": only when it was offered
};

// Called with the control when its context menu's "Help" entry is chosen.
using HelpMenuChoice = void (*)(YControl* control);

struct ControlDialogs {
    // A modal question; true for Yes.
    bool (*askQuestion)(YControl* owner, const YString& text, const YString& title) = nullptr;
    // A modal error box with a "Close" button; an empty title is shown as "Error".
    void (*showErrorBox)(YControl* owner, const YString& text, const YString& title) = nullptr;
    // The modal help window over the window showing the page (styled-text mark-up); the tour
    // button only when offered.
    HelpWindowAnswer (*showHelpWindow)(YControl* window, const YString& title, const YString& page,
                                       bool offerTour) = nullptr;
    // The modeless help context menu of the control: one entry "Help" that calls onHelp.
    void (*openHelpContextMenu)(YControl* control, HelpMenuChoice onHelp) = nullptr;
    // A modeless progress window owned by the control, with the title.
    std::unique_ptr<ProgressControls> (*openProgressWindow)(YControl* owner, const YString& title) = nullptr;
};

// Replaces the bound dialogs (a default-constructed set unbinds them all).
void BindControlDialogs(const ControlDialogs& dialogs);
// The set bound now: a subsystem that binds only some of the dialogs copies it, changes its own
// members and binds the copy.
const ControlDialogs& GetControlDialogs();

bool AskQuestion(YControl* owner, const YString& text, const YString& title);
void ShowErrorBox(YControl* owner, const YString& text, const YString& title);
HelpWindowAnswer ShowHelpWindow(YControl* window, const YString& title, const YString& page, bool offerTour);
void OpenHelpContextMenu(YControl* control, HelpMenuChoice onHelp);
std::unique_ptr<ProgressControls> OpenProgressWindow(YControl* owner, const YString& title);
