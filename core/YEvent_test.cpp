/*
 * Exercises events that call handlers at once or through a dispatcher's queue, from connection to
 * teardown. Receivers append to a shared log or count their calls, so a test can check which
 * handlers ran, in which order and with which argument. Posting puts a call on a dispatcher, and
 * the handlers run when that dispatcher is drained or the GUI thread processes events. Events,
 * receivers and dispatchers refer to one another, so several tests destroy one of them, or change
 * connections, while the others are in use. Function bindings are global to the process, so a test
 * that sets one resets it to null.
 */
#include "core/YEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"

namespace {

using Event = YEvent<EventArgument>;

// Records every call as "<name>:<extra>".
class Recorder : public YEventReceiver {
public:
    // Both pointers are stored as they come: the log must outlive the recorder, and the name must
    // stay valid too, which string literals do.
    explicit Recorder(std::vector<std::string>* log, const char* name = "r") : log(log), name(name) {}
    void OnEvent(EventArgument& a) { log->push_back(std::string(name) + ":" + std::to_string(a.extra)); }
    // The '!' in place of ':' shows in the log which function ran: with name "a" and extra 1,
    // OnEvent writes "a:1" and this one "a!1".
    void OnOther(EventArgument& a) { log->push_back(std::string(name) + "!" + std::to_string(a.extra)); }
    void Throw(EventArgument&) { throw YException("handler failed"); }
    void ThrowForeign(EventArgument&) { throw std::runtime_error("foreign"); }

    std::vector<std::string>* log;
    const char* name;
};

// Leaves the record's dispatcher at its default, which PostOrExecute takes as a call to run
// immediately.
EventArgument Arg(intptr_t extra)
{
    EventArgument a;
    a.extra = extra;
    return a;
}

// The global lock is switched on for these tests, as in a running program.
class YEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the state found before the test, so TearDown can put it back whatever it was.
        m_started = IsLibraryStarted();
        SetLibraryStarted(true);
    }
    void TearDown() override { SetLibraryStarted(m_started); }

    // As a fixture member it outlives the recorders local to a test body, which hold a pointer to
    // it.
    std::vector<std::string> log;

private:
    bool m_started = false;
};

}  // namespace

TEST_F(YEventTest, HandlersRunInConnectionOrderAndDuplicatesFollowTheConnectKind)
{
    Event event;
    Recorder a(&log, "a"), b(&log, "b");
    event.Connect(&a, &Recorder::OnEvent);
    event.Connect(&b, &Recorder::OnEvent);
    event.Connect(&a, &Recorder::OnEvent);  // same receiver and function: kept once
    event.Connect(&a, &Recorder::OnOther);  // another function of the same receiver
    EXPECT_EQ(event.GetHandlerCount(), 3);
    event.AddHandler(&b, &Recorder::OnEvent);  // no duplicate test: twice
    EXPECT_EQ(event.GetHandlerCount(), 4);

    EventArgument arg = Arg(1);
    EXPECT_TRUE(event.ExecuteImmediately(arg));
    // The second Connect of a's OnEvent neither adds a call nor moves the first one, so "a:1"
    // stays in front. The record from AddHandler comes last and gives the second "b:1".
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a!1", "b:1"}));
    EXPECT_EQ(a.GetEventCount(), 1);  // each event is listed once in a receiver
}

TEST_F(YEventTest, HandlerArrayKeepsTwoInlineAndGrowsToFour)
{
    Event event;
    Recorder r1(&log), r2(&log), r3(&log);
    event.Connect(&r1, &Recorder::OnEvent);
    event.Connect(&r2, &Recorder::OnEvent);
    EXPECT_EQ(event.GetHandlerCapacity(), 2);
    // The third handler is the first that does not fit in the two inline places.
    event.Connect(&r3, &Recorder::OnEvent);
    EXPECT_EQ(event.GetHandlerCapacity(), 4);
}

TEST_F(YEventTest, FailingHandlersDoNotStopDelivery)
{
    Event event;
    Recorder r(&log, "r");
    EventArgument arg = Arg(5);
    EXPECT_FALSE(event.ExecuteImmediately(arg));  // no handlers

    event.Connect(&r, &Recorder::Throw);
    EXPECT_FALSE(event.ExecuteImmediately(arg));  // the only handler threw
    event.Connect(&r, &Recorder::ThrowForeign);
    event.Connect(&r, &Recorder::OnEvent);
    // Two of the three handlers throw, one of them a type other than YException. The result is
    // still true because OnEvent completed; it was false above, when no handler did.
    EXPECT_TRUE(event.ExecuteImmediately(arg));
    EXPECT_EQ(log, (std::vector<std::string>{"r:5"}));
}

