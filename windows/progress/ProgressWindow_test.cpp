/*
 * Tests the progress window, the sink that carries worker values to it, the binding that opens it
 * and the paced status caption. The fixture swaps the question dialog for a recorder, so a test
 * sets the answer in g_answer and reads the number of questions from g_questions. Tests move time
 * with clock.Advance or clock.Set, and timer work shows after the Pump that follows. Windows are
 * built on the fixture's owner, which outlives them because a test's locals are destroyed before
 * TearDown runs.
 */
#include "windows/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "controls/ControlDialogs.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "gui/VirtualKeys.h"
#include "windows/progress/ProgressWindowControls.h"
#include "windows/progress/ProgressWindows.h"
#include "windows/progress/TimedCaption.h"

using testsupport::Utf8;

namespace {

// Globals, because the recorder is bound as a plain function pointer and has no object to keep its
// state in. SetUp resets both, so one test's questions and answer do not leak into the next.
int g_questions = 0;
bool g_answer = false;

// Answers at once with g_answer, so a cancel never waits for a person. True is the yes that
// cancels the window, false the no that lets the work go on.
bool RecordQuestion(YControl*, const YString&, const YString&)
{
    ++g_questions;
    return g_answer;
}

class ProgressWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The complete set of dialogs is kept before anything is replaced, and only askQuestion
        // changes in the copy. TearDown binds the kept set again, which also undoes what a test
        // binds itself, such as openHelpContextMenu.
        saved = GetControlDialogs();
        ControlDialogs dialogs = saved;
        dialogs.askQuestion = &RecordQuestion;
        BindControlDialogs(dialogs);
        g_questions = 0;
        g_answer = false;
        owner = NewWindow("owner", YPoint{400, 300});
        owner->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the owner window goes while the base fixture is still set up,
        // and the base is taken down last.
        owner.reset();
        BindControlDialogs(saved);
        WindowTest::TearDown();
    }

    // The window is heap-made and held by the test, so a test can destroy it early with reset. It
    // is not shown: a test that needs a native window or a running timer calls Show and Pump
    // itself.
    std::unique_ptr<ProgressWindow> Make(double minimum, double maximum, double value, int32_t stages)
    {
        return std::make_unique<ProgressWindow>(owner.get(), MakeTextPainter("Working", TextLayout::SingleLineVCenter),
                                                minimum, maximum, value, CancelButton::Shown, stages,
                                                YString("Progress"));
    }
    // Reads the text the label holds now without refreshing it, so a test sees whether the window
    // itself updated the statistics.
    static std::string StatisticsText(ProgressWindow& window)
    {
        return Utf8(window.GetStatisticsLabel()->ContentHandle().GetText());
    }
    // Injects the message as if the window system had sent it and pumps, so its effects can be
    // checked as soon as Send returns.
    void Send(YControl& target, platform::NativeMessageCode code, int32_t key = 0, YPoint at = YPoint{0, 0},
              uint8_t keyState = 0)
    {
        platform::NativeMessage message;
        message.window = Native(target);
        message.code = code;
        message.key = key;
        message.x = at.x;
        message.y = at.y;
        message.keyState = keyState;
        Display().Inject(message);
        Pump();
    }

    ControlDialogs saved;
    std::unique_ptr<YControl> owner;
};

// Restores TZ as it was when the scope began.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        // The value is copied into a string before Set runs, because setenv may invalidate the
        // pointer that getenv returned.
        if (const char* was = std::getenv("TZ"))
            previous = std::string(was);
        Set(zone);
    }
    ~TimeZoneScope()
    {
        // An unset TZ and an empty one are different states, so the optional records whether the
        // variable existed and the destructor unsets it when it did not.
        if (previous)
            Set(previous->c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
    }
    // Static, so a test can change the zone again in mid-scope while the scope still holds the
    // value to restore. The C library takes the new zone over at tzset.
    static void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> previous;
};

}  // namespace

