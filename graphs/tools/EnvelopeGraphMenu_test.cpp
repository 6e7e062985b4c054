/*
 * Drives YEnvelopeGraphMenu through its handlers and events and compares the envelope before and
 * after. The fixture builds an editor, a graph and its envelope, hangs a recording lock and an
 * event counter on that envelope, and opens a menu over chosen point indices. A test sets the
 * points first, then opens the menu, because the menu keeps pointers to the points and the
 * counters start from zero at opening. Most checks are tables of cases run through that same
 * sequence. The step sequencer window is replaced by a function that records its input and returns
 * prepared steps, and the random generator is put into computed states so that its results can be
 * predicted exactly.
 */
#include "graphs/tools/EnvelopeGraphMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/lists/PopupList.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YSelector.h"
#include "controls/help/DocumentationPage.h"
#include "core/YLock.h"
#include "core/YModule.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"
#include "graphs/tools/EnvelopeToolTestHelpers.h"
#include "graphs/tools/EnvelopeToolWindows.h"
#include "text/FrameworkRandom.h"

namespace {

// A point as the tables write it: x, y, type, flags. The points that the checks compare list flags
// before type, so the two kinds of initializer must not be mixed up.
struct Pt {
    double x, y;
    int32_t type = EnvelopeMode2;
    uint8_t flags = 0;
};

// Counts the envelope's immediate events and keeps the point index of the last OnChange.
struct EnvelopeEvents : YEventReceiver {
    // lastIndex starts at a value that is neither -1 nor an index used here, so a check for -1
    // also proves that OnChange ran. Open resets the two counts but not lastIndex, so after a
    // second Open it may still hold the earlier value.
    int32_t changes = 0, done = 0, lastIndex = 12345;
    void OnChange(EnvelopeChangeArgs& args)
    {
        ++changes;
        lastIndex = args.pointIndex;
    }
    void OnDone(EnvelopeChangeArgs&) { ++done; }
};

// Logs exclusive takes ("X") and releases ("x") of the envelope's lock, shared ones in lower case.
class RecordingLock : public YLock {
public:
    bool Lock(LockMode mode) override
    {
        // Logged before the inner lock is taken, and a release before it happens, so the log shows
        // the order of the calls. The string itself has no protection and relies on the calls
        // coming from one thread.
        log += mode.exclusive ? "X" : "S";
        return inner.Lock(mode);
    }
    void Unlock(bool exclusive) override
    {
        log += exclusive ? "x" : "s";
        inner.Unlock(exclusive);
    }
    std::string log;

private:
    YReadWriteLock inner;
};

class EnvelopeGraphMenuTest : public standardtest::StandardControlTest {
protected:
    // The base class comes first because the editor needs its window. The lock and the event
    // receiver are attached before any menu exists, so building a menu is also logged and counted;
    // Open clears that again.
    void SetUp() override
    {
        StandardControlTest::SetUp();
        editor = new YGraphEditor(window.get(), YString("graph"));
        graph = std::make_unique<EnvelopeGraph>();
        env = graph->GetEnvelope();
        env->ExternalLock = &lock;
        editor->AddGraph(graph.get(), GraphRange::Take);
        env->OnChange.Connect(&events, &EnvelopeEvents::OnChange);
        env->OnChangeDone.Connect(&events, &EnvelopeEvents::OnDone);
    }
    void TearDown() override
    {
        // The menu holds plain pointers to the editor, the graph and the envelope, so it goes
        // first, and the graph goes before the base class takes the window down. Leaving this to
        // the destructors would end lock and events before the graph, since they are declared
        // after it.
        menu.reset();
        graph.reset();
        StandardControlTest::TearDown();
    }
    static EnvelopePoint Made(const Pt& p)
    {
        // Flags and Type are overwritten whatever the constructor put there, so a Pt without flags
        // gives a point with none. The remaining properties keep the constructor's values.
        EnvelopePoint point(p.x, p.y);
        point.Flags = p.flags;
        point.Type = p.type;
        return point;
    }
    void SetPoints(std::initializer_list<Pt> points)
    {
        // Invalidates the targets of a menu that is still open; call Open again before using the
        // menu. The points are appended as listed, so the tables give them in ascending x.
        env->DeleteAllPoints();
        std::for_each(points.begin(), points.end(), [this](const Pt& p) { env->AppendPoint(Made(p)); });
    }
    // A menu over the points at the indices; the event counts start after its construction.
    YEnvelopeGraphMenu& Open(std::vector<int32_t> indices, bool offerInsert = true)
    {
        std::vector<EnvelopePoint*> targets;
        for (int32_t i : indices)
            targets.push_back(&env->GetPoint(i));
        // The old menu is destroyed before the new one is built, so two menus never share the
        // graph.
        menu.reset();
        menu = std::make_unique<YEnvelopeGraphMenu>(*editor, *graph, YPoint{0, 0}, targets, offerInsert);
        // The reset comes after the constructor so that a test counts just what its own actions
        // raise.
        events.changes = events.done = 0;
        lock.log.clear();
        return *menu;
    }
    // Null when no popup is open and also when the module's popup is of another class.
    PopupList* CurrentPopup() { return dynamic_cast<PopupList*>(menu->GetGuiModule()->popupWindow); }
    void Click(YButton* button)
    {
        // Both grid buttons share OnGridButton; the sender is all that tells the handler which
        // axis is meant.
        ControlEventArgs args;
        args.sender = button;
        menu->OnGridButton(args);
    }
    void Choose(int64_t id)
    {
        // The arguments carry the chosen id but no axis, so the choice goes to the axis of the
        // latest Click. Choosing without a Click before it would test the wrong thing.
        PopupChoiceArgs args;
        args.value = id;
        menu->OnGridDivisionChosen(args);
    }
    static void Press(YControlAttachment* item)
    {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the press.
        ASSERT_NE(item, nullptr);
        // The state is flipped before the event is raised, since the handler reads the new state
        // from the item.
        item->toggle.Set(!item->IsOn());
        EventArgument args;
        args.sender = item;
        item->pressEvent.ExecuteImmediately(args);
    }

