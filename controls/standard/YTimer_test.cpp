/*
 * Exercises the timers against a clock that the tests move by hand, so no test waits for real
 * time. Step advances that clock and then pumps the messages, which lets the timers that became
 * due tick on the calling thread. Named timers append their name to a log when they tick, and most
 * expectations compare that log, so they check the order of the ticks as well as their number. The
 * last test runs without the fixture, because it needs a process state with no GUI object.
 */
#include "controls/standard/YTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "core/YException.h"
#include "gui/WindowSystem.h"

namespace {

// A timer that names itself in the log it ticks into.
class NamedTimer : public YTimer {
public:
    // In log(log) and name(std::move(name)) the inner name is the parameter, which hides the
    // member.
    NamedTimer(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnTick() override
    {
        // The name is logged before the action runs, since an action may destroy this very timer;
        // no member may be used after the call.
        log.push_back(name);
        if (action)
            action();
    }
    // A reference, so the log must outlive the timer. The fixture owns it, and the timers are
    // locals of the test bodies, which end first.
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> action;
};

class YTimerTest : public WindowTest {
protected:
    // Steps the clock and dispatches what became due.
    void Step(uint32_t milliseconds)
    {
        // The clock has to move first: pumping before the advance would find nothing newly due.
        clock.Advance(milliseconds);
        Pump();
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(YTimerTest, TimersShareOneWindowThatTheLastDestroysAndTheNextMakesAgain)
{
    auto first = std::make_unique<NamedTimer>(log, "first");
    platform::NativeWindow window = YTimer::GetSharedWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(Display().WindowExists(window));
    // With the count already above zero, construction only raises it to 2 and joins the current
    // generation.
    auto second = std::make_unique<NamedTimer>(log, "second");
    EXPECT_EQ(YTimer::GetSharedWindow(), window);

    first->Start(50);
    second->Start(50);
    Step(50);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    // The count falls from 2 to 1, so the window stays and the second timer keeps ticking on it.
    first.reset();
    EXPECT_TRUE(Display().WindowExists(window));
    Step(50);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));

    // This takes the count to 0, which destroys the window and resets the shared handle.
    second.reset();
    EXPECT_FALSE(Display().WindowExists(window));
    EXPECT_EQ(YTimer::GetSharedWindow(), 0u);

    NamedTimer third(log, "third");
    platform::NativeWindow again = YTimer::GetSharedWindow();
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, window);
    EXPECT_TRUE(Display().WindowExists(again));
    third.Start(10);
    Step(10);
    EXPECT_EQ(log.back(), "third");
}

TEST_F(YTimerTest, StartAndStopFollowTheRunningState)
{
    NamedTimer timer(log, "t");
    EXPECT_FALSE(timer.IsRunning());
    timer.Stop();  // stopped: nothing
    EXPECT_FALSE(timer.IsRunning());

    timer.Start(100);
    EXPECT_TRUE(timer.IsRunning());
    // A restart after 60 ms measures the whole interval again from the call.
    Step(60);
    // The restart comes at 60 ms, so the next tick is due at 160. The steps below reach 120, still
    // without a tick, and then 160.
    timer.Start(100);
    Step(60);
    EXPECT_TRUE(log.empty());
    Step(40);
    EXPECT_EQ(log.size(), 1u);
    // Every interval ticks once; a stopped timer no more.
    Step(100);
    EXPECT_EQ(log.size(), 2u);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    Step(500);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(YTimerTest, ATimerStoppedOrDestroyedByAnotherTickIsNeverTicked)
{
    auto victim = std::make_unique<NamedTimer>(log, "victim");
    NamedTimer killer(log, "killer");
    NamedTimer stopper(log, "stopper");
    NamedTimer stopped(log, "stopped");
    // The destructor stops the victim's native timer while its own expiry is already due in the
    // same pump, so that expiry must be dropped.
    killer.action = [&] { victim.reset(); };
    stopper.action = [&] { stopped.Stop(); };
    // All due at the same moment; the killer and the stopper come first.
    killer.Start(20);
    stopper.Start(20);
    victim->Start(20);
    stopped.Start(20);
    // Two rounds: the first shows that the pending expiries are dropped, the second that the two
    // timers do not come back while the others go on.
    Step(20);
    Step(20);
    EXPECT_EQ(log, (std::vector<std::string>{"killer", "stopper", "killer", "stopper"}));
}

TEST_F(YTimerTest, ATickCanRestartOrDestroyItsOwnTimer)
{
    auto self = std::make_unique<NamedTimer>(log, "self");
    NamedTimer restarter(log, "restarter");
    // The first tick at 10 ms restarts the timer with 30 ms, so the next is due at 40: nothing at
    // 30, one tick at 40.
    restarter.action = [&] { restarter.Start(30); };
    self->action = [&] { self.reset(); };
    self->Start(10);
    restarter.Start(10);
    Step(10);
    EXPECT_EQ(self, nullptr);
    Step(20);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "restarter"}));
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "restarter", "restarter"}));
}

