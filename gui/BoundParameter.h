#pragma once
// BoundParameter: what the change notification needs of a parameter object that controls are
// bound to. A change made through a bound control runs the parameter's direct-change event or
// sets its value again, runs its immediate event, and queues one call of Changed on the global
// dispatcher, which YWindows::ProcessEvents drains on the GUI thread: every bound control then
// refreshes once, however many changes came in between. No parameter class is defined here; a
// concrete one gives SetValue and GetValue.

#include <cstdint>

#include "core/YEvent.h"

class BoundParameter : public YEventReceiver {
public:
    // Routing flags.
    static constexpr uint8_t SuppressDirectChange = 0x02;  // wins over UseDirectChange
    static constexpr uint8_t UseDirectChange = 0x20;       // a change is reported through DirectChange
    // Binding flags.
    static constexpr uint8_t BindOnChange = 0x04;  // the binding connects OnChangeNotifyHandler

    ~BoundParameter() override = default;

    virtual void SetValue(double value) = 0;
    virtual double GetValue() = 0;

    // What NotifyParameterChanged does beside the value step.
    struct ChangeNotice {
        bool notifyImmediately = false;  // ChangedImmediate runs
        bool forceReapply = false;       // the value is read and set again even with DirectChange
        bool postChanged = false;        // one call of Changed is queued
    };
    // The value step (DirectChange, or the value read and set again), then ChangedImmediate when
    // notifyImmediately, then, with postChanged, one queued call of Changed unless it has no
    // handler or a call is already queued. Never waits for the queued call.
    void NotifyParameterChanged(ChangeNotice notice);
    // The handler of a bound control's on-change event (its argument is not read).
    void OnChangeNotifyHandler(EventArgument& argument);

    uint8_t routingFlags = 0;
    uint8_t bindingFlags = 0;
    YEvent<EventArgument> Changed;
    YEvent<EventArgument> ChangedImmediate;
    YEvent<EventArgument> DirectChange;
};
