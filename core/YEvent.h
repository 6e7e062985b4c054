#pragma once
// Events and receivers: ordered handler lists delivered at once on the calling thread, or
// queued on an EventDispatcher and run later by the GUI thread's event processing.
//
// Threading: connection bookkeeping, posting and the dispatcher's list are guarded by the
// global lock (YLock.h); no lock is held while a handler runs. Delivery reads each handler
// record under the global lock and calls it outside, so other threads may connect and
// disconnect while an event is delivered; a receiver itself must outlive any delivery that
// may still reach it. Only the GUI thread processes queued calls.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/AlignedArray.h"
#include "core/YLock.h"
#include "core/YString.h"

class EventDispatcher;
class YEventBase;

// Every argument record begins with these fields: the dispatcher to queue on (null for an
// immediate call) and, by convention, the object that raised the event.
struct YEventArgs {
    EventDispatcher* dispatcher = nullptr;
    void* sender = nullptr;
    void* GetSender() const { return sender; }
};

// The three-word argument record {dispatcher, sender, extra word} of task and control events.
struct EventArgument : YEventArgs {
    intptr_t extra = 0;
};

// Base of every object that connects handlers: it lists the events it is connected to, and
// its destruction disconnects it from every one of them.
class YEventReceiver {
public:
    YEventReceiver() = default;
    virtual ~YEventReceiver();
    YEventReceiver(const YEventReceiver&) = delete;
    YEventReceiver& operator=(const YEventReceiver&) = delete;

    // Under the global lock.
    void AddEvent(YEventBase* event);
    void RemoveEvent(YEventBase* event);
    void DisconnectAll();

    int32_t GetEventCount() const;
    int32_t GetEventCapacity() const;

private:
    SmallArray<YEventBase*, 5, false> m_events;
};

// A handler record: the receiver, the function (a member function of the receiver's class or
// a free function taking the receiver as context), the adjustment from the receiver part to
// the receiver's own class, and the thunk that makes the call.
struct YEventHandler {
    using Thunk = void (*)(YEventReceiver* receiver, const YEventHandler* handler, void* args);

    YEventReceiver* receiver = nullptr;
    alignas(void*) unsigned char function[16] = {};
    int32_t adjustment = 0;
    Thunk thunk = nullptr;

    bool HasFunction() const;
    bool SameFunction(const YEventHandler& other) const
    {
        return std::memcmp(function, other.function, sizeof(function)) == 0;
    }
    // Calls the handler with the argument record (nothing for a record without a thunk).
    void Invoke(void* args) const
    {
        if (thunk)
            thunk(receiver, this, args);
    }

    template <class F>
    void StoreFunction(F f)
    {
        static_assert(sizeof(F) <= sizeof(function), "function pointer too large");
        std::memset(function, 0, sizeof(function));
        std::memcpy(function, &f, sizeof(F));
    }
    template <class F>
    F LoadFunction() const
    {
        F f;
        std::memcpy(&f, function, sizeof(F));
        return f;
    }
};

// Thunks of member-function handlers. Both add the adjustment; the plain one is used by the
// ordinary connections (whose adjustment is 0 for a null function).
template <class R, class A>
void InvokeMemberHandler(YEventReceiver* receiver, const YEventHandler* handler, void* args)
{
    using Fn = void (R::*)(A&);
    Fn fn = handler->LoadFunction<Fn>();
    if (!fn)
        return;
    R* target = reinterpret_cast<R*>(reinterpret_cast<char*>(receiver) + handler->adjustment);
    (target->*fn)(*static_cast<A*>(args));
}

template <class R, class A>
void InvokeMemberHandlerAdjusted(YEventReceiver* receiver, const YEventHandler* handler, void* args)
{
    InvokeMemberHandler<R, A>(receiver, handler, args);
}

template <class R, class A>
void InvokeFunctionHandler(YEventReceiver* receiver, const YEventHandler* handler, void* args)
{
    using Fn = void (*)(R*, A&);
    Fn fn = handler->LoadFunction<Fn>();
    if (!fn)
        return;
    R* target = reinterpret_cast<R*>(reinterpret_cast<char*>(receiver) + handler->adjustment);
    fn(target, *static_cast<A*>(args));
}