TEST_F(YEventTest, HandlerConnectedDuringDeliveryRunsNextTime)
{
    struct Grower : YEventReceiver {
        Event* event = nullptr;
        Recorder* late = nullptr;
        // Connects to the very event that is calling it. The second delivery runs this again, but
        // Connect keeps the same pair once, so the late recorder logs a single "late:2".
        void OnEvent(EventArgument&) { event->Connect(late, &Recorder::OnEvent); }
    };
    Event event;
    Recorder late(&log, "late");
    Grower grower;
    grower.event = &event;
    grower.late = &late;
    event.Connect(&grower, &Grower::OnEvent);
    EventArgument arg = Arg(1);
    event.ExecuteImmediately(arg);
    EXPECT_TRUE(log.empty());
    arg.extra = 2;
    event.ExecuteImmediately(arg);
    EXPECT_EQ(log, (std::vector<std::string>{"late:2"}));
}

TEST_F(YEventTest, HandlerThatDisconnectsOthersDuringDeliveryStopsAtTheCurrentEnd)
{
    struct Cutter : YEventReceiver {
        Event* event = nullptr;
        std::vector<std::unique_ptr<Recorder>>* victims = nullptr;
        void OnEvent(EventArgument&) { victims->clear(); }  // destroys receivers: handlers go
    };
    // Declared before the receivers and therefore destroyed after them, so they disconnect from an
    // event that still exists.
    Event event;
    Cutter cutter;
    std::vector<std::unique_ptr<Recorder>> victims;
    cutter.event = &event;
    cutter.victims = &victims;
    event.Connect(&cutter, &Cutter::OnEvent);
    // With the cutter in front this makes seven handlers. The first call destroys the receivers of
    // the other six, so a delivery that kept to the count it started with would go on to call
    // destroyed objects.
    for (int i = 0; i < 6; ++i) {
        victims.push_back(std::make_unique<Recorder>(&log));
        event.Connect(victims.back().get(), &Recorder::OnEvent);
    }
    EventArgument arg = Arg(0);
    EXPECT_TRUE(event.ExecuteImmediately(arg));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(event.GetHandlerCount(), 1);
}

TEST_F(YEventTest, DestroyingAReceiverDisconnectsItEverywhere)
{
    Event e1, e2;
    Recorder keep(&log, "keep");
    auto gone = std::make_unique<Recorder>(&log, "gone");
    e1.Connect(&keep, &Recorder::OnEvent);
    // AddHandler makes no duplicate test, so e1 holds 1 + 4 = 5 handlers, which takes the capacity
    // past 4 to 8. The receiver still lists e1 once, hence an event count of 2 with e2.
    for (int i = 0; i < 4; ++i)
        e1.AddHandler(gone.get(), &Recorder::OnEvent);
    e2.Connect(gone.get(), &Recorder::OnEvent);
    EXPECT_EQ(e1.GetHandlerCapacity(), 8);
    EXPECT_EQ(gone->GetEventCount(), 2);

    // A single destruction has to remove all four records from e1 and the one from e2; any record
    // left behind would point to a freed receiver in the deliveries below.
    gone.reset();
    EXPECT_EQ(e1.GetHandlerCount(), 1);
    EXPECT_EQ(e1.GetHandlerCapacity(), 2);  // shrunk back inline when a quarter full
    EXPECT_EQ(e2.GetHandlerCount(), 0);
    EventArgument arg = Arg(3);
    e1.ExecuteImmediately(arg);
    e2.ExecuteImmediately(arg);
    EXPECT_EQ(log, (std::vector<std::string>{"keep:3"}));
}