    // The button's click as its connection delivers it.
    void Press(YButton* button)
    {
        ASSERT_NE(button, nullptr);
        ControlEventArgs args;
        args.sender = button;
        // Raising ClickEvent instead of calling the handler also checks that the menu connected
        // the button to the right handler.
        button->ClickEvent.ExecuteImmediately(args);
    }
    // A copy of the points' values, so a result taken before an action can be compared with one
    // taken after it.
    std::vector<envelopetooltest::Point> Points() const { return envelopetooltest::PointsOf(*env); }

    YGraphEditor* editor = nullptr;
    std::unique_ptr<EnvelopeGraph> graph;
    YEnvelope* env = nullptr;
    RecordingLock lock;
    EnvelopeEvents events;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
};

TEST_F(EnvelopeGraphMenuTest, CaptionsAndRowsFollowTheTargets)
{
    // One row of the table: how many points exist, which are targets, how many of those targets
    // are locked, and what the window has to show for it.
    struct Case {
        int32_t points;
        std::vector<int32_t> targets;
        int32_t lockedTargets;
        const char* caption;
        bool lockedOn;
        bool properties;
    };
    // The caption compares the targets with all points before it looks at their number: one target
    // out of one point reads "Properties of all points", while one out of four reads "Point
    // properties". The Locked box is on when every target is locked, so 2 of 2 gives on and 1 of 2
    // gives off.
    const Case cases[] = {
        {4, {0, 1, 2, 3}, 0, "Properties of all points", false, true},
        {4, {2}, 0, "Point properties", false, true},
        {4, {1, 2, 3}, 0, "Properties of 3 points", false, true},
        {4, {1, 2}, 2, "Properties of 2 points", true, true},
        {4, {1, 2}, 1, "Properties of 2 points", false, true},
        {1, {0}, 0, "Properties of all points", false, true},
        {0, {}, 0, "Properties of all points", true, false},  // 0 of 0 points locked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::to_string(c.targets.size()));
        env->DeleteAllPoints();
        for (int32_t i = 0; i < c.points; ++i) {
            EnvelopePoint point(i / 4.0, 0.5);
            // Cleared so that the locked points are exactly those marked by the loop below.
            point.Flags = 0;
            env->AppendPoint(point);
        }
        for (int32_t i = 0; i < c.lockedTargets; ++i)
            env->GetPoint(c.targets[size_t(i)]).Flags |= EnvelopePoint::Locked;
        YEnvelopeGraphMenu& m = Open(c.targets);
        EXPECT_EQ(m.GetId(), YString("EnvelopeMenu"));
        EXPECT_EQ(m.GetCaptionText(), YString::FromLiteral(c.caption));
        EXPECT_EQ(m.lockedTargetCount, c.lockedTargets);
        ASSERT_NE(m.locked, nullptr);
        EXPECT_EQ(m.locked->GetState() != 0, c.lockedOn);
        for (const char* id :
             {"Mode", "ModeLabel", "Locked", "SnaptogridX", "SnapX", "SnaptogridY", "SnapY", "ShowEnvPoints"})
            EXPECT_NE(m.FindById(YString::FromLiteral(id)), nullptr) << id;
        const std::vector<YButton*> row = standardtest::ButtonsOf(m);
        // The window needs a button that ends it with ModalOk; its place in the row does not
        // matter here.
        EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](YButton* b) { return b->ModalValue == ModalOk; }));
        for (const char* id : {"Curvature", "Smoothing", "Value"})
            EXPECT_EQ(m.FindById(YString::FromLiteral(id)) != nullptr, c.properties) << id;
        EXPECT_EQ(m.propertyPanels.GetCount(), c.properties ? 2 : 0);
        EXPECT_EQ(m.typeSelector != nullptr, c.properties);
    }
}

