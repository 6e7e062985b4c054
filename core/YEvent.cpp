/*
 * Keeps events and receivers linked in both directions, delivers calls, and drains queued ones. An
 * event lists its handlers and each receiver lists its events, so whichever dies first can unlink
 * itself from the other. A posted call is stored as bytes in its event, plus one entry in a
 * dispatcher; Drain takes an entry and has the event pop and deliver its oldest record. The global
 * lock guards these lists and is taken again in nested calls, so it must be re-entrant. Function
 * pointers at the end let higher layers plug in their own event processing.
 */
#include "core/YEvent.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/Upward.h"
#include "core/YException.h"
#include "platform/Cpu.h"
#include "platform/Threads.h"

// --- YEventReceiver ---------------------------------------------------------------------------

YEventReceiver::~YEventReceiver()
{
    if (m_events.count > 0) {
        GlobalLockScope lock;
        DisconnectAll();
    }
    m_events.Release();
}

// An event is listed once however many handlers the receiver has on it, which is why RemoveEvent
// can stop at the first match.
void YEventReceiver::AddEvent(YEventBase* event)
{
    GlobalLockScope lock;
    for (int32_t i = 0; i < m_events.count; ++i)
        if (m_events[i] == event)
            return;
    // capacity = count + 1 while below 5, else the next power of two above the count
    m_events.Append(event);
}

void YEventReceiver::RemoveEvent(YEventBase* event)
{
    GlobalLockScope lock;
    for (int32_t i = 0; i < m_events.count; ++i) {
        if (m_events[i] != event)
            continue;
        m_events.RemoveAt(i, false);
        int32_t n = m_events.count;
        // Shrinks only once three quarters are free, so that alternating adds and removes do not
        // reallocate each time. With capacity 8, falling to 3 entries keeps the block (8 < 12),
        // while falling to 2 reserves 2.
        if (m_events.capacity >= 4 * n && m_events.capacity > 0) {
            int32_t target = n < 6 ? n : ArrayPowerOfTwoAtLeast(n);
            if (target != m_events.capacity)
                m_events.Reserve(target);
        }
        return;
    }
}

void YEventReceiver::DisconnectAll()
{
    GlobalLockScope lock;
    // Disconnect calls back into RemoveEvent, which shortens this list during the loop, so the
    // first entry is taken anew each round instead of counting an index. A round that removed
    // nothing would repeat forever, hence the direct removal below.
    while (m_events.count > 0) {
        YEventBase* event = m_events[0];
        int32_t before = m_events.count;
        event->Disconnect(this);
        // Keep the invariant even if the event held no handler of ours.
        if (m_events.count == before && m_events.count > 0 && m_events[0] == event)
            RemoveEvent(event);
    }
}

int32_t YEventReceiver::GetEventCount() const
{
    GlobalLockScope lock;
    return m_events.count;
}

int32_t YEventReceiver::GetEventCapacity() const
{
    GlobalLockScope lock;
    return m_events.capacity;
}

// --- YEventHandler ----------------------------------------------------------------------------

bool YEventHandler::HasFunction() const
{
    // StoreFunction clears the whole array before copying, so bytes beyond a shorter pointer are
    // zero and cannot make a null function look set.
    for (unsigned char b : function)
        if (b != 0)
            return true;
    return false;
}

// --- YEventBase -------------------------------------------------------------------------------

YEventBase::YEventBase(int32_t argumentSize, void* inlinePending)
    : m_pending(nullptr), m_pendingInline(static_cast<unsigned char*>(inlinePending)), m_argumentSize(argumentSize)
{
}

YEventBase::~YEventBase()
{
    // An event that was never connected or posted skips the lock altogether.
    if (m_dispatcher || m_handlers.count > 0) {
        GlobalLockScope lock;
        // Entries exist only while calls are pending, so a dispatcher that is gone by now is
        // never touched for an event without pending calls.
        if (m_dispatcher && m_pendingCount > 0)
            m_dispatcher->Remove(this);
        // A receiver with several handlers here gets several calls; those after the first find
        // nothing to remove.
        for (int32_t i = 0; i < m_handlers.count; ++i)
            if (YEventReceiver* r = m_handlers[i].receiver)
                r->RemoveEvent(this);
    }
    // The inline buffer is part of the derived event object and must never reach free.
    if (m_pending && m_pending != m_pendingInline)
        std::free(m_pending);
    m_pending = nullptr;
    m_pendingCapacity = 0;
    m_pendingCount = 0;
    m_handlers.Release();
}

void YEventBase::AppendHandler(const YEventHandler& record, bool testDuplicate)
{
    GlobalLockScope lock;
    if (testDuplicate) {
        // For a null function the adjustment is ignored: Connect stores 0 and ConnectAdjusted the
        // real offset, yet both records count as the same.
        bool nullFunction = !record.HasFunction();
        for (int32_t i = 0; i < m_handlers.count; ++i) {
            const YEventHandler& h = m_handlers[i];
            if (h.receiver == record.receiver && h.SameFunction(record) &&
                (h.adjustment == record.adjustment || nullFunction))
                return;
        }
    }
    // capacity = count + 1 while below 2, else the next power of two above the count
    m_handlers.Append(record);
    if (record.receiver)
        record.receiver->AddEvent(this);
}

