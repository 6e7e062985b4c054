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
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "gui/GuiSettings.h"
#include "gui/WindowSystem.h"

namespace {

struct Pt {
    double x, y;
    int32_t type = EnvelopeMode2;
    uint8_t flags = 0;
};

// Counts the envelope's immediate events and keeps the point index of the last OnChange.
struct EnvelopeEvents : YEventReceiver {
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
        menu.reset();
        graph.reset();
        StandardControlTest::TearDown();
    }
    static EnvelopePoint Made(const Pt& p)
    {
        EnvelopePoint point(p.x, p.y);
        point.Flags = p.flags;
        point.Type = p.type;
        return point;
    }
    void SetPoints(std::initializer_list<Pt> points)
    {
        env->DeleteAllPoints();
        std::for_each(points.begin(), points.end(), [this](const Pt& p) { env->AppendPoint(Made(p)); });
    }
    // A menu over the points at the indices; the event counts start after its construction.
    YEnvelopeGraphMenu& Open(std::vector<int32_t> indices, bool offerInsert = true)
    {
        std::vector<EnvelopePoint*> targets;
        for (int32_t i : indices)
            targets.push_back(&env->GetPoint(i));
        menu.reset();
        menu = std::make_unique<YEnvelopeGraphMenu>(*editor, *graph, YPoint{0, 0}, targets, offerInsert);
        events.changes = events.done = 0;
        lock.log.clear();
        return *menu;
    }
    PopupList* CurrentPopup() { return dynamic_cast<PopupList*>(menu->Gui->popupWindow); }
    void Click(YButton* button)
    {
        ControlEventArgs args;
        args.sender = button;
        menu->OnGridButton(args);
    }
    void Choose(int64_t id)
    {
        PopupChoiceArgs args;
        args.value = id;
        menu->OnGridDivisionChosen(args);
    }
    static void Press(YControlAttachment* item)
    {
        ASSERT_NE(item, nullptr);
        item->toggle.Set(!item->IsOn());
        EventArgument args;
        args.sender = item;
        item->pressEvent.ExecuteImmediately(args);
    }

    YGraphEditor* editor = nullptr;
    std::unique_ptr<EnvelopeGraph> graph;
    YEnvelope* env = nullptr;
    RecordingLock lock;
    EnvelopeEvents events;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
};

TEST_F(EnvelopeGraphMenuTest, CaptionsAndRowsFollowTheTargets)
{
    struct Case {
        int32_t points;
        std::vector<int32_t> targets;
        int32_t lockedTargets;
        const char* caption;
        bool lockedOn;
        bool properties;
    };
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
            point.Flags = 0;
            env->AppendPoint(point);
        }
        for (int32_t i = 0; i < c.lockedTargets; ++i)
            env->GetPoint(c.targets[size_t(i)]).Flags |= EnvelopePoint::Locked;
        YEnvelopeGraphMenu& m = Open(c.targets);
        EXPECT_EQ(m.Id, YString("EnvelopeMenu"));
        EXPECT_EQ(m.Caption, YString::FromLiteral(c.caption));
        EXPECT_EQ(m.lockedTargetCount, c.lockedTargets);
        ASSERT_NE(m.locked, nullptr);
        EXPECT_EQ(m.locked->GetState() != 0, c.lockedOn);
        for (const char* id :
             {"Mode", "ModeLabel", "Locked", "SnaptogridX", "SnapX", "SnaptogridY", "SnapY", "ShowEnvPoints"})
            EXPECT_NE(m.FindById(YString::FromLiteral(id)), nullptr) << id;
        const std::vector<YButton*> row = standardtest::ButtonsOf(m);
        EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](YButton* b) { return b->ModalValue == ModalOk; }));
        for (const char* id : {"Curvature", "Smoothing", "Value"})
            EXPECT_EQ(m.FindById(YString::FromLiteral(id)) != nullptr, c.properties) << id;
        EXPECT_EQ(m.propertyPanels.GetCount(), c.properties ? 2 : 0);
        EXPECT_EQ(m.typeSelector != nullptr, c.properties);
    }
}

TEST_F(EnvelopeGraphMenuTest, BellsDisablesThePropertiesAndIsOfferedOnlyWhenAllowed)
{
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    Open({0, 1, 2});
    ASSERT_EQ(menu->modeSelector->GetItemCount(), 2);  // "Normal", "Drawing"
    // Opening the menu never rewrites a Bells mode the envelope was given without the option.
    env->Mode = YEnvelope::ModeBells;
    Open({0, 1, 2});
    EXPECT_EQ(env->Mode, YEnvelope::ModeBells);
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
    EXPECT_EQ(events.changes, 2);
    EXPECT_EQ(events.done, 2);
    EXPECT_EQ(events.lastIndex, -1);
    EXPECT_FALSE(menu->propertyPanels[0]->TestFlag(ControlFlag::Enabled));
}