// Covers the two sides of Bells: when the selector lists it, and how entering or leaving it
// switches the property panels.
TEST_F(EnvelopeGraphMenuTest, BellsDisablesThePropertiesAndIsOfferedOnlyWhenAllowed)
{
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    Open({0, 1, 2});
    ASSERT_EQ(menu->modeSelector->GetItemCount(), 2);  // "Normal", "Drawing"
    // Opening the menu never rewrites a Bells mode the envelope was given without the option.
    env->Mode = YEnvelope::ModeBells;
    Open({0, 1, 2});
    EXPECT_EQ(env->Mode, YEnvelope::ModeBells);
    // Bells is item 2 and the selector's value is clamped into its list. With two items the clamp
    // would turn 2 into 1 and so change the envelope to "Drawing" just by opening the menu; hence
    // the third item appears although the option is off.
    EXPECT_EQ(menu->modeSelector->GetItemCount(), 3);

    env->SetOption(YEnvelope::AllowBells, true);
    env->Mode = YEnvelope::ModeBells;
    Open({0, 1, 2});
    ASSERT_EQ(menu->modeSelector->GetItemCount(), 3);
    EXPECT_EQ(menu->modeSelector->GetSelection(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(menu->propertyPanels[i]->TestFlag(ControlFlag::Enabled));

    // Another mode enables the panels at once and announces the new curve once, for every point.
    menu->modeSelector->SetSelection(YBinding<int32_t>(0), ChangeNotice::No);
    // The selection writes through to the envelope at once, while ChangeNotice::No keeps the
    // handler from running. When OnGlobalChange is called below, the envelope already has the new
    // Mode, so the menu must itself remember the mode it showed before in order to notice the
    // change.
    ASSERT_EQ(env->Mode, YEnvelope::ModeNormal);
    ControlEventArgs args;
    menu->OnGlobalChange(args);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(menu->propertyPanels[i]->TestFlag(ControlFlag::Enabled));
    EXPECT_EQ(events.changes, 1);
    EXPECT_EQ(events.lastIndex, -1);

    menu->modeSelector->SetSelection(YBinding<int32_t>(2), ChangeNotice::No);
    ASSERT_EQ(env->Mode, YEnvelope::ModeBells);
    menu->OnGlobalChange(args);
    // The counts run on from the first change of mode, so 2 means exactly one more announcement.
    EXPECT_EQ(events.changes, 2);
    EXPECT_EQ(events.done, 2);
    EXPECT_EQ(events.lastIndex, -1);
    EXPECT_FALSE(menu->propertyPanels[0]->TestFlag(ControlFlag::Enabled));
}

TEST_F(EnvelopeGraphMenuTest, SwitchesChangeTheEnvelopeSilentlyAndLockedRaisesTheEvents)
{
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    // Set before Open because the box takes its state from the envelope when it is built; the
    // toggle below then turns it off.
    env->ShowEnvPoints = true;
    Open({0, 1, 2});
    const int32_t counter = env->ChangeCounter;
    menu->showPoints->Toggle();
    EXPECT_FALSE(env->ShowEnvPoints);
    // The check asks that the counter moved, not by how much, so one switch may bump it more than
    // once.
    EXPECT_NE(env->ChangeCounter, counter);
    menu->snapToGridX->Toggle();
    menu->snapToGridY->Toggle();
    EXPECT_TRUE(env->SnapToGridX);
    EXPECT_TRUE(env->SnapToGridY);
    // Covers all three switches above: they bump the counter but must leave both event counts at
    // zero.
    EXPECT_EQ(events.changes, 0);
    EXPECT_EQ(events.done, 0);

    menu->locked->Toggle();
    EXPECT_EQ(events.changes, 1);
    EXPECT_EQ(events.lastIndex, -1);
}

TEST_F(EnvelopeGraphMenuTest, TheGridPopupTicksTheCurrentCountAndStoresTheChoice)
{
    SetPoints({{0, 0}, {1, 1}});
    struct Case {
        int32_t current;
        int32_t ticked;  // -1: none
    };
    // 0 ticks "Disable", whose id is 0. Counts with no entry of their own, such as 2 or 20, tick
    // nothing; they are not moved to the nearest entry.
    const Case cases[] = {{5, 5}, {0, 0}, {16, 16}, {3, 3}, {2, -1}, {20, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        env->OverrideUnitsX = c.current;
        Open({0, 1});
        Click(menu->snapXButton);
        PopupList* popup = CurrentPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetId(), YString("Menu"));
        PopupItemArray* items = popup->GetItems();
        ASSERT_EQ(items->GetCount(), 15);
        EXPECT_EQ(items->At(0)->id, 0);
        // Entry 0 is "Disable", and the counts start at 3, so entry i has the id i + 2: entry 1 is
        // 3 and entry 14 is 16.
        for (int32_t i = 1; i < 15; ++i)
            EXPECT_EQ(items->At(i)->id, i + 2);
        // Checks every entry, so a second tick left on by mistake also fails. A ticked value of -1
        // matches no id and so demands that all are off.
        for (int32_t i = 0; i < 15; ++i)
            EXPECT_EQ(items->At(i)->GetCheckState(), items->At(i)->id == c.ticked ? 1 : 0) << i;
    }

    env->OverrideUnitsX = 5;
    env->OverrideUnitsY = 7;
    Open({0, 1});
    Click(menu->snapXButton);
    Choose(0);  // "Disable"
    // The axes start at different counts, 5 and 7, so a choice stored on the wrong axis shows up
    // at once.
    EXPECT_EQ(env->OverrideUnitsX, 0);
    EXPECT_EQ(env->OverrideUnitsY, 7);
    Click(menu->snapYButton);
    Choose(12);
    EXPECT_EQ(env->OverrideUnitsY, 12);
    EXPECT_EQ(env->OverrideUnitsX, 0);
    // A division is a view setting: no event.
    EXPECT_EQ(events.changes, 0);
}

TEST_F(EnvelopeGraphMenuTest, PropertiesAndLockChangeEveryTargetUnderTheExclusiveLock)
{
    // Each point has a different type, and the loop gives them all non-zero shape values, so that
    // both writing and clearing leave a visible difference. The fourth point is no target and
    // serves as the control.
    SetPoints({{0, 0, EnvelopeMode1}, {0.25, 1, EnvelopeFree1}, {0.5, 0, EnvelopeSines}, {1, 1, EnvelopeSaw}});
    for (int32_t i = 0; i < 4; ++i) {
        EnvelopePoint& p = env->GetPoint(i);
        p.cx = 0.3;
        p.c = 0.4;
        p.SmoothX1 = 0.2;
        p.SmoothX2 = 0.1;
        p.SmoothingType = 1;
    }
    // With one of three targets locked the Locked box starts off, so the single toggle further
    // down turns it on and must lock all three.
    env->GetPoint(1).Flags = EnvelopePoint::Locked;  // locked targets change too
    Open({0, 1, 2});
    EXPECT_EQ(menu->typeSelector->GetSelection(), EnvelopeMode1);  // the first target's type
    EXPECT_TRUE(menu->fasterSmoothing->IsOn());

    menu->typeSelector->SetSelection(YBinding<int32_t>(EnvelopeStairs), ChangeNotice::No);
    ControlEventArgs args;
    // Called by hand because the selection above was made without a notice; it copies the selected
    // type to every target.
    menu->OnCurvatureChange(args);
    menu->OnClearCurvature(args);
    // The box starts on, from the first target's SmoothingType 1, so this press turns it off and
    // must write 0. The three flag boxes below start off and are turned on.
    Press(menu->fasterSmoothing);
    menu->OnClearSmoothing(args);
    Press(menu->integralCurvature);
    Press(menu->lockSides);
    Press(menu->proportional);
    menu->locked->Toggle();
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EnvelopePoint& p = env->GetPoint(i);
        EXPECT_EQ(p.Type, EnvelopeStairs);
        EXPECT_EQ(p.cx, 0);
        EXPECT_EQ(p.c, 0);
        EXPECT_EQ(p.SmoothingType, 0);
        EXPECT_EQ(p.SmoothX1, 0);
        EXPECT_EQ(p.SmoothX2, 0);
        // Compares the whole flag byte, so a handler that sets its own flag but drops another one,
        // or adds one, fails too.
        EXPECT_EQ(p.Flags, EnvelopePoint::Locked | EnvelopePoint::LockSides | EnvelopePoint::Proportional |
                               EnvelopePoint::IntegralCurvature);
    }
    const EnvelopePoint& outside = env->GetPoint(3);
    EXPECT_EQ(outside.Type, EnvelopeSaw);
    EXPECT_EQ(outside.c, 0.4);
    EXPECT_EQ(outside.SmoothingType, 1);
    EXPECT_EQ(outside.Flags, 0);
    // Eight actions ran above: type, clear curvature, smoothing type, clear smoothing, three flag
    // boxes and the lock. Each must raise one change, however many targets it wrote.
    EXPECT_EQ(events.changes, 8);
    EXPECT_EQ(events.lastIndex, -1);
    // Each change holds the lock exclusively; the notification's counter bump takes it again
    // after the release.
    std::string expected;
    // Each action gives "Xx" for the points and "Xx" for the counter. A log of "XXxx" would mean
    // that the notification ran with the lock still held, so that handlers would be called inside
    // it.
    for (int32_t i = 0; i < 8; ++i)
        expected += "XxXx";
    EXPECT_EQ(lock.log, expected);

    Press(menu->fasterSmoothing);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(env->GetPoint(i).SmoothingType, 1);
}

TEST_F(EnvelopeGraphMenuTest, TheTypeSelectorShowsEveryTypeWithItsIcon)
{
    // Type 99 lies outside the list and has to be shown as the last entry.
    SetPoints({{0, 0, 99}, {1, 1}});
    Open({0});
    ASSERT_EQ(menu->typeSelector->GetItemCount(), EnvelopePointTypeCount);
    EXPECT_EQ(menu->typeSelector->GetSelection(), EnvelopePointTypeCount - 1);  // clamped
    for (int32_t type = 0; type < EnvelopePointTypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(menu->icons[type].width, PointTypeIcon::Side);
        EXPECT_EQ(menu->icons[type].height, PointTypeIcon::Side);
        const YTextPainterPtr& item = menu->typeSelector->GetItem(type).content;
        EXPECT_EQ(item.GetText(), YString::FromLiteral(GetEnvelopePointTypeName(type)));
        // The entries point into the menu's own icons array instead of holding copies, so the
        // array must outlive the entries and must not move.
        EXPECT_EQ(item->iconPointer, static_cast<void*>(&menu->icons[type]));
        EXPECT_EQ(item->iconPosition, YTextPainter::IconAbove);
    }
}

TEST_F(EnvelopeGraphMenuTest, TheGraphBuildsItsMenuThroughTheBoundBuilderAndDocumentsAllTargets)
{
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    env->GetPoint(1).Flags |= EnvelopePoint::Selected;
    struct Call {
        EnvelopeGraph* graph;
        YPoint position;
        std::vector<int32_t> targets;
        bool offerInsert;
    };
    std::vector<Call> calls;
    // The builder belongs to the class, not to one graph, so this replaces it for the whole
    // process. It notes its arguments and returns no window, so no real menu is built.
    EnvelopeGraph::SetMenuWindowBuilder(
        [&](YGraphEditor&, EnvelopeGraph& g, const YPoint& position, std::vector<int32_t>& targets, bool offerInsert) {
            calls.push_back({&g, position, targets, offerInsert});
            return std::unique_ptr<YControl>();
        });
    std::vector<int32_t> clicked{2};
    graph->ShowMenu(*editor, YPoint{7, 9}, clicked, false);
    DocumentationContext context;
    const int32_t mode = DocumentationMode.load();
    DocumentationMode = 2;  // no documentation of sub-windows
    // With mode 2 this call must not reach the builder. The total of two calls below is therefore
    // ShowMenu plus the second Document.
    graph->Document(*editor, context);
    DocumentationMode = 0;
    graph->Document(*editor, context);
    DocumentationMode = mode;
    // The recording builder refers to the local calls, so it must be replaced before the test
    // returns. This and the restored mode come ahead of the first ASSERT, which could otherwise
    // leave them changed for later tests.
    BindEnvelopeGraphMenu();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].graph, graph.get());
    EXPECT_EQ(calls[0].position, (YPoint{7, 9}));
    // ShowMenu passes on the indices it was given, although point 1 is the selected one; Document
    // has no such list and takes the selection.
    EXPECT_EQ(calls[0].targets, std::vector<int32_t>{2});
    EXPECT_FALSE(calls[0].offerInsert);
    EXPECT_EQ(calls[1].position, (YPoint{0, 0}));
    EXPECT_EQ(calls[1].targets, std::vector<int32_t>{1});  // the selection
    EXPECT_TRUE(calls[1].offerInsert);
}