// Byte offset from the receiver part of an object to the object itself.
template <class R>
int32_t ReceiverAdjustment(R* object)
{
    YEventReceiver* base = object;
    return static_cast<int32_t>(reinterpret_cast<char*>(object) - reinterpret_cast<char*>(base));
}

// The part of every event that does not depend on the argument type.
class YEventBase : public YEventReceiver {
public:
    ~YEventBase() override;

    // Runs the oldest queued call.
    virtual void ExecutePendingEvent() = 0;
    // Drops all queued calls.
    virtual void ClearPending();
    // Removes every handler of the receiver.
    virtual void Disconnect(YEventReceiver* receiver);

    // Appends a ready handler record (no duplicate test) and lists this event in its receiver.
    void AddHandler(const YEventHandler& record);

    // Readable under the global lock (they take it themselves).
    int32_t GetHandlerCount() const;
    int32_t GetHandlerCapacity() const;
    int32_t GetPendingCount() const;
    int32_t GetPendingCapacity() const;
    EventDispatcher* GetDispatcher() const;

protected:
    YEventBase(int32_t argumentSize, void* inlinePending);

    // Appends a record; with the duplicate test a record equal in receiver and function
    // (and adjustment, unless the function is null) is not added again.
    void AppendHandler(const YEventHandler& record, bool testDuplicate);
    // Delivers the argument record to the handlers; true when one returned normally.
    bool Deliver(void* args, const YString& label);
    // Under the global lock held by the caller.
    void PushPending(const void* args);
    bool PopPending(void* out);
    bool HasHandlersLocked() const { return m_handlers.count > 0; }
    void SetDispatcherLocked(EventDispatcher* dispatcher) { m_dispatcher = dispatcher; }

private:
    friend class EventDispatcher;
    void ForgetPendingLocked();

    EventDispatcher* m_dispatcher = nullptr;
    SmallArray<YEventHandler, 2, false> m_handlers;
    unsigned char* m_pending;
    unsigned char* m_pendingInline;
    int32_t m_pendingCapacity = 0;
    int32_t m_pendingCount = 0;
    int32_t m_argumentSize;
};

// An event over its argument record type (a plain struct deriving from YEventArgs).
template <class Args>
class YEvent : public YEventBase {
    static_assert(std::is_base_of_v<YEventArgs, Args>, "argument records begin with YEventArgs");
    static_assert(std::is_trivially_copyable_v<Args>, "argument records are plain data");

public:
    using ArgumentType = Args;

    YEvent() : YEventBase(static_cast<int32_t>(sizeof(Args)), m_inlinePending) {}

    // Connects receiver->fn unless the same receiver and function are already connected.
    template <class R>
    void Connect(R* receiver, void (R::*fn)(Args&))
    {
        AppendHandler(MakeMember<R>(receiver, fn, &InvokeMemberHandler<R, Args>, false), true);
    }
    // The same, keeping the adjustment even for a null function.
    template <class R>
    void ConnectAdjusted(R* receiver, void (R::*fn)(Args&))
    {
        AppendHandler(MakeMember<R>(receiver, fn, &InvokeMemberHandlerAdjusted<R, Args>, true), true);
    }
    // Connects a free function that takes the receiver as its context.
    template <class R>
    void ConnectFunction(R* receiver, void (*fn)(R*, Args&))
    {
        AppendHandler(MakeFunction<R>(receiver, fn), true);
    }
    // Appends without the duplicate test.
    template <class R>
    void AddHandler(R* receiver, void (R::*fn)(Args&))
    {
        AppendHandler(MakeMember<R>(receiver, fn, &InvokeMemberHandler<R, Args>, false), false);
    }
    template <class R>
    void AddHandlerAdjusted(R* receiver, void (R::*fn)(Args&))
    {
        AppendHandler(MakeMember<R>(receiver, fn, &InvokeMemberHandlerAdjusted<R, Args>, true), false);
    }
    using YEventBase::AddHandler;

    // Runs the handlers now on the calling thread, in connection order; true when at least
    // one returned normally.
    bool ExecuteImmediately(Args& args) { return Deliver(&args, "YEvent::ExecuteImmediately"); }
    bool ExecuteImmediately(Args* args) { return Deliver(args, "YEvent::ExecuteImmediately"); }