TEST_F(EnvelopeGraphMenuTest, SwitchesChangeTheEnvelopeSilentlyAndLockedRaisesTheEvents)
{
    SetPoints({{0, 0}, {0.5, 1}, {1, 0}});
    env->ShowEnvPoints = true;
    Open({0, 1, 2});
    const int32_t counter = env->ChangeCounter;
    menu->showPoints->Toggle();
    EXPECT_FALSE(env->ShowEnvPoints);
    EXPECT_NE(env->ChangeCounter, counter);
    menu->snapToGridX->Toggle();
    menu->snapToGridY->Toggle();
    EXPECT_TRUE(env->SnapToGridX);
    EXPECT_TRUE(env->SnapToGridY);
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
    const Case cases[] = {{5, 5}, {0, 0}, {16, 16}, {3, 3}, {2, -1}, {20, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        env->OverrideUnitsX = c.current;
        Open({0, 1});
        Click(menu->snapXButton);
        PopupList* popup = CurrentPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->Id, YString("Menu"));
        PopupItemArray* items = popup->GetItems();
        ASSERT_EQ(items->GetCount(), 15);
        EXPECT_EQ(items->At(0)->id, 0);
        for (int32_t i = 1; i < 15; ++i)
            EXPECT_EQ(items->At(i)->id, i + 2);
        for (int32_t i = 0; i < 15; ++i)
            EXPECT_EQ(items->At(i)->GetCheckState(), items->At(i)->id == c.ticked ? 1 : 0) << i;
    }

    env->OverrideUnitsX = 5;
    env->OverrideUnitsY = 7;
    Open({0, 1});
    Click(menu->snapXButton);
    Choose(0);  // "Disable"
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
    SetPoints({{0, 0, EnvelopeMode1}, {0.25, 1, EnvelopeFree1}, {0.5, 0, EnvelopeSines}, {1, 1, EnvelopeSaw}});
    for (int32_t i = 0; i < 4; ++i) {
        EnvelopePoint& p = env->GetPoint(i);
        p.cx = 0.3;
        p.c = 0.4;
        p.SmoothX1 = 0.2;
        p.SmoothX2 = 0.1;
        p.SmoothingType = 1;
    }
    env->GetPoint(1).Flags = EnvelopePoint::Locked;  // locked targets change too
    Open({0, 1, 2});
    EXPECT_EQ(menu->typeSelector->GetSelection(), EnvelopeMode1);  // the first target's type
    EXPECT_TRUE(menu->fasterSmoothing->IsOn());

    menu->typeSelector->SetSelection(YBinding<int32_t>(EnvelopeStairs), ChangeNotice::No);
    ControlEventArgs args;
    menu->OnCurvatureChange(args);
    menu->OnClearCurvature(args);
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
        EXPECT_EQ(p.Flags, EnvelopePoint::Locked | EnvelopePoint::LockSides | EnvelopePoint::Proportional |
                               EnvelopePoint::IntegralCurvature);
    }
    const EnvelopePoint& outside = env->GetPoint(3);
    EXPECT_EQ(outside.Type, EnvelopeSaw);
    EXPECT_EQ(outside.c, 0.4);
    EXPECT_EQ(outside.SmoothingType, 1);
    EXPECT_EQ(outside.Flags, 0);
    EXPECT_EQ(events.changes, 8);
    EXPECT_EQ(events.lastIndex, -1);
    // Each change holds the lock exclusively; the notification's counter bump takes it again
    // after the release.
    std::string expected;
    for (int32_t i = 0; i < 8; ++i)
        expected += "XxXx";
    EXPECT_EQ(lock.log, expected);

    Press(menu->fasterSmoothing);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(env->GetPoint(i).SmoothingType, 1);
}

TEST_F(EnvelopeGraphMenuTest, TheTypeSelectorShowsEveryTypeWithItsIcon)
{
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
    graph->Document(*editor, context);
    DocumentationMode = 0;
    graph->Document(*editor, context);
    DocumentationMode = mode;
    BindEnvelopeGraphMenu();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].graph, graph.get());
    EXPECT_EQ(calls[0].position, (YPoint{7, 9}));
    EXPECT_EQ(calls[0].targets, std::vector<int32_t>{2});
    EXPECT_FALSE(calls[0].offerInsert);
    EXPECT_EQ(calls[1].position, (YPoint{0, 0}));
    EXPECT_EQ(calls[1].targets, std::vector<int32_t>{1});  // the selection
    EXPECT_TRUE(calls[1].offerInsert);
}

}  // namespace