// ----- the tools --------------------------------------------------------------------------------

using envelopetooltest::Point;
// The flags expected on points made by the step sequencer.
constexpr uint8_t New = EnvelopePoint::NewPointFlags;

// Checks which tool buttons are offered, in which order, and when one is shown but disabled.
TEST_F(EnvelopeGraphMenuTest, ToolButtonsFollowTheTargetsAndTheGraphsPointLimits)
{
    struct Case {
        const char* name;
        int32_t points;
        std::vector<int32_t> targets;
        bool offerInsert;
        int32_t minimum, maximum;
        // The tool buttons shown, in the window's order; a '-' before a caption: disabled.
        std::vector<std::string> shown;
    };
    const std::vector<std::string> always = {"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio"};
    // Takes the list by value, appends the tools that need no target, and returns it, so the
    // tables name only what varies.
    const auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), always.begin(), always.end());
        return first;
    };
    // Distribute needs three targets, as the first and the last stay in place. Clear, Randomize
    // and the mirrors need one. Insert follows offerInsert. With four points and both limits at 4,
    // Insert and Clear remain visible but are disabled.
    const Case cases[] = {
        {"all of four",
         4,
         {0, 1, 2, 3},
         true,
         0,
         100,
         with({"Insert points", "Step sequencer", "Clear points", "Distribute points", "Randomize", "Mirror X",
               "Mirror Y"})},
        {"a clicked point",
         4,
         {2},
         false,
         0,
         100,
         with({"Step sequencer", "Clear points", "Randomize", "Mirror X", "Mirror Y"})},
        {"two targets",
         4,
         {1, 2},
         true,
         0,
         100,
         with({"Insert points", "Step sequencer", "Clear points", "Randomize", "Mirror X", "Mirror Y"})},
        {"three targets",
         4,
         {1, 2, 3},
         true,
         0,
         100,
         with({"Insert points", "Step sequencer", "Clear points", "Distribute points", "Randomize", "Mirror X",
               "Mirror Y"})},
        {"at the limits",
         4,
         {0, 1, 2, 3},
         true,
         4,
         4,
         with({"-Insert points", "Step sequencer", "-Clear points", "Distribute points", "Randomize", "Mirror X",
               "Mirror Y"})},
        {"no points", 0, {}, true, 0, 100, with({"Insert points", "Step sequencer"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env->DeleteAllPoints();
        for (int32_t i = 0; i < c.points; ++i)
            env->AppendPoint(EnvelopePoint(i / 4.0, 0.5));
        graph->minimumPoints = c.minimum;
        graph->maximumPoints = c.maximum;
        Open(c.targets, c.offerInsert);
        std::vector<std::string> shown;
        for (YButton* button : standardtest::ButtonsOf(*menu)) {
            const std::string caption = button->ContentHandle().GetText().ToUTF8StdString();
            if (button->ModalValue != ModalNone || button->GetId() == YString("SnapX") ||
                button->GetId() == YString("SnapY"))
                continue;  // the close row and the grid buttons
            shown.push_back((button->TestFlag(ControlFlag::Enabled) ? "" : "-") + caption);
            // Each help text names its own button.
            EXPECT_EQ(button->GetHelpText().ToUTF8StdString().rfind("<name>" + caption + "</name>", 0), 0u) << caption;
            const bool large = caption == "Insert points" || caption == "Step sequencer" || caption == "Clear points";
            EXPECT_EQ(button->GetOwnFont(), large ? StyleFont::Large1 : StyleFont::Normal) << caption;
        }
        EXPECT_EQ(shown, c.shown);
    }
    // The menu is still the one of the last case, which offers both of these buttons, so the
    // pointers are not null.
    EXPECT_EQ(menu->insertButton->GetId(), YString("Insert"));
    EXPECT_EQ(menu->stepSequencerButton->GetId(), YString("StepSequencer"));
    // The expression help ends with the named text of the expressions, its references expanded.
    GetLibraryState().AddText(YString("F_Expressions"), YString("{{{F_ExpressionFunctions}}} and more"));
    // Added after the text that refers to it, which works only if references are expanded when the
    // help is put together and not when a text is added.
    GetLibraryState().AddText(YString("F_ExpressionFunctions"), YString("sin, cos"));
    Open({});
    const std::string help = menu->expressionButton->GetHelpText().ToUTF8StdString();
    const std::string tail = "'ln(x^3 + 1) - sin(x*x)'.<p><p>sin, cos and more";
    // Must stop the test on failure: with a shorter help text the unsigned subtraction below would
    // wrap and substr would throw.
    ASSERT_GE(help.size(), tail.size());
    EXPECT_EQ(help.substr(help.size() - tail.size()), tail);
}

// A step sequencer bound in place of the window: it records what it was given and answers with
// the steps set here.
struct FakeSequencer {
    int32_t calls = 0;
    int32_t seenCount = 0;
    double seenValues[32] = {};
    double minValue = 0, maxValue = 0, baseValue = 0;
    int32_t result = ToolWindowOk;
    std::vector<double> answer;  // empty: the steps stay as given
};
// RunFakeSequencer is a free function without a context argument, so it finds its state here.
// SetUp resets it before each test.
FakeSequencer sequencer;

int32_t RunFakeSequencer(YControl*, EnvelopeGraph*, int32_t& count, double* values, double minValue, double maxValue,
                         double baseValue)
{
    ++sequencer.calls;
    sequencer.seenCount = count;
    // Copies all 32 slots whatever the count, so the caller has to supply a buffer of at least 32
    // values.
    std::copy(values, values + 32, sequencer.seenValues);
    sequencer.minValue = minValue;
    sequencer.maxValue = maxValue;
    sequencer.baseValue = baseValue;
    if (sequencer.result == ToolWindowOk && !sequencer.answer.empty()) {
        // The answer goes back through the same count and buffer, so it may hold at most 32
        // values. On Cancel neither is touched.
        count = int32_t(sequencer.answer.size());
        std::copy(sequencer.answer.begin(), sequencer.answer.end(), values);
    }
    return sequencer.result;
}

// Adds the replaced step window to the fixture and unbinds it afterwards, because the binding is
// shared by the whole process.
class EnvelopeMenuStepsTest : public EnvelopeGraphMenuTest {
protected:
    void SetUp() override
    {
        EnvelopeGraphMenuTest::SetUp();
        sequencer = FakeSequencer{};
        BindEnvelopeToolWindows(EnvelopeToolWindows{&RunFakeSequencer, nullptr});
    }
    void TearDown() override
    {
        BindEnvelopeToolWindows({});
        EnvelopeGraphMenuTest::TearDown();
    }
};

TEST_F(EnvelopeMenuStepsTest, OkReplacesThePointsByStairsAndTheNextMenuStartsFromTheseSteps)
{
    SetPoints({{0, 0.2}, {0.5, 0.9}, {1, 0.1}});
    env->FillLevel = 0.3;  // not a float: the first steps are its float value
    Open({0, 1, 2});
    sequencer.answer = {0.1, 0.2, 0.3, 0.4};
    Press(menu->stepSequencerButton);
    ASSERT_EQ(sequencer.calls, 1);
    // The first opening offers eight steps, and all 32 slots hold the fill level, not just the
    // eight in use. The steps went through a float, so 0.3 arrives as double(0.3f), while the base
    // value keeps the exact 0.3.
    EXPECT_EQ(sequencer.seenCount, 8);
    for (double value : sequencer.seenValues)
        EXPECT_EQ(value, double(0.3f));
    EXPECT_EQ(sequencer.minValue, 0);
    EXPECT_EQ(sequencer.maxValue, 1);
    EXPECT_EQ(sequencer.baseValue, 0.3);
    constexpr int32_t S = EnvelopeStairs;
    // Four steps on 0..1 give five points at i / 4. The last one, at x 1, repeats the value 0.4 so
    // that the fourth step reaches the end of the range.
    EXPECT_EQ(Points(),
              (std::vector<Point>{
                  {0, 0.1, New, S}, {0.25, 0.2, New, S}, {0.5, 0.3, New, S}, {0.75, 0.4, New, S}, {1, 0.4, New, S}}));
    EXPECT_TRUE(menu->IsModalEndRequested());
    EXPECT_EQ(events.changes, 1);
    EXPECT_EQ(events.lastIndex, -1);
    EXPECT_EQ(menu->targetPoints.size(), 5u);

    // A new menu offers the steps used last, and Cancel leaves the envelope and the menu alone.
    Open({0, 1});
    // This menu is a new object, so the four steps seen below must come from the graph and not
    // from the menu before.
    const std::vector<Point> before = Points();
    sequencer.result = ToolWindowCancel;
    Press(menu->stepSequencerButton);
    EXPECT_EQ(sequencer.seenCount, 4);
    EXPECT_EQ(sequencer.seenValues[3], 0.4);
    EXPECT_EQ(Points(), before);
    EXPECT_FALSE(menu->IsModalEndRequested());
    EXPECT_EQ(events.changes, 0);
}

TEST_F(EnvelopeMenuStepsTest, TheEndsKeepTheirFixedXAndTheStepsAreClampedIntoTheRange)
{
    struct Case {
        std::vector<Pt> points;
        uint8_t firstFlags, lastFlags;
    };
    constexpr uint8_t X = EnvelopePoint::FixedX;
    // Only FixedX passes from the old ends to the new ones, and each end by itself; the third case
    // loses its FixedY. A single old point hands its flag to the first new point, and an empty
    // envelope hands on nothing.
    const Case cases[] = {
        {{{0, 0, 1, X}, {0.5, 0.5}, {1, 1, 1, X}}, New | X, New | X},
        {{{0, 0, 1, X}, {1, 1}}, New | X, New},
        {{{0, 0}, {1, 1, 1, X | EnvelopePoint::FixedY}}, New, New | X},
        {{{0.5, 0, 1, X}}, New | X, New},  // a single point is only the first
        {{}, New, New},
    };
    // Random values of the step window lie in -1..1 whatever the range.
    sequencer.answer = {-1, 0.5, 1.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        env->DeleteAllPoints();
        for (const Pt& p : c.points)
            env->AppendPoint(Made(p));
        // Opened without targets, since the sequencer replaces all points whatever the targets
        // are.
        Open({});
        Press(menu->stepSequencerButton);
        const std::vector<Point> points = Points();
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points.front().flags, c.firstFlags);
        EXPECT_EQ(points.back().flags, c.lastFlags);
        // Clamping into 0..1 turns the steps -1, 0.5 and 1.5 into 0, 0.5 and 1. The fourth point
        // closes the range and repeats the clamped last step, not the raw 1.5.
        EXPECT_EQ(points[0].y, 0);
        EXPECT_EQ(points[1].y, 0.5);
        EXPECT_EQ(points[2].y, 1);
        EXPECT_EQ(points[3].y, 1);
    }
}

TEST_F(EnvelopeGraphMenuTest, ClearPointsDeletesFreeTargetsDownToTheMinimum)
{
    constexpr uint8_t X = EnvelopePoint::FixedX, Y = EnvelopePoint::FixedY, L = EnvelopePoint::Locked;
    struct Case {
        const char* name;
        std::vector<Pt> points;
        std::vector<int32_t> targets;
        int32_t minimum;
        std::vector<double> left;  // the x of the points that stay
    };
    // Deletion runs from the front and stops at the minimum: of five free points with a minimum of
    // 2, those at 0, 0.2 and 0.4 go. Points with FixedX, FixedY or Locked are skipped, so in the
    // second case just 0.2 and 0.8 go and four remain.
    const Case cases[] = {
        {"free points down to two", {{0, 0}, {0.2, 0}, {0.4, 0}, {0.6, 0}, {1, 0}}, {0, 1, 2, 3, 4}, 2, {0.6, 1}},
        {"pinned points stay above the minimum",
         {{0, 0, 1, X}, {0.2, 0}, {0.4, 0, 1, L}, {0.6, 0, 1, Y}, {0.8, 0}, {1, 0, 1, X}},
         {0, 1, 2, 3, 4, 5},
         2,
         {0, 0.4, 0.6, 1}},
        {"only targets", {{0, 0}, {0.5, 0}, {1, 0}}, {1}, 0, {0, 1}},
        {"at the minimum already", {{0, 0}, {1, 0}}, {0, 1}, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env->DeleteAllPoints();
        for (const Pt& p : c.points)
            env->AppendPoint(Made(p));
        graph->minimumPoints = c.minimum;
        Open(c.targets);
        ASSERT_NE(menu->clearButton, nullptr);
        // The button is offered at the minimum but disabled; the handler itself keeps the limit.
        menu->OnClearPoints(*std::make_unique<ControlEventArgs>());
        std::vector<double> left;
        for (const Point& p : Points())
            left.push_back(p.x);
        EXPECT_EQ(left, c.left);
        // Holds even where nothing could be deleted: the window still ends and one change is still
        // raised.
        EXPECT_TRUE(menu->IsModalEndRequested());
        EXPECT_EQ(events.changes, 1);
        EXPECT_EQ(menu->targetPoints.size(), c.left.size());  // no deleted point is kept
    }
}

TEST_F(EnvelopeGraphMenuTest, DistributeSpacesTheInnerTargetsEvenlyWhateverTheirFlags)
{
    constexpr uint8_t X = EnvelopePoint::FixedX, L = EnvelopePoint::Locked;
    // The first and last targets, at 0 and 0.9, stay. The two between them are spaced by 0.9 / 3 =
    // 0.3, even though one has FixedX and the other Locked. The point at 1 is no target.
    SetPoints({{0, 0.1}, {0.1, 0.2, 1, X}, {0.2, 0.3, 1, L}, {0.9, 0.4}, {1, 0.5}});
    Open({0, 1, 2, 3});
    Press(menu->distributeButton);
    const std::vector<Point> points = Points();
    ASSERT_EQ(points.size(), 5u);
    const double xs[] = {0, 0.3, 0.6, 0.9, 1};
    const double ys[] = {0.1, 0.2, 0.3, 0.4, 0.5};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(points[i].x, xs[i], 1e-12) << i;
        EXPECT_EQ(points[i].y, ys[i]) << i;
    }
    EXPECT_FALSE(menu->IsModalEndRequested());
    EXPECT_EQ(events.changes, 1);

    // A target moved past a point that is no target: the points are sorted back into place.
    SetPoints({{0, 0}, {0.1, 1}, {0.3, 5}, {0.9, 2}});
    // Targets at 0, 0.1 and 0.9 put the middle one at 0.45, beyond the point at 0.3 that is no
    // target. The y values serve as names: the order 0, 1, 5, 2 has to become 0, 5, 1, 2.
    Open({0, 1, 3});
    menu->OnDistribute(*std::make_unique<ControlEventArgs>());
    std::vector<double> order;
    for (const Point& p : Points())
        order.push_back(p.y);
    EXPECT_EQ(order, (std::vector<double>{0, 5, 1, 2}));
}

// The state after which the next draw's 32 bits (bits 16 to 47) are u.
uint64_t StateBeforeDraw(uint32_t u)
{
    // An odd number is its own inverse modulo 8, so the start has three correct bits. Each round
    // doubles them: 6, 12, 24, 48, and the fifth already covers all 64, so six rounds are enough.
    uint64_t inverse = FrameworkRandom::Multiplier;  // odd: Newton's iteration gives its inverse
    for (int32_t i = 0; i < 6; ++i)
        inverse *= 2 - FrameworkRandom::Multiplier * inverse;
    const uint64_t next = uint64_t(u) << 16;
    // Solves next = state * Multiplier + Addend for state. The subtraction may wrap below zero,
    // which is harmless in unsigned arithmetic, and the mask cuts the result to the generator's
    // width.
    return ((next - FrameworkRandom::Addend) * inverse) & FrameworkRandom::StateMask;
}

TEST_F(EnvelopeGraphMenuTest, RandomizeMovesEveryFreeYByAtMostATenthOfTheRange)
{
    // The generator's state is shared by the process, so it is put back at the end for the tests
    // that follow.
    const uint64_t saved = FrameworkRandom::GetState();
    // One free point on the range -1..3 (a tenth: 0.4).
    struct Case {
        uint32_t draw;
        double y;
    };
    // The draw is scaled to 0..2, lowered by 1 and multiplied by 0.4. Draw 0 gives 1 - 0.4 = 0.6,
    // the middle draw stays near 1, and the largest one still counted gives about 1.4. The values
    // are compared exactly, so the formula repeats the order of the operations.
    const Case cases[] = {
        {0, 1 - 0.4},
        {UINT32_MAX, 1 - 0.4},  // the largest draw counts as 0
        {UINT32_MAX - 1, 1 + (double(UINT32_MAX - 1) * 4.656612874161595e-10 - 1) * 0.4},
        {1u << 31, 1 + (double(1u << 31) * 4.656612874161595e-10 - 1) * 0.4},
    };
    env->MinY = -1;
    env->MaxY = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        SetPoints({{0.5, 1}});
        Open({0});
        // Set after the menu is built and directly before the press, so that no other draw can
        // come between.
        FrameworkRandom::SetState(StateBeforeDraw(c.draw));
        Press(menu->randomizeButton);
        EXPECT_EQ(env->GetPoint(0).y, c.y);
    }

    // Every point, whatever the targets; FixedY keeps its value, Locked does not; the range holds.
    env->MinY = 0;
    env->MaxY = 1;
    constexpr uint8_t Y = EnvelopePoint::FixedY, L = EnvelopePoint::Locked;
    // 0.02 and 0.98 lie closer to the limits than a tenth, so moves that would leave 0..1 are
    // likely within the rounds. Only point 1 is a target, yet all the others have to move.
    SetPoints({{0, 0.02}, {0.2, 0.5, 1, Y}, {0.4, 0.98}, {0.6, 0.5, 1, L}, {0.8, 0.5}, {1, 0.5}});
    const std::vector<Point> before = Points();
    Open({1});
    FrameworkRandom::SetState(12345);
    for (int32_t round = 0; round < 20; ++round) {
        std::vector<Point> last = Points();
        Press(menu->randomizeButton);
        const std::vector<Point> now = Points();
        for (size_t i = 0; i < now.size(); ++i) {
            // Compared with the previous round, not with the start, because the moves add up over
            // the rounds.
            EXPECT_LE(std::fabs(now[i].y - last[i].y), 0.1 + 1e-12) << i;
            EXPECT_GE(now[i].y, 0) << i;
            EXPECT_LE(now[i].y, 1) << i;
        }
        EXPECT_EQ(now[1].y, 0.5);
    }
    EXPECT_NE(Points()[3].y, before[3].y);
    EXPECT_NE(Points()[4].y, before[4].y);
    EXPECT_EQ(events.changes, 20);
    FrameworkRandom::SetState(saved);
}

