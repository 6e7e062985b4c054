/*
 * Forwards each dialog request to a function pointer in one shared set and takes the silent
 * default where that pointer is null. The set is read anew on each request, so a new binding
 * counts from the next call.
 */
#include "controls/ControlDialogs.h"

#include "core/Upward.h"
#include "io/ProgressControls.h"

namespace {

ControlDialogs bound;

// The silent form of a window: its title and text in the log.
void LogWindow(const YString& kind, const YString& title, const YString& text)
{
    YString line = kind;
    // An empty title drops the quoted part: "Error: failed" rather than "Error "Title": failed".
    if (!title.IsEmpty())
        line += YString(" \"") + title + YString("\"");
    line += YString(": ") + text;
    WriteToLog(line);
}

}  // namespace

void BindControlDialogs(const ControlDialogs& dialogs)
{
    bound = dialogs;
}

const ControlDialogs& GetControlDialogs()
{
    // This refers to the live set, so a caller that wants to restore it later must copy it before
    // binding another.
    return bound;
}

bool AskQuestion(YControl* owner, const YString& text, const YString& title)
{
    if (bound.askQuestion != nullptr)
        return bound.askQuestion(owner, text, title);
    LogWindow("Question (answered No)", title, text);
    return false;
}

void ShowErrorBox(YControl* owner, const YString& text, const YString& title)
{
    if (bound.showErrorBox != nullptr) {
        bound.showErrorBox(owner, text, title);
        return;
    }
    LogWindow("Error", title, text);
}

HelpWindowAnswer ShowHelpWindow(YControl* window, const YString& title, const YString& page, bool offerTour)
{
    if (bound.showHelpWindow != nullptr)
        return bound.showHelpWindow(window, title, page, offerTour);
    LogWindow("Help window not shown", title, page);
    return HelpWindowAnswer::Closed;
}

void OpenHelpContextMenu(YControl* control, HelpMenuChoice onHelp)
{
    if (bound.openHelpContextMenu != nullptr)
        bound.openHelpContextMenu(control, onHelp);
}

std::unique_ptr<ProgressControls> OpenProgressWindow(YControl* owner, const YString& title)
{
    if (bound.openProgressWindow != nullptr) {
        // A bound function may return null; the silent window then stands in, so the caller still
        // gets an object.
        if (std::unique_ptr<ProgressControls> window = bound.openProgressWindow(owner, title))
            return window;
    }
    auto silent = std::make_unique<SilentProgressControls>();
    silent->SetTimedCaption(title, true);
    return silent;
}
