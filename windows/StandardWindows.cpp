/*
 * Runs the dialog, editor and browser binders in that order behind one once_flag, so concurrent
 * callers wait for the first.
 */
#include "windows/StandardWindows.h"

#include <mutex>

#include "windows/browser/BrowserControlTypes.h"
#include "windows/dialogs/DialogBindings.h"
#include "windows/editors/EditorWindows.h"

void BindStandardWindows()
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        BindDialogWindows();
        BindEditorWindows();
        BindBrowserControlTypes();
    });
}