TEST_F(YEventTest, DestroyingAnEventRemovesItFromReceiversAndDropsItsQueuedCalls)
{
    EventDispatcher dispatcher;
    Recorder r(&log, "r");
    Event survivor;
    survivor.Connect(&r, &Recorder::OnOther);
    {
        // The inner block ends this event's life while the dispatcher, the receiver and the other
        // event live on, with one queued call from each event.
        Event doomed;
        doomed.Connect(&r, &Recorder::OnEvent);
        EXPECT_EQ(r.GetEventCount(), 2);
        EventArgument a1 = Arg(1), a2 = Arg(2);
        EXPECT_TRUE(doomed.Post(&dispatcher, a1));
        EXPECT_TRUE(survivor.Post(&dispatcher, a2));
        EXPECT_EQ(dispatcher.GetCount(), 2);
    }
    EXPECT_EQ(r.GetEventCount(), 1);
    EXPECT_EQ(dispatcher.GetCount(), 1);
    dispatcher.Drain();
    // Only the call with extra 2 is left, and it went to OnOther, hence the '!'.
    EXPECT_EQ(log, (std::vector<std::string>{"r!2"}));
}

TEST_F(YEventTest, QueuedCallsRunInPostingOrderAcrossEvents)
{
    EventDispatcher dispatcher;
    Event e1, e2;
    Recorder r1(&log, "one"), r2(&log, "two");
    e1.Connect(&r1, &Recorder::OnEvent);
    e2.Connect(&r2, &Recorder::OnEvent);
    // Posts alternate between the events: 1, 10, 2, 20, 3, 30. Draining one event completely
    // before the other would give one:1, one:2, one:3 first and fail the check below.
    for (int i = 1; i <= 3; ++i) {
        EventArgument a = Arg(i);
        ASSERT_TRUE(e1.Post(&dispatcher, a));
        EXPECT_EQ(a.dispatcher, &dispatcher);  // written into the caller's record
        EventArgument b = Arg(10 * i);
        ASSERT_TRUE(e2.Post(&dispatcher, b));
    }
    EXPECT_EQ(e1.GetPendingCount(), 3);
    EXPECT_EQ(e1.GetPendingCapacity(), 4);
    EXPECT_EQ(e1.GetDispatcher(), &dispatcher);
    EXPECT_TRUE(log.empty());
    dispatcher.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"one:1", "two:10", "one:2", "two:20", "one:3", "two:30"}));
    EXPECT_EQ(e1.GetPendingCount(), 0);
    EXPECT_EQ(dispatcher.GetCount(), 0);
}

// Every queued call tells the event processing that work waits for it, from the posting
// thread; a post that queues nothing tells nothing.
TEST_F(YEventTest, AQueuedCallTellsTheEventProcessingThatWorkWaits)
{
    // Static because the binding takes a plain function pointer, and a lambda that converts to one
    // cannot capture a local. It is atomic since the posting thread increments it, and set to 0
    // below because a static keeps its value if the test runs again in the same process.
    static std::atomic<int> told{0};
    told = 0;
    BindEventWorkWaiting(+[] { ++told; });
    EventDispatcher dispatcher;
    Event event, unheard;
    Recorder r(&log);
    event.Connect(&r, &Recorder::OnEvent);
    std::thread([&] {
        EventArgument a = Arg(1);
        event.Post(&dispatcher, a);
        // This event has no handlers, so its post queues nothing and the count stays at 1.
        EventArgument b = Arg(2);
        unheard.Post(&dispatcher, b);
    }).join();
    EXPECT_EQ(told.load(), 1);
    NotifyEventWorkWaiting();
    EXPECT_EQ(told.load(), 2);
    BindEventWorkWaiting(nullptr);
    NotifyEventWorkWaiting();
    EXPECT_EQ(told.load(), 2);
    dispatcher.Drain();
    EXPECT_EQ(log, std::vector<std::string>{"r:1"});
}

