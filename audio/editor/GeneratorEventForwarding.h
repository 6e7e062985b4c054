#pragma once
// Forwarding a control's change event to one of the signal generator's numbered events: the
// tool windows connect a forwarder per control, so that listeners of the generator hear which
// setting changed, with the control as sender. A call that names a dispatcher is queued on it;
// one without runs the generator's handlers at once, before the control's change returns.
// GUI thread only.

#include <memory>
#include <vector>

#include "controls/YControl.h"
#include "core/YEvent.h"

class GeneratorEventForwarder : public YEventReceiver {
public:
    explicit GeneratorEventForwarder(YEvent<EventArgument>& target) : target(&target) {}

    void Forward(ControlEventArgs& args)
    {
        EventArgument forwarded;
        forwarded.dispatcher = args.dispatcher;
        forwarded.sender = args.sender;
        forwarded.extra = args.extra;
        target->PostOrExecute(forwarded);
    }

private:
    YEvent<EventArgument>* target;
};

// The forwarders of one window; they leave their events when the list goes.
class GeneratorEventForwarders {
public:
    void Connect(YControl& control, YEvent<EventArgument>& target)
    {
        forwarders.push_back(std::make_unique<GeneratorEventForwarder>(target));
        control.OnChangeEvent.Connect(forwarders.back().get(), &GeneratorEventForwarder::Forward);
    }

private:
    std::vector<std::unique_ptr<GeneratorEventForwarder>> forwarders;
};