TEST_F(ProgressWindowTest, StageCountIsClampedToOneToFourAndShowsThoseStages)
{
    struct Case {
        int32_t asked;
        int32_t shown;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{9, 4}}) {
        SCOPED_TRACE(c.asked);
        auto window = Make(0, 10, 0, c.asked);
        EXPECT_EQ(window->GetStageCount(), c.shown);
        // The loop runs over all possible stages, not only the shown ones: bars and labels beyond
        // the count exist as well and must be hidden. Asked for 9, all four are visible; asked for
        // 0, only index 0 is.
        for (int32_t i = 0; i < ProgressWindow::MaximumStages; ++i) {
            EXPECT_EQ(window->GetBar(i)->TestFlag(ControlFlag::Visible), i < c.shown) << i;
            EXPECT_EQ(window->GetLabel(i)->TestFlag(ControlFlag::Visible), i < c.shown) << i;
        }
    }
}

// A deeper stage counts as one unit of the stage above it, scaled by how far it has come. Block at
// 1 of 4 adds 0.25 to File's 0.5, and File's 0.75 of 1 adds 0.75 to the 3 of stage 0, which gives
// 3.75.
TEST_F(ProgressWindowTest, EachBarAddsTheFractionOfTheStageBelowAndANewValueResetsDeeperStages)
{
    auto window = Make(0, 10, 0, 3);
    window->SetStageValue(3, 0, Repaint::Forced);
    window->SetStage(MakeTextPainter("File", TextLayout::SingleLineVCenter), 0, 1, 0.5, 1, Repaint::Forced);
    window->SetStage(MakeTextPainter("Block", TextLayout::SingleLineVCenter), 0, 4, 1, 2, Repaint::Forced);
    EXPECT_DOUBLE_EQ(window->GetBar(2)->GetSnapshot().value, 1.0);
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetSnapshot().value, 0.75);  // 0.5 + a quarter of stage 2
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetSnapshot().value, 3.75);

    // With Block back at 0 its quarter disappears from both bars above: File shows 0.5 again and
    // stage 0 shows 3 + 0.5.
    window->SetStage(MakeTextPainter("Block", TextLayout::SingleLineVCenter), 0, 4, 0, 2, Repaint::Forced);
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetSnapshot().value, 3.5);

    // A new value at stage 0 means its next unit begins, so stages 1 and 2 fall back to their
    // minimum. Without that the bar would show 4 plus the old fraction of File.
    window->SetStageValue(4, 0, Repaint::Forced);
    EXPECT_DOUBLE_EQ(window->GetStageValue(1), 0.0);
    EXPECT_DOUBLE_EQ(window->GetStageValue(2), 0.0);
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetSnapshot().value, 4.0);

    window->AddStageValue(100, 0, Repaint::Forced);  // clamped to the range
    EXPECT_DOUBLE_EQ(window->GetStageValue(0), 10.0);
    window->SetStageValue(std::nan(""), 0, Repaint::Forced);  // not a value: ignored
    EXPECT_DOUBLE_EQ(window->GetStageValue(0), 10.0);
    window->SetStageValue(1, 7, Repaint::Forced);  // no such stage
    EXPECT_DOUBLE_EQ(window->GetStageValue(0), 10.0);
}

TEST_F(ProgressWindowTest, StatisticsBeforeAnyProgressShowOnlyTheElapsedTime)
{
    auto window = Make(0, 10, 0, 1);
    // The value is still at its minimum, so there is no fraction to estimate from and the last two
    // lines keep only their headings.
    clock.Advance(5000);
    window->UpdateStatistics();
    EXPECT_EQ(StatisticsText(*window), "Elapsed: 0 min, 5 sec\nEstimated: \nRemaining: ");
}