TEST_F(YEventTest, PostWithoutHandlersQueuesNothingAndLeavesTheRecord)
{
    EventDispatcher dispatcher, other;
    Event event;
    EventArgument a = Arg(1);
    // Set to a different dispatcher beforehand, so that a post which wrote into the record would
    // show.
    a.dispatcher = &other;
    EXPECT_FALSE(event.Post(&dispatcher, a));
    EXPECT_EQ(a.dispatcher, &other);
    EXPECT_EQ(dispatcher.GetCount(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
}

TEST_F(YEventTest, CallPostedDuringADrainWaitsForTheNextDrain)
{
    struct Reposter : YEventReceiver {
        Event* event = nullptr;
        EventDispatcher* dispatcher = nullptr;
        int calls = 0;
        void OnEvent(EventArgument& a)
        {
            ++calls;
            // Each call posts its successor, extra 0 then 1 and so on. If a drain also ran calls
            // posted while it was under way, it would never end here.
            EventArgument again = Arg(a.extra + 1);
            event->Post(dispatcher, again);
        }
    };
    EventDispatcher dispatcher;
    Event event;
    Reposter r;
    r.event = &event;
    r.dispatcher = &dispatcher;
    event.Connect(&r, &Reposter::OnEvent);
    EventArgument a = Arg(0);
    event.Post(&dispatcher, a);
    dispatcher.Drain();
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(dispatcher.GetCount(), 1);
    dispatcher.Drain();
    EXPECT_EQ(r.calls, 2);
}

TEST_F(YEventTest, ClearPendingDropsOnlyThatEventsCalls)
{
    EventDispatcher dispatcher;
    Event e1, e2;
    Recorder r(&log, "r");
    e1.Connect(&r, &Recorder::OnEvent);
    e2.Connect(&r, &Recorder::OnOther);
    // The calls of the two events alternate in the queue, so e1's entries are taken out from
    // between e2's. The remaining 2 and 4 must keep their order.
    EventArgument a1 = Arg(1), a2 = Arg(2), a3 = Arg(3), a4 = Arg(4);
    e1.Post(&dispatcher, a1);
    e2.Post(&dispatcher, a2);
    e1.Post(&dispatcher, a3);
    e2.Post(&dispatcher, a4);
    e1.ClearPending();
    EXPECT_EQ(e1.GetPendingCount(), 0);
    EXPECT_EQ(dispatcher.GetCount(), 2);
    dispatcher.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"r!2", "r!4"}));
}

TEST_F(YEventTest, PostOrExecuteChoosesByTheRecordsDispatcher)
{
    EventDispatcher dispatcher;
    Event event;
    Recorder r(&log, "r");
    EventArgument now = Arg(1);
    EXPECT_FALSE(event.PostOrExecute(now));
    event.Connect(&r, &Recorder::OnEvent);
    EXPECT_TRUE(event.PostOrExecute(now));
    EXPECT_EQ(log, (std::vector<std::string>{"r:1"}));

    EventArgument later = Arg(2);
    later.dispatcher = &dispatcher;
    EXPECT_TRUE(event.PostOrExecute(later));
    // Success here means queued, not run: the log still holds just the entry of the immediate call
    // until the drain.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(event.GetPendingCount(), 1);
    dispatcher.Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"r:1", "r:2"}));
}

TEST_F(YEventTest, DispatcherHoldsThirtyTwoCallsInlineAndTheThirtyThirdGrowsItTo64)
{
    EventDispatcher dispatcher;
    Event event;
    Recorder r(&log, "r");
    event.Connect(&r, &Recorder::OnEvent);
    for (int i = 0; i < 32; ++i) {
        EventArgument a = Arg(i);
        event.Post(&dispatcher, a);
    }
    EXPECT_EQ(dispatcher.GetCapacity(), 32);
    // Extra values start at 0, so 32 marks the thirty-third call, the first beyond the inline
    // places.
    EventArgument a = Arg(32);
    event.Post(&dispatcher, a);
    EXPECT_EQ(dispatcher.GetCapacity(), 64);
    dispatcher.Drain();
    ASSERT_EQ(log.size(), 33u);
    EXPECT_EQ(log.front(), "r:0");
    EXPECT_EQ(log.back(), "r:32");
    EXPECT_EQ(dispatcher.GetCapacity(), 64);  // the list does not shrink
}

TEST_F(YEventTest, FreeFunctionHandlersGetTheirReceiverAsContext)
{
    Event event;
    Recorder r(&log, "ctx");
    // One variable holds the function pointer, so both connections below pass the same address and
    // count as duplicates.
    void (*forward)(Recorder*, EventArgument&) = [](Recorder* self, EventArgument& a) { self->OnEvent(a); };
    event.ConnectFunction(&r, forward);
    event.ConnectFunction(&r, forward);  // the same function again: kept once
    EventArgument a = Arg(9);
    event.ExecuteImmediately(a);
    EXPECT_EQ(log, (std::vector<std::string>{"ctx:9"}));
}