TEST_F(EnvelopeGraphMenuTest, MirrorXExchangesFreePointsAndKeepsFixedEndsWithTheirValuesSwapped)
{
    constexpr uint8_t X = EnvelopePoint::FixedX, S = EnvelopePoint::Selected;
    // Fixed ends at MinX and MaxX stay, their values change places; the free point is mirrored.
    SetPoints({{0, 0.2, 1, X}, {0.3, 0.5, EnvelopeSines}, {1, 0.9, 1, X}});
    Open({0, 1, 2});
    Press(menu->mirrorXButton);
    // The ends keep x 0 and 1 but swap 0.2 and 0.9; the free point goes from 0.3 to 1 - 0.3 = 0.7.
    EXPECT_EQ(Points(), (std::vector<Point>{{0, 0.9, X, 1}, {0.7, 0.5, 0, EnvelopeSines}, {1, 0.2, X, 1}}));
    EXPECT_FALSE(menu->IsModalEndRequested());
    EXPECT_EQ(events.changes, 1);

    // Free pairs exchange whole points: each point's flags and type travel with its value.
    SetPoints({{0.1, 0.1, EnvelopeStairs, S}, {0.2, 0.2, EnvelopeSaw}, {0.6, 0.6, EnvelopePulses, S}});
    Open({0, 1, 2});
    Press(menu->mirrorXButton);
    const std::vector<Point> mirrored = Points();
    ASSERT_EQ(mirrored.size(), 3u);
    // 0.1, 0.2 and 0.6 become 0.9, 0.8 and 0.4, which reverses their order; the list is in the new
    // ascending order.
    const Point expected[] = {{0.4, 0.6, S, EnvelopePulses}, {0.8, 0.2, 0, EnvelopeSaw}, {0.9, 0.1, S, EnvelopeStairs}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(mirrored[i].x, expected[i].x, 1e-12) << i;
        EXPECT_EQ(mirrored[i].y, expected[i].y) << i;
        EXPECT_EQ(mirrored[i].flags, expected[i].flags) << i;
        EXPECT_EQ(mirrored[i].type, expected[i].type) << i;
    }
    // The targets are gathered again: the selection, now at its new places.
    ASSERT_EQ(menu->targetPoints.size(), 2u);
    EXPECT_NEAR(menu->targetPoints[0]->x, 0.4, 1e-12);

    // A free point opposite a fixed one takes the fixed one's x before the mirroring.
    SetPoints({{0.2, 0.3}, {0.5, 0.5}, {0.9, 0.8, 1, X}});
    Open({0, 1, 2});
    Press(menu->mirrorXButton);
    const std::vector<Point> opposite = Points();
    ASSERT_EQ(opposite.size(), 3u);
    // The free point at 0.2 takes 0.9 from its fixed partner and is mirrored to 0.1; from its own
    // x it would have landed at 0.8. Its y of 0.3 stays with it.
    EXPECT_NEAR(opposite[0].x, 0.1, 1e-12);
    EXPECT_EQ(opposite[0].y, 0.3);
    EXPECT_NEAR(opposite[1].x, 0.5, 1e-12);
    EXPECT_EQ(opposite[2].x, 0.9);
}

