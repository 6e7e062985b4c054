#include "controls/DeferredDeletion.h"

#include <algorithm>
#include <vector>

#include "controls/YControl.h"
#include "core/YEvent.h"

namespace {

class DeletionQueue : public YEventReceiver {
public:
    DeletionQueue() { due.Connect(this, &DeletionQueue::OnDue); }

    bool Contains(const YControl* window) const
    {
        return std::find(waiting.begin(), waiting.end(), window) != waiting.end();
    }
    void Add(YControl& window)
    {
        if (Contains(&window))
            return;
        waiting.push_back(&window);
        window.DestroyedEvent.Connect(this, &DeletionQueue::OnDestroyed);
        EventArgument args;
        args.sender = this;
        due.Post(&GetGlobalEventDispatcher(), args);
    }

private:
    void OnDestroyed(ControlEventArgs& args)
    {
        std::replace(waiting.begin(), waiting.end(), static_cast<YControl*>(args.sender),
                     static_cast<YControl*>(nullptr));
    }
    // One call deletes everything waiting; the calls of later posts find the list empty. A
    // deletion that deletes another waiting window (its child) clears that entry first.
    void OnDue(EventArgument&)
    {
        while (!waiting.empty()) {
            YControl* window = waiting.back();
            waiting.pop_back();
            delete window;
        }
    }

    std::vector<YControl*> waiting;
    YEvent<EventArgument> due;
};

// Lives for the whole process, as the dispatcher it posts to.
DeletionQueue& Queue()
{
    static auto* queue = new DeletionQueue;
    return *queue;
}

}  // namespace

void CloseAndDeleteLater(YControl& window)
{
    if (Queue().Contains(&window))
        return;
    if (window.HasNativeWindow())
        window.CloseNativeWindow();
    Queue().Add(window);
}

bool IsWaitingForDeletion(const YControl& window)
{
    return Queue().Contains(&window);
}