    // Queues a copy of the record on the dispatcher (written into the record's first field).
    // False, with nothing queued and the record unchanged, when there are no handlers.
    bool Post(EventDispatcher* dispatcher, Args& args);
    // Posts on the record's dispatcher, or runs the handlers at once when it is null.
    bool PostOrExecute(const Args& args)
    {
        Args copy = args;
        if (copy.dispatcher)
            return Post(copy.dispatcher, copy);
        return ExecuteImmediately(copy);
    }

    void ExecutePendingEvent() override
    {
        Args copy;
        if (!PopPending(&copy))
            return;
        Deliver(&copy, "YEvent::ExecutePendingEvent");
    }

private:
    template <class R, class Fn>
    static YEventHandler MakeMember(R* receiver, Fn fn, YEventHandler::Thunk thunk, bool keepAdjustment)
    {
        YEventHandler h;
        h.receiver = receiver;
        h.StoreFunction(fn);
        h.adjustment = (fn || keepAdjustment) ? ReceiverAdjustment(receiver) : 0;
        h.thunk = thunk;
        return h;
    }
    template <class R>
    static YEventHandler MakeFunction(R* receiver, void (*fn)(R*, Args&))
    {
        YEventHandler h;
        h.receiver = receiver;
        h.StoreFunction(fn);
        h.adjustment = fn ? ReceiverAdjustment(receiver) : 0;
        h.thunk = &InvokeFunctionHandler<R, Args>;
        return h;
    }

    alignas(Args) unsigned char m_inlinePending[sizeof(Args)];
};

// The list of queued calls: one entry per queued call, in posting order.
class EventDispatcher {
public:
    EventDispatcher() = default;
    // Frees the list without running what is still queued (those events forget their calls).
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Under the global lock: appends the event (no test for presence).
    void Add(YEventBase* event);
    // Under the global lock: removes every entry of the event; the list does not shrink.
    void Remove(YEventBase* event);
    // Runs the calls queued before the drain began, oldest first, one call per entry; calls
    // posted meanwhile wait for the next drain.
    void Drain();

    int32_t GetCount() const;
    int32_t GetCapacity() const;

private:
    SmallArray<YEventBase*, 32, false> m_events;
};

// The one dispatcher every post of the system goes to. It lives for the whole process.
EventDispatcher& GetGlobalEventDispatcher();

template <class Args>
bool YEvent<Args>::Post(EventDispatcher* dispatcher, Args& args)
{
    GlobalLockScope lock;
    if (!HasHandlersLocked())
        return false;
    SetDispatcherLocked(dispatcher);
    static_cast<YEventArgs&>(args).dispatcher = dispatcher;
    PushPending(&args);
    if (dispatcher)
        dispatcher->Add(this);
    return true;
}

// --- event processing, reached upward (bound by the window system) ----------------------------

// The window system's event processing. Until bound: on the GUI thread (the process's first
// thread), unless the fatal-box flag is set, under GuiLock: flush-to-zero and
// denormals-are-zero, then a drain of the global dispatcher; on any other thread it returns
// at once. Exceptions never leave it.
using ProcessEventsFunction = void (*)();
void BindProcessEvents(ProcessEventsFunction function);  // null restores the default
void ProcessEvents();
void DefaultProcessEvents();
// True on the thread that processes events (the process's first thread).
bool IsGuiThread();

// Tells the event processing that work waits for it (a call queued on a dispatcher, a window's
// pending invalidation, a value a worker wrote for the GUI thread's tick to show), so that every
// GUI timer that idles ticks at once. Any thread; the bound function takes no lock of the event
// system. Until bound: nothing.
using EventWorkWaitingFunction = void (*)();
void BindEventWorkWaiting(EventWorkWaitingFunction function);  // null restores the default
void NotifyEventWorkWaiting();

// The first top-level window's message pump: dispatches pending window messages and returns
// their number. Until bound: nothing, 0.
using MessagePumpFunction = int32_t (*)();
void BindFirstWindowMessagePump(MessagePumpFunction function);  // null restores the default
int32_t PumpFirstWindowMessages();

// The GUI setting "UsePerformanceCores". Until bound: true.
using UsePerformanceCoresFunction = bool (*)();
void BindUsePerformanceCores(UsePerformanceCoresFunction function);  // null restores the default
bool GetUsePerformanceCores();
