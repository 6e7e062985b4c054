/*
 * Carries one change through in order: the value step and the immediate event run inside the call,
 * while Changed is left to the global dispatcher.
 */
#include "gui/BoundParameter.h"

#include "core/YLock.h"

namespace {

EventArgument FromSender(BoundParameter* sender)
{
    EventArgument argument;
    argument.sender = sender;
    return argument;
}

}  // namespace

void BoundParameter::NotifyParameterChanged(ChangeNotice notice)
{
    // Routing flags of 0x20 alone run DirectChange; 0x22 sets the value again, as does
    // forceReapply.
    bool direct =
        !notice.forceReapply && (routingFlags & UseDirectChange) != 0 && (routingFlags & SuppressDirectChange) == 0;
    if (direct) {
        EventArgument argument = FromSender(this);
        DirectChange.ExecuteImmediately(argument);
    } else {
        SetValue(GetValue());
    }
    if (notice.notifyImmediately) {
        // A fresh argument, so nothing a DirectChange handler wrote into its own reaches these
        // handlers.
        EventArgument argument = FromSender(this);
        ChangedImmediate.ExecuteImmediately(argument);
    }
    if (!notice.postChanged)
        return;
    // The test for a queued call and the queuing happen together under the global lock, so two
    // notifications never queue two calls.
    GlobalLockScope lock;
    // The value step and the immediate handlers have already run, outside this lock scope.
    if (Changed.GetHandlerCount() > 0 && Changed.GetPendingCount() == 0) {
        EventArgument argument = FromSender(this);
        Changed.Post(&GetGlobalEventDispatcher(), argument);
    }
}

void BoundParameter::OnChangeNotifyHandler(EventArgument&)
{
    NotifyParameterChanged({.notifyImmediately = true, .forceReapply = false, .postChanged = true});
}