TEST_F(EnvelopeGraphMenuTest, MirrorYFlipsFreeTargetsInsideTheRange)
{
    env->MinY = -1;
    env->MaxY = 1;
    SetPoints({{0, 0.2}, {0.5, -0.6}, {1, 0.4, 1, EnvelopePoint::FixedY}});
    Open({1, 2});
    Press(menu->mirrorYButton);
    EXPECT_EQ(env->GetPoint(0).y, 0.2);  // not a target
    // Mirrored about the middle of the range: -1 + 1 - (-0.6) = 0.6. The range is not 0..1 here,
    // so a plain 1 - y would give 1.6 and fail.
    EXPECT_DOUBLE_EQ(env->GetPoint(1).y, 0.6);
    // A target, but FixedY keeps its value.
    EXPECT_EQ(env->GetPoint(2).y, 0.4);
    EXPECT_EQ(events.changes, 1);
    EXPECT_FALSE(menu->IsModalEndRequested());
}

TEST_F(EnvelopeGraphMenuTest, InsertPointsAddsAPointWhereTheUserRightClicked)
{
    SetPoints({{0, 0}, {1, 1}});
    editor->plotRect = YRect{0, 0, 200, 100};
    // The mapping has to be computed again after the plot rectangle changes, before the click
    // position can be turned into envelope coordinates.
    graph->UpdateMapping(*editor);
    graph->pointers[0].hitIndex = 1;  // left over from the right click's press
    graph->pointers[0].fine = true;
    std::vector<EnvelopePoint*> targets{&env->GetPoint(0), &env->GetPoint(1)};
    // Built directly because Open uses the position 0, 0. In a plot of 200 by 100, the pixel 50,
    // 75 is x 50 / 200 = 0.25 and, with pixels counted from the top, y 1 - 75 / 100 = 0.25.
    menu = std::make_unique<YEnvelopeGraphMenu>(*editor, *graph, YPoint{50, 75}, targets, true);
    events.changes = 0;
    Press(menu->insertButton);
    ASSERT_EQ(env->GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(env->GetPoint(1).x, 0.25);
    EXPECT_DOUBLE_EQ(env->GetPoint(1).y, 0.25);
    // The pointer state left by the press must not survive the insertion, or the graph would go on
    // as if point 1 were still held in fine mode.
    EXPECT_TRUE(graph->pointers[0].IsIdle());
    EXPECT_EQ(graph->pointers[0].drag, EnvelopeDrag::Point);
    EXPECT_FALSE(graph->pointers[0].fine);
    EXPECT_TRUE(menu->IsModalEndRequested());
    // A lower bound, so the insertion may announce more than one change.
    EXPECT_GE(events.changes, 1);
}

}  // namespace