TEST_F(ProgressWindowTest, StatisticsReadTheMillisecondClockOnlyAlsoWhenTheTimeZoneChanges)
{
    TimeZoneScope zone("UTC");
    auto window = Make(0, 10, 0, 1);
    // Two times 45 seconds make 90 seconds elapsed. At 5 of 10 half the work is done, so the
    // estimate is 180 seconds and 90 remain; a reading of local time would add the zone's hours.
    clock.Advance(45000);
    window->UpdateStatistics();
    TimeZoneScope::Set("Pacific/Kiritimati");  // fourteen hours ahead
    clock.Advance(45000);
    window->SetStageValue(5, 0, Repaint::Forced);
    EXPECT_EQ(StatisticsText(*window), "Elapsed: 1 min, 30 sec\nEstimated: 3 min, 0 sec\nRemaining: 1 min, 30 sec");

    // The 32-bit clock wraps between two readings: the difference still counts.
    auto wrapped =
        std::make_unique<ProgressWindow>(owner.get(), MakeTextPainter("Working", TextLayout::SingleLineVCenter), 0, 10,
                                         0, CancelButton::Hidden, 1, YString());
    // This is 30000 ms before the 32-bit clock returns to 0. Advancing by 90000 leaves it at
    // 60000, smaller than the start, and only an unsigned 32-bit difference still gives 90
    // seconds.
    clock.Set(0xFFFFFFFFu - 29999u);
    wrapped->SetStageValue(0, 0, Repaint::Forced);  // the minimum restarts the count
    clock.Advance(90000);
    wrapped->SetStageValue(5, 0, Repaint::Forced);
    EXPECT_EQ(StatisticsText(*wrapped), "Elapsed: 1 min, 30 sec\nEstimated: 3 min, 0 sec\nRemaining: 1 min, 30 sec");
}

TEST_F(ProgressWindowTest, AfterYesTheNextCallThrowsEvenForAnUnchangedValueAfterNoTheWorkGoesOn)
{
    auto window = Make(0, 10, 2, 1);
    window->Show();
    Pump();

    g_answer = false;
    // The click goes to the centre of the button, in the window's coordinates, because the message
    // is sent to the progress window and not to the button.
    YButton& cancel = *window->GetCancelButton();
    const YPoint at{cancel.GetWindowOrigin().x + cancel.GetSize().x / 2,
                    cancel.GetWindowOrigin().y + cancel.GetSize().y / 2};
    Send(*window, platform::NativeMessageCode::LeftButtonDown, 0, at, 1);
    Send(*window, platform::NativeMessageCode::LeftButtonUp, 0, at);
    EXPECT_EQ(g_questions, 1);
    EXPECT_FALSE(window->IsCancelled());
    EXPECT_NO_THROW(window->SetStageValue(3, 0, Repaint::Paced));

    g_answer = true;
    window->ConfirmCancel();
    EXPECT_TRUE(window->IsCancelled());
    // Caught by hand instead of with EXPECT_THROW, because the message and the code are checked
    // too. The value 3 is the one already set above, so the cancel must be tested before any
    // shortcut for unchanged values.
    try {
        window->SetStageValue(3, 0, Repaint::Paced);
        ADD_FAILURE() << "no throw after the cancel";
    } catch (const YException& error) {
        EXPECT_EQ(Utf8(error.message), "Processing has been cancelled.");
        EXPECT_EQ(error.code, ErrorCodeCancelled);
    }
    EXPECT_THROW(window->SetStageText(MakeTextPainter("x", TextLayout::SingleLineVCenter), 0, Repaint::Paced),
                 YException);
    EXPECT_THROW(window->Update(Repaint::Forced), YException);
    EXPECT_TRUE(window->HasNativeWindow());  // the window stays until the operation ends
}

// Esc must not even ask, hence the count of 0. The close request takes the same path as the Cancel
// button, and after a yes the window is cancelled but still visible.
TEST_F(ProgressWindowTest, EscDoesNotCloseAndTheWindowManagersCloseAsksTheCancelQuestion)
{
    auto window = Make(0, 10, 0, 1);
    window->Show();
    Pump();
    Send(*window, platform::NativeMessageCode::KeyDown, vk::Escape);
    EXPECT_TRUE(window->IsNativeWindowVisible());
    EXPECT_EQ(g_questions, 0);

    g_answer = true;
    Send(*window, platform::NativeMessageCode::Close);
    EXPECT_EQ(g_questions, 1);
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_TRUE(window->IsNativeWindowVisible());
}