// An idling timer sleeps until work waits for the GUI thread, whichever thread says so; one wake
// ticks every idling timer at once, and a wake during a tick keeps its timer at its interval.
TEST_F(YTimerTest, AnIdlingTimerTicksOnlyOnceWorkWaitsForIt)
{
    NamedTimer slow(log, "slow");
    NamedTimer fast(log, "fast");
    bool wakeInTick = false;
    for (NamedTimer* timer : {&slow, &fast})
        timer->action = [timer, &wakeInTick] {
            // The wake has to precede Idle within the same tick; that is the case in which Idle
            // leaves the timer at its interval.
            if (wakeInTick)
                NotifyEventWorkWaiting();
            timer->Idle();
        };
    slow.Start(100);
    fast.Start(40);
    const auto ticked = [&](const std::function<void()>& act) {
        log.clear();
        act();
        return log;
    };
    using Names = std::vector<std::string>;
    // The steps share both timers and the clock, so each starts in the state the one before it
    // left, and their order matters. In the first, a single jump of 100 ms passes both intervals,
    // yet each timer ticks once.
    const struct {
        const char* what;
        std::function<void()> act;
        Names ticks;
    } steps[] = {
        {"each at its interval, then idle", [&] { Step(100); }, Names{"slow", "fast"}},
        {"idle for a minute", [&] { Step(60'000); }, Names{}},
        {"work waits, told by another thread",
         [&] {
             // Joining before the pump makes sure the wake has been given by the time messages are
             // dispatched.
             std::thread([] { NotifyEventWorkWaiting(); }).join();
             Pump();
         },
         Names{"slow", "fast"}},
        {"idle again", [&] { Step(1'000); }, Names{}},
        {"a wake during the tick keeps the interval",
         [&] {
             // The wake ticks both timers at once, and each tick wakes again, so both keep their
             // intervals: fast follows after 40 ms and slow after 100.
             wakeInTick = true;
             NotifyEventWorkWaiting();
             Pump();
             // Cleared before the clock moves, so the next tick of each timer really idles it;
             // otherwise fast would tick again at 80 ms.
             wakeInTick = false;
             Step(40);
             Step(60);
         },
         Names{"slow", "fast", "fast", "slow"}},
        {"and then idle", [&] { Step(1'000); }, Names{}},
        {"a restart of an idle timer runs it at its interval",
         [&] {
             // Without its action fast no longer idles, so it ticks at 40 and 80 ms while slow
             // sleeps on.
             fast.action = nullptr;
             fast.Start(40);
             Step(40);
             Step(40);
         },
         Names{"fast", "fast"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(ticked(step.act), step.ticks);
    }
}

TEST_F(YTimerTest, TheBaseTickRunsTheTickEvent)
{
    struct Counter : YEventReceiver {
        void OnTick(EventArgument&) { ++ticks; }
        int32_t ticks = 0;
    } counter;
    YTimer timer;
    timer.Tick.Connect(&counter, &Counter::OnTick);
    timer.Start(25);
    // One millisecond short of the interval; the next steps reach 25 and 50 ms, giving two ticks.
    Step(24);
    EXPECT_EQ(counter.ticks, 0);
    Step(1);
    Step(25);
    EXPECT_EQ(counter.ticks, 2);
}

TEST_F(YTimerTest, TheGuiTimerTickRunsAfterTheQueuedEventsWithTheGuiObjectAsSender)
{
    struct Recorder : YEventReceiver {
        void OnQueued(EventArgument&) { order.push_back("queued"); }
        void OnTick(EventArgument& args)
        {
            order.push_back("tick");
            sender = args.sender;
        }
        std::vector<std::string> order;
        void* sender = nullptr;
    } recorder;
    YEvent<EventArgument> queued;
    queued.Connect(&recorder, &Recorder::OnQueued);
    YWindows* windows = GetGuiObject();
    windows->GuiTimerTick.Connect(&recorder, &Recorder::OnTick);

    EventArgument argument;
    queued.Post(&GetGlobalEventDispatcher(), argument);
    // Moving the clock by the whole GUI timer interval makes the tick due while the posted event
    // is still queued, so one run of the loop decides their order.
    clock.Advance(uint32_t(windows->GetEventTimerInterval()));
    // Runs until no message is left, but at most 20 rounds, so that a source which keeps producing
    // messages cannot hang the test.
    for (int32_t i = 0; i < 20 && system->ProcessPendingMessages() > 0; ++i) {
    }
    EXPECT_EQ(recorder.order, (std::vector<std::string>{"queued", "tick"}));
    EXPECT_EQ(recorder.sender, windows);
}

TEST(YTimerWithoutWindowSystem, TheFirstTimerThrows)
{
    // An assertion rather than an expectation: with a GUI object left over, the constructor could
    // find a window system and succeed.
    ASSERT_EQ(GetGuiObject(), nullptr);
    try {
        YTimer timer;
        FAIL() << "a timer was made without a window system";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not create temporary background window."));
    }
    // The constructor throws before it writes the shared state, so the handle is still 0.
    EXPECT_EQ(YTimer::GetSharedWindow(), 0u);
}