TEST_F(YEventTest, ReceiverBehindAnotherBaseIsCalledOnItself)
{
    struct Payload {
        virtual ~Payload() = default;
        int value = 42;
    };
    // Payload comes first and holds data, so the receiver part normally does not start at the
    // address of the whole object. A handler called with the unadjusted receiver pointer would not
    // find 42 in value.
    struct Mixed : Payload, YEventReceiver {
        int seen = 0;
        void OnEvent(EventArgument&) { seen = value; }
    };
    Event event;
    Mixed m;
    event.Connect(&m, &Mixed::OnEvent);
    EventArgument a = Arg(0);
    event.ExecuteImmediately(a);
    EXPECT_EQ(m.seen, 42);
}

TEST_F(YEventTest, ConnectingAndDisconnectingWhileAnotherThreadDelivers)
{
    Event event;
    std::atomic<int64_t> calls{0};
    struct Counter : YEventReceiver {
        std::atomic<int64_t>* calls = nullptr;
        void OnEvent(EventArgument&) { calls->fetch_add(1); }
    };
    // Stays connected throughout, so each delivery has at least one handler that completes. Both
    // the true results and the lower bound on calls rest on that.
    Counter steady;
    steady.calls = &calls;
    event.Connect(&steady, &Counter::OnEvent);

    // The receivers outlive the churn: a record read just before its disconnection may still
    // be called, so only the handler array is what changes under the deliverer.
    std::vector<std::unique_ptr<Counter>> pool;
    // Eight receivers and the steady one make nine handlers, one more than a capacity of 8 holds.
    for (int k = 0; k < 8; ++k) {
        pool.push_back(std::make_unique<Counter>());
        pool.back()->calls = &calls;
    }
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int i = 0; i < 3000; ++i) {
            for (auto& r : pool)
                event.Connect(r.get(), &Counter::OnEvent);  // grows the array: 16 ...
            for (auto& r : pool)
                event.Disconnect(r.get());  // ... and shrinks it back
        }
        done = true;
    });
    int64_t deliveries = 0;
    while (!done.load()) {
        EventArgument a = Arg(0);
        EXPECT_TRUE(event.ExecuteImmediately(a));
        ++deliveries;
    }
    churn.join();
    // Not an equality: deliveries that met connected pool receivers added further calls.
    EXPECT_GE(calls.load(), deliveries);
    EXPECT_EQ(event.GetHandlerCount(), 1);
}

TEST_F(YEventTest, QueuedCallsRunOnlyWhenTheGuiThreadProcessesEvents)
{
    ASSERT_TRUE(IsGuiThread());
    Event event;
    // Zero stands for "not run yet"; the handler stores a hash of the id of the thread it runs on.
    std::atomic<uint64_t> ranOn{0};
    struct Where : YEventReceiver {
        std::atomic<uint64_t>* ranOn = nullptr;
        void OnEvent(EventArgument&) { ranOn->store(std::hash<std::thread::id>()(std::this_thread::get_id())); }
    };
    Where w;
    w.ranOn = &ranOn;
    event.Connect(&w, &Where::OnEvent);
    EventArgument a = Arg(0);
    ASSERT_TRUE(event.Post(&GetGlobalEventDispatcher(), a));

    std::thread worker([] { ProcessEvents(); });  // returns at once off the GUI thread
    worker.join();
    EXPECT_EQ(ranOn.load(), 0u);
    // Processing on the worker must leave the call queued, not drop it.
    EXPECT_EQ(event.GetPendingCount(), 1);

    ProcessEvents();
    EXPECT_EQ(ranOn.load(), std::hash<std::thread::id>()(std::this_thread::get_id()));
    EXPECT_EQ(event.GetPendingCount(), 0);
}

TEST_F(YEventTest, BoundEventProcessingReplacesTheDefault)
{
    static int boundCalls = 0;
    boundCalls = 0;
    BindProcessEvents(+[] { ++boundCalls; });
    ProcessEvents();
    // Unbound before the checks, so later tests get the default processing again.
    BindProcessEvents(nullptr);
    EXPECT_EQ(boundCalls, 1);
    EXPECT_EQ(PumpFirstWindowMessages(), 0);
    EXPECT_TRUE(GetUsePerformanceCores());
    BindUsePerformanceCores(+[] { return false; });
    EXPECT_FALSE(GetUsePerformanceCores());
    BindUsePerformanceCores(nullptr);
}