// The window is never shown, so its timer does not run, yet the shared timer window already
// exists. Destroying the progress window must release it although there was no running timer to
// stop.
TEST_F(ProgressWindowTest, AWindowWhoseTimerNeverStartedIsDestroyedWithTheSharedTimerWindow)
{
    auto window = Make(0, 10, 0, 2);
    EXPECT_FALSE(window->IsRunning());
    EXPECT_NE(YTimer::GetSharedWindow(), 0u);
    window.reset();
    EXPECT_EQ(YTimer::GetSharedWindow(), 0u);
}

TEST_F(ProgressWindowTest, AShownWindowTicksItsStatisticsEverySecond)
{
    auto window = Make(0, 10, 0, 1);
    window->Show();
    Pump();
    EXPECT_TRUE(window->IsRunning());
    // UpdateStatistics is not called here: the new text can come only from the window's own timer,
    // which gets its turn in Pump.
    clock.Advance(3000);
    Pump();
    EXPECT_EQ(StatisticsText(*window), "Elapsed: 0 min, 3 sec\nEstimated: \nRemaining: ");
}

// ----- the sink ----------------------------------------------------------------------------------

TEST_F(ProgressWindowTest, WorkerValuesReachTheWindowOnlyAtItsTickAndAWorkerCallAfterACancelThrows)
{
    auto sink = std::make_unique<ProgressWindowControls>(Make(0, 10, 0, 2));
    ProgressWindow& window = sink->GetWindow();
    window.Show();
    Pump();

    std::thread([&] {
        sink->SetStage(YString("Reading"), 0, 10, 4, 0, false);
        sink->SetStage(YString("Part"), 0, 2, 1, 1, false);
        sink->SetStageValue(6, 0, false);  // stage 1 back to its minimum, as the window does
        sink->SetStageValue(1.5, 1, false);
        sink->TaskFinished();  // stage 1, the last set: 2.5 clamped to 2
    }).join();
    // The worker has ended, but no tick has run since, so the window still shows its starting
    // value and text. The join also makes these reads free of a race with the worker.
    EXPECT_DOUBLE_EQ(window.GetStageValue(0), 0.0);
    EXPECT_EQ(Utf8(window.GetLabel(0)->ContentHandle().GetText()), "Working");

    // Both steps are needed: the clock makes the tick due and Pump delivers it. The window then
    // takes over the final state, not each call in turn.
    clock.Advance(ProgressWindowControls::ApplyIntervalMs);
    Pump();
    EXPECT_DOUBLE_EQ(window.GetStageValue(0), 6.0);
    EXPECT_DOUBLE_EQ(window.GetStageValue(1), 2.0);
    EXPECT_DOUBLE_EQ(window.GetBar(1)->GetSnapshot().maximum, 2.0);
    // Stage 1 stands at 2 of 2, a full unit on top of the 6 of stage 0.
    EXPECT_DOUBLE_EQ(window.GetBar(0)->GetSnapshot().value, 7.0);
    EXPECT_EQ(Utf8(window.GetLabel(0)->ContentHandle().GetText()), "Reading");
    EXPECT_EQ(Utf8(window.GetLabel(1)->ContentHandle().GetText()), "Part");

    g_answer = true;
    window.ConfirmCancel();
    // Stays empty when nothing is thrown, so the comparison after the join fails in that case.
    std::string thrown;
    int32_t code = -1;
    std::thread([&] {
        // The exception has to be caught inside the thread, since one that leaves a thread
        // function ends the process. Its text and code are copied out for the checks after the
        // join.
        try {
            sink->SetStageValue(6, 0, false);  // unchanged, still refused
        } catch (const YException& error) {
            thrown = Utf8(error.message);
            code = error.code;
        }
    }).join();
    EXPECT_EQ(thrown, "Processing has been cancelled.");
    EXPECT_EQ(code, ErrorCodeCancelled);
    EXPECT_THROW(sink->AddStageValue(1, 0, false), YException);  // and on the GUI thread
}