void YEventBase::AddHandler(const YEventHandler& record)
{
    AppendHandler(record, false);
}

void YEventBase::Disconnect(YEventReceiver* receiver)
{
    GlobalLockScope lock;
    bool removed = false;
    // The index stays put after a removal, because the next record has moved into its place.
    for (int32_t i = 0; i < m_handlers.count;) {
        if (m_handlers[i].receiver != receiver) {
            ++i;
            continue;
        }
        // RemoveAt's shrink: to the count below 3, else the next power of two not below it,
        // when the capacity is at least four times the count.
        m_handlers.RemoveAt(i, true);
        removed = true;
    }
    // The back link goes only after all of the receiver's handlers are gone, and only if there
    // were some. A null receiver has no list to update.
    if (removed && receiver)
        receiver->RemoveEvent(this);
}

bool YEventBase::Deliver(void* args, const YString& label)
{
    int32_t count;
    {
        GlobalLockScope lock;
        // Taken once, so handlers that keep connecting more cannot prolong this delivery without
        // end.
        count = m_handlers.count;
    }
    bool delivered = false;
    for (int32_t i = 0; i < count; ++i) {
        YEventHandler handler;
        {
            // The array may move or shrink while handlers run: read the record afresh and
            // never past the current end.
            GlobalLockScope lock;
            // If the first of three handlers disconnects the other two, the count is 1 when i
            // reaches 1 and the loop ends here.
            if (i >= m_handlers.count)
                break;
            // A copy, so that the call can run without the lock and does not depend on the array
            // staying where it is.
            handler = m_handlers[i];
        }
        try {
            handler.Invoke(args);
            // Reached only when the call returned; if all handlers throw, the result stays false.
            delivered = true;
        } catch (const YException&) {
            // dropped: a handler's failure does not stop the others
        } catch (...) {
            ReportSystemException(label);
        }
    }
    return delivered;
}

void YEventBase::PushPending(const void* args)
{
    const size_t size = static_cast<size_t>(m_argumentSize);
    // Records lie back to back, oldest first. Three posts in a row give capacity 1 (the inline
    // buffer), then 2 and 4 on the heap. The buffer does not shrink afterwards, so capacity 1
    // always means inline.
    if (m_pendingCount == m_pendingCapacity) {
        // 1 while empty, 2 for one, else the next power of two above the count
        int32_t capacity = m_pendingCount == 0 ? 1 : ArrayGrownCapacity(m_pendingCount);
        unsigned char* block;
        if (capacity == 1) {
            block = m_pendingInline;
        } else {
            // No member has changed yet, so a failed allocation leaves the records already queued
            // intact.
            block = static_cast<unsigned char*>(std::malloc(size * static_cast<size_t>(capacity)));
            if (!block)
                throw std::bad_alloc();
        }
        if (m_pending && m_pendingCount > 0 && block != m_pending)
            std::memcpy(block, m_pending, size * static_cast<size_t>(m_pendingCount));
        // The old block is freed only after its records were copied.
        if (m_pending && m_pending != m_pendingInline && m_pending != block)
            std::free(m_pending);
        m_pending = block;
        m_pendingCapacity = capacity;
    }
    // A byte copy is enough because YEvent accepts only trivially copyable argument records.
    std::memcpy(m_pending + size * static_cast<size_t>(m_pendingCount), args, size);
    ++m_pendingCount;
}

bool YEventBase::PopPending(void* out)
{
    GlobalLockScope lock;
    // Can happen during a drain: if ClearPending runs after the entry was taken but before this
    // call, there is no record left and nothing is delivered.
    if (m_pendingCount < 1)
        return false;
    const size_t size = static_cast<size_t>(m_argumentSize);
    std::memcpy(out, m_pending, size);
    --m_pendingCount;
    // Moves the remaining records to the front, so the oldest is always at offset 0.
    if (m_pendingCount > 0)
        std::memmove(m_pending, m_pending + size, size * static_cast<size_t>(m_pendingCount));
    return true;
}

// Called by a dying dispatcher. Clearing the pointer keeps ClearPending and the event's destructor
// from calling Remove on it later.
void YEventBase::ForgetPendingLocked()
{
    m_pendingCount = 0;
    m_dispatcher = nullptr;
}

void YEventBase::ClearPending()
{
    GlobalLockScope lock;
    if (m_pendingCount > 0) {
        // Entries and records must go together, or the dispatcher would keep entries that have no
        // call behind them.
        if (m_dispatcher)
            m_dispatcher->Remove(this);
        m_pendingCount = 0;
    }
}

int32_t YEventBase::GetHandlerCount() const
{
    GlobalLockScope lock;
    return m_handlers.count;
}

int32_t YEventBase::GetHandlerCapacity() const
{
    GlobalLockScope lock;
    return m_handlers.capacity;
}

int32_t YEventBase::GetPendingCount() const
{
    GlobalLockScope lock;
    return m_pendingCount;
}

