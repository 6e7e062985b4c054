/*
 * Holds the openers in one file-local copy that starts out empty, so a request made before
 * binding, or after unbinding, takes the log path.
 */
#include "controls/values/ValueEntryWindow.h"

#include "core/Upward.h"

namespace {

ValueEntryDialogs bound;

}  // namespace

void BindValueEntryDialogs(const ValueEntryDialogs& dialogs)
{
    bound = dialogs;
}

const ValueEntryDialogs& GetValueEntryDialogs()
{
    return bound;
}

ValueEntryWindow* OpenValueEntryWindow(const ValueEntryRequest& request)
{
    if (bound.open != nullptr)
        return bound.open(request);
    WriteToLog(YString("Value entry not shown: ") + request.prompt);
    return nullptr;
}