TEST_F(ProgressWindowTest, TheSinkStandsForAWindowThatIsItsProgressOwner)
{
    ProgressWindowControls sink(Make(0, 10, 0, 1));
    EXPECT_TRUE(sink.HasWindow());
    EXPECT_FALSE(sink.HasBar());
    EXPECT_FALSE(sink.HasLabel());
    EXPECT_EQ(sink.GetProgressOwner(), static_cast<ProgressOwner*>(&sink.GetWindow()));
    // On the GUI thread the values reach the window without a tick: nothing pumps or advances the
    // clock here, and TaskFinished adds 1 to the 3.
    sink.SetStageValue(3, 0, true);
    sink.TaskFinished();
    EXPECT_DOUBLE_EQ(sink.GetWindow().GetStageValue(0), 4.0);
}

TEST_F(ProgressWindowTest, TheBindingOpensAShownWindowWithTheTitleAndKeepsTheOtherDialogs)
{
    ControlDialogs dialogs = GetControlDialogs();
    // A handler of the test's own makes the later comparison meaningful: it would differ if the
    // binding replaced more than openProgressWindow.
    dialogs.openHelpContextMenu = [](YControl*, HelpMenuChoice) {};
    BindControlDialogs(dialogs);
    BindProgressWindows();
    EXPECT_EQ(GetControlDialogs().openHelpContextMenu, dialogs.openHelpContextMenu);
    EXPECT_EQ(GetControlDialogs().askQuestion, &RecordQuestion);
    std::unique_ptr<ProgressControls> progress = OpenProgressWindow(owner.get(), YString("Generating documentation"));
    auto* sink = dynamic_cast<ProgressWindowControls*>(progress.get());
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(sink, nullptr);
    EXPECT_TRUE(sink->GetWindow().IsNativeWindowVisible());
    EXPECT_EQ(Utf8(sink->GetWindow().GetCaption()), "Generating documentation");
    EXPECT_TRUE(sink->GetWindow().GetCancelButton()->TestFlag(ControlFlag::Visible));

    // No owner, no GUI: the silent sink, as before the binding.
    std::unique_ptr<ProgressControls> silent = OpenProgressWindow(nullptr, YString("Generating documentation"));
    EXPECT_NE(dynamic_cast<SilentProgressControls*>(silent.get()), nullptr);
}

// ----- the timed caption -------------------------------------------------------------------------

namespace {

// Counts the calls of Invalidate and passes them on, so the control still behaves as usual. The
// tests read a repaint from this count.
class CountingCaption : public YCaptionedControl {
public:
    CountingCaption(YControl* parent)
        : YCaptionedControl(parent, YString("status"), MakeTextPainter("", TextLayout::SingleLineVCenter))
    {
    }
    void Invalidate() override
    {
        ++invalidations;
        YCaptionedControl::Invalidate();
    }
    int invalidations = 0;
};

}  // namespace

TEST_F(ProgressWindowTest, TimedCaptionRepaintsWhenForcedOrAtLeast100MillisecondsAway)
{
    struct Case {
        const char* name;
        uint64_t last;
        uint32_t now;
        Repaint repaint;
        bool repaints;
    };
    // The distance counts in both directions: 9950 against 10000 is 50 and is held back. After the
    // wrap, 5 against 0xFFFFFFF0 is over four thousand million and repaints. A last repaint of 0
    // is no special case, so at 50 it is held back too.
    const Case cases[] = {
        {"50 ms later", 10000, 10050, Repaint::Paced, false},
        {"99 ms later", 10000, 10099, Repaint::Paced, false},
        {"exactly 100 ms later", 10000, 10100, Repaint::Paced, true},
        {"forced 50 ms later", 10000, 10050, Repaint::Forced, true},
        {"50 ms earlier", 10000, 9950, Repaint::Paced, false},
        {"after the 32-bit clock wrapped", 0xFFFFFFF0u, 5, Repaint::Paced, true},
        {"never repainted", 0, 50, Repaint::Paced, false},
    };
    auto* status = new CountingCaption(owner.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status->invalidations = 0;
        clock.Set(c.now);
        // Starts with nothing owed. Each case has a different text, so it is the call that makes
        // the repaint owed, and a repaint clears it again.
        TimedCaptionPace pace{c.last};
        ShowTimedCaption(status, YString::FromLatin1(c.name), pace, c.repaint);
        EXPECT_EQ(Utf8(status->ContentHandle().GetText()), c.name);  // the text always arrives
        EXPECT_EQ(status->invalidations > 0, c.repaints);
        EXPECT_EQ(pace.lastRepaint, c.repaints ? uint64_t(c.now) : c.last);
        EXPECT_EQ(pace.owed, !c.repaints);
    }

    // Two unforced calls 50 ms apart: the second shows its text with the next repaint.
    TimedCaptionPace pace;
    // The fresh pace has its last repaint at 0, so the first call is 20000 ms away and repaints.
    // The second is only 50 ms after that and must leave lastRepaint alone.
    clock.Set(20000);
    ShowTimedCaption(status, YString("first"), pace, Repaint::Paced);
    status->invalidations = 0;
    clock.Advance(50);
    ShowTimedCaption(status, YString("second"), pace, Repaint::Paced);
    EXPECT_EQ(status->invalidations, 0);
    EXPECT_EQ(pace.lastRepaint, 20000u);
}