int32_t YEventBase::GetPendingCapacity() const
{
    GlobalLockScope lock;
    return m_pendingCapacity;
}

EventDispatcher* YEventBase::GetDispatcher() const
{
    GlobalLockScope lock;
    return m_dispatcher;
}

// --- EventDispatcher --------------------------------------------------------------------------

EventDispatcher::~EventDispatcher()
{
    GlobalLockScope lock;
    // An event can be listed several times; after its first entry its dispatcher is null and the
    // others are passed over.
    for (int32_t i = 0; i < m_events.count; ++i)
        if (m_events[i]->m_dispatcher == this)
            m_events[i]->ForgetPendingLocked();
    m_events.Release();
}

// Repeated entries are intended: two posts of one event make two entries, and each lets Drain run
// one call.
void EventDispatcher::Add(YEventBase* event)
{
    {
        GlobalLockScope lock;
        // capacity = count + 1 while below 32, else the next power of two above the count
        m_events.Append(event);
    }
    // This function's own lock is released by now, but Post still holds the global lock around the
    // call, so the bound function runs under it and should be brief.
    NotifyEventWorkWaiting();
}

void EventDispatcher::Remove(YEventBase* event)
{
    GlobalLockScope lock;
    for (int32_t i = 0; i < m_events.count;) {
        if (m_events[i] == event)
            m_events.RemoveAt(i, false);
        else
            ++i;
    }
}

void EventDispatcher::Drain()
{
    int32_t n;
    {
        GlobalLockScope lock;
        // Bounds the drain, so handlers that post again cannot keep it running. With three entries
        // and a first handler that posts a fourth, three calls run and the fourth stays queued.
        n = m_events.count;
    }
    for (int32_t k = 0; k < n; ++k) {
        YEventBase* event;
        {
            GlobalLockScope lock;
            // A handler may have removed entries through ClearPending or by destroying an event,
            // leaving fewer than n.
            if (m_events.count == 0)
                break;
            event = m_events[0];
            m_events.RemoveAt(0, false);
        }
        // Runs without the global lock, with the entry already taken off the list, so the event
        // must stay alive until this call returns.
        event->ExecutePendingEvent();
    }
}

int32_t EventDispatcher::GetCount() const
{
    GlobalLockScope lock;
    return m_events.count;
}

int32_t EventDispatcher::GetCapacity() const
{
    GlobalLockScope lock;
    return m_events.capacity;
}

EventDispatcher& GetGlobalEventDispatcher()
{
    // Never destroyed: events that die during static destruction still find it.
    static EventDispatcher* dispatcher = new EventDispatcher();
    return *dispatcher;
}

// --- event processing and the other upward hooks ----------------------------------------------

namespace {

// Constant initialization makes these null before any dynamic initializer runs, so a function
// bound during static startup is not overwritten. They are atomic because one thread may bind
// while another calls.
constinit std::atomic<ProcessEventsFunction> g_processEvents{nullptr};
constinit std::atomic<EventWorkWaitingFunction> g_eventWorkWaiting{nullptr};
constinit std::atomic<MessagePumpFunction> g_messagePump{nullptr};
constinit std::atomic<UsePerformanceCoresFunction> g_usePerformanceCores{nullptr};

}  // namespace

bool IsGuiThread()
{
    return platform::IsProcessFirstThread();
}

void DefaultProcessEvents()
{
    // Only the GUI thread runs queued calls; workers that reach here return at once.
    if (!IsGuiThread() || IsFatalBoxShown())
        return;
    try {
        // GuiLock is taken before the global lock, which Drain takes inside. Code that needs both
        // must keep this order, or two threads could block each other.
        ScopedLock lock(GuiLock);
        platform::EnableFlushToZero();
        GetGlobalEventDispatcher().Drain();
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException("YWindows::ProcessEvents");
    }
}

void BindEventWorkWaiting(EventWorkWaitingFunction function)
{
    g_eventWorkWaiting.store(function);
}

void NotifyEventWorkWaiting()
{
    // The pointer is loaded once and then tested and called, so a concurrent unbind cannot turn
    // the call into one through null. The functions below do the same.
    if (EventWorkWaitingFunction f = g_eventWorkWaiting.load())
        f();
}

void BindProcessEvents(ProcessEventsFunction function)
{
    g_processEvents.store(function);
}

// A bound function replaces the default entirely, including its thread check, GuiLock and the
// drain.
void ProcessEvents()
{
    if (ProcessEventsFunction f = g_processEvents.load())
        f();
    else
        DefaultProcessEvents();
}

void BindFirstWindowMessagePump(MessagePumpFunction function)
{
    g_messagePump.store(function);
}

int32_t PumpFirstWindowMessages()
{
    if (MessagePumpFunction f = g_messagePump.load())
        return f();
    return 0;
}

void BindUsePerformanceCores(UsePerformanceCoresFunction function)
{
    g_usePerformanceCores.store(function);
}

bool GetUsePerformanceCores()
{
    // Asked afresh on each call, so a changed setting takes effect at the next query.
    if (UsePerformanceCoresFunction f = g_usePerformanceCores.load())
        return f();
    return true;
}