// A tick gives the status row its text ten times a second: the text it shows already costs
// nothing, and one that the pacing held back is repainted once its 100 ms are up.
TEST_F(ProgressWindowTest, TimedCaptionOfTheTextShownRepaintsOnlyWhatThePacingOwes)
{
    auto* status = new CountingCaption(owner.get());
    TimedCaptionPace pace;
    clock.Set(30000);
    ShowTimedCaption(status, YString("Waiting..."), pace, Repaint::Paced);
    // The table below builds on this repaint at 30000, with nothing owed afterwards, so the test
    // stops here if it did not happen.
    ASSERT_EQ(status->invalidations, 1);

    struct Step {
        const char* what;
        uint32_t advance;
        const char* text;  // null: RepaintOwedCaption
        Repaint repaint;
        int invalidations;  // since the step before
    };
    // The steps share one pace and one clock, so their order matters. Text A repaints at 31010; B
    // arrives 30 ms later and stays owed at 60 and 90 ms, then repaints at exactly 100 ms. Asking
    // again in between does not restart the wait, as only a repaint moves lastRepaint.
    const Step steps[] = {
        {"the same text", 500, "Waiting...", Repaint::Paced, 0},
        {"the same text, forced", 10, "Waiting...", Repaint::Forced, 0},
        {"nothing owed", 500, nullptr, Repaint::Paced, 0},
        {"a new text, due", 0, "Downloading A...", Repaint::Paced, 1},
        {"a newer one 30 ms later: held back", 30, "Downloading B...", Repaint::Paced, 0},
        {"owed, not yet due", 30, nullptr, Repaint::Paced, 0},
        {"the held text again, not yet due", 30, "Downloading B...", Repaint::Paced, 0},
        {"owed and due", 10, nullptr, Repaint::Paced, 1},
        {"paid: the same text again", 500, "Downloading B...", Repaint::Paced, 0},
        {"paid: nothing owed", 500, nullptr, Repaint::Paced, 0},
        {"another new text, due", 0, "Downloading C...", Repaint::Paced, 1},
        {"the newer text, held back", 50, "Downloading D...", Repaint::Paced, 0},
        {"given again once due", 50, "Downloading D...", Repaint::Paced, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        status->invalidations = 0;
        clock.Advance(step.advance);
        if (step.text != nullptr)
            ShowTimedCaption(status, YString::FromLatin1(step.text), pace, step.repaint);
        else
            RepaintOwedCaption(status, pace);
        EXPECT_EQ(status->invalidations, step.invalidations);
    }
    EXPECT_EQ(Utf8(status->ContentHandle().GetText()), "Downloading D...");
}

TEST_F(ProgressWindowTest, TimedCaptionWithoutAStatusControlChangesNothingAlsoWhenForced)
{
    // A repaint is owed and long due, so with a control either call would move lastRepaint to
    // 90000. The unchanged 1234 shows that both return before they touch the pace.
    TimedCaptionPace pace{1234, true};
    clock.Set(90000);
    ShowTimedCaption(nullptr, YString("text"), pace, Repaint::Forced);
    RepaintOwedCaption(nullptr, pace);
    EXPECT_EQ(pace.lastRepaint, 1234u);
}
