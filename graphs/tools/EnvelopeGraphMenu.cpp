/*
 * Shows a settings window for an envelope graph and writes the user's changes into the envelope.
 * The constructor builds the controls from the envelope's current values and connects them to
 * handlers, which copy the control states back and then redraw or notify the graph. The points the
 * window applies to are held as pointers into the envelope, so they have to be collected again
 * when the points may have changed. BindEnvelopeGraphMenu registers the function through which the
 * graph creates the window.
 */
#include "graphs/tools/EnvelopeGraphMenu.h"

#include <algorithm>
#include <memory>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YSelector.h"
#include "core/KeywordSwitch.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeToolWindows.h"

namespace {

// The order is fixed by the mode values: an entry's index is its mode. "Bells" has to stay last,
// because BuildSettings hides it by offering just the entries before it. The lookup below searches
// the same array, so shown names and parsed names agree.
const char* const ModeNames[] = {"Normal", "Drawing", "Bells"};
constinit KeywordSwitch<3> ModeKeywords(ModeNames);

constexpr int32_t CheckBoxMinimalHeight = 32;
// A division count is either in this range or 0, which stands for the standard grid.
constexpr int32_t FirstDivision = 3;
constexpr int32_t LastDivision = 16;
constexpr LockMode Exclusive{.wait = true, .exclusive = true};

const char* const WindowHelp =
    "<name>Envelope graph menu</name> provides additional features for editing the graph. Open it by right-clicking "
    "in the graph. Please note that if you right-click a point, or if some points are selected, the menu applies only "
    "to those points and offers only the features related to them. Otherwise it applies to all points.";

// The snap switches, each with its grid-division button inside.
struct SnapRow {
    YEnvelopeGraphMenu::Axis axis;
    const char* id;
    const char* caption;
    const char* help;
    const char* buttonId;
    StdIcon icon;
    const char* buttonHelp;
};
// BuildSettings goes through these rows in order, so the X switch is added before the Y switch.
const SnapRow SnapRows[] = {
    {YEnvelopeGraphMenu::Axis::X, "SnaptogridX", "Snap to grid X",
     "<name>Snap to grid X</name> makes the points snap to the grid horizontally when you move them. Alternatively "
     "you can hold <control>Alt</control> while dragging a point or selection.",
     "SnapX", StdIcon::SnapHorizontal,
     "<name><img icon=snaphorizontal> Grid X</name> button lets you divide the horizontal grid into a fixed number of "
     "parts (3 to 16), so that you can snap points to these divisions. Select <value>Disable</value> to use the "
     "standard grid again."},
    {YEnvelopeGraphMenu::Axis::Y, "SnaptogridY", "Snap to grid Y",
     "<name>Snap to grid Y</name> makes the points snap to the grid vertically when you move them. Alternatively you "
     "can hold <control>Alt</control> while dragging a point or selection.",
     "SnapY", StdIcon::SnapVertical,
     "<name><img icon=snapvertical> Grid Y</name> button lets you divide the vertical grid into a fixed number of "
     "parts (3 to 16), so that you can snap points to these divisions. Select <value>Disable</value> to use the "
     "standard grid again."},
};

YString CaptionFor(int32_t targets, int32_t points)
{
    // Tested first, so the only point of a one-point envelope counts as "all points". With five
    // points, one target gives "Point properties" and three give "Properties of 3 points".
    if (targets == points)
        return YString("Properties of all points");
    if (targets == 1)
        return YString("Point properties");
    return FormatText(YString("Properties of {0} points"), targets);
}

// Keeps the order of the indices and drops those outside the envelope. The result points at the
// envelope's own points and not at copies, so it must not be used after points were added, removed
// or sorted; RebuildTargets makes a fresh set.
std::vector<EnvelopePoint*> PointsAt(YEnvelope& envelope, const std::vector<int32_t>& indices)
{
    std::vector<EnvelopePoint*> points;
    for (int32_t index : indices)
        if (index >= 0 && index < envelope.GetPointCount())
            points.push_back(&envelope.GetPoint(index));
    return points;
}

// The handlers' and the construction's error rule: a framework error stops the step silently
// (its controls stay as they are), anything else is reported with the step's name.
template <class Body>
void RunGuarded(const char* label, Body body)
{
    // No exception from the body reaches the caller, which simply goes on after the call. Where it
    // matters whether the body finished, the body sets a flag as its last step, as in
    // ChangeTargets.
    try {
        body();
    } catch (const YException&) {
        // The step stops where it failed; the window stays usable.
    } catch (...) {
        ReportSystemException(YString::FromLiteral(label));
    }
}

}  // namespace

// The count must follow the length of ModeNames when a mode is added.
const YEnumList EnvelopeModeList = {nullptr, ModeNames, 3, YEnvelope::ModeNormal,
                                    [](const YString& text) { return ModeKeywords.Find(text); }};

// The descriptor holds a pointer to the envelope's Mode, so a choice made through it lands in the
// envelope directly, and the envelope must outlive it. The caller takes ownership; BuildSettings
// passes it on to the selector.
YEnumValue* MakeEnvelopeModeDescriptor(YEnvelope& envelope)
{
    auto* descriptor = new YEnumValue(EnvelopeModeList, &envelope.Mode, YEnvelope::ModeNormal);
    descriptor->Name = YString("value");
    return descriptor;
}

// ----- construction -------------------------------------------------------------------------------

YEnvelopeGraphMenu::YEnvelopeGraphMenu(YGraphEditor& hostEditor, EnvelopeGraph& envelopeGraph, const YPoint& position,
                                       const std::vector<EnvelopePoint*>& targets, bool offerInsert)
    : YControl(GuiRootOf(&hostEditor), YString("EnvelopeMenu")), host(&hostEditor), graph(&envelopeGraph),
      envelope(envelopeGraph.GetEnvelope()), targetPoints(targets), clickPosition(position), offersInsert(offerInsert)
{
    // The editor's window becomes the owner unless it is the root itself; then, or when there is
    // no window, InitWindow gets null.
    YControl* ownerWindow = hostEditor.GetWindow();
    InitWindow(ownerWindow != nullptr && !ownerWindow->TestFlag(ControlFlag::IsRoot) ? ownerWindow : nullptr,
               YString());
    // A failure in Build does not fail the constructor: the window then exists with the controls
    // made so far, and the pointers to the others stay null. That is why the handlers test
    // envelope, locked and the snap switches before using them.
    RunGuarded("YEnvelopeGraphMenu::YEnvelopeGraphMenu", [this] { Build(); });
}

YEnvelopeGraphMenu::~YEnvelopeGraphMenu() = default;

void YEnvelopeGraphMenu::Build()
{
    SetHelpText(YString::FromLiteral(WindowHelp));
    presets.SetTarget(graph, YString("yenvelope"), this, YString());
    presets.bar.CreateRandomButton(this, RandomButtonLabel::Text, ConnectClick::Yes);
    presets.bar.Create(this, PresetBarOptions{});
    presets.bar.CreateClipboardButtons(this);
    presets.PresetLoadedEvent.Connect(this, &YEnvelopeGraphMenu::OnPresetApplied);
    // The preset controls are already in place here, so a graph without an envelope still gets
    // them. The exception ends Build quietly in RunGuarded, and the steps below may use envelope
    // without a test.
    if (envelope == nullptr)
        ThrowException(YString("The envelope graph has no envelope."));

    // Counted before BuildSettings, which starts the "Locked" switch on when this equals the
    // number of targets: with two of three points locked it starts off.
    lockedTargetCount = int32_t(std::count_if(targetPoints.begin(), targetPoints.end(),
                                              [](const EnvelopePoint* p) { return p->Has(EnvelopePoint::Locked); }));
    SetCaption(CaptionFor(int32_t(targetPoints.size()), envelope->GetPointCount()), CaptionKind::Normal);
    SetControlType(ControlKind::Window);
    AddCloseButton(*this, YTextPainterPtr());
    SetFlag(ControlFlag::savesubcontrolstate, false);
    // A press that no control takes goes on to the window's own handling (a move from anywhere).
    SetFlag(ControlFlag::MoveFromDragAreaOnly, false);

    BuildSettings();
    BuildToolButtons();
    if (!targetPoints.empty())
        BuildPointProperties();
    // OnGlobalChange compares against this value, so a later change is announced when the mode
    // differs from the one the window opened with.
    shownMode = envelope->Mode;
    EnablePropertyPanels();
    // Opening the window already runs the graph's change events once, with the snap switches
    // written back as they were read.
    CommitChanges();
}

void YEnvelopeGraphMenu::BuildSettings()
{
    // The pointer is not kept, since the layout enters itself in this control's list of layouts.
    new YGridLayout(this, 2);
    YEnumValue* mode = MakeEnvelopeModeDescriptor(*envelope);
    modeSelector = new YSelector(this, YString("Mode"), mode, DescriptorOwnership::Owned, SelectorFill::Empty);
    // Without Bells the selector offers the first two modes only; an envelope already in Bells
    // mode keeps the item, since a selection clamped to the others would rewrite its mode.
    const bool bells = envelope->HasOption(YEnvelope::AllowBells) || envelope->Mode == YEnvelope::ModeBells;
    // ModeBells is the index of the last entry and therefore also the number of entries before it:
    // 2, for Normal and Drawing.
    const int32_t offered = bells ? mode->GetStepCount() : YEnvelope::ModeBells;
    for (int32_t i = 0; i < offered; ++i)
        modeSelector->AddItem(mode->GetStepTextPainter(i));
    // The first selection is made without a notice and before the handler is connected, so filling
    // the selector does not count as a change by the user.
    modeSelector->SetSelection(YBinding<int32_t>(YSelector::StepOfPosition(*mode)), ChangeNotice::No);
    AddLabeledControl(*this, YString("Mode"), *modeSelector);
    modeSelector->OnChangeEvent.Connect(this, &YEnvelopeGraphMenu::OnGlobalChange);
    modeSelector->SetFont(StyleFont::Large1);

    // This must be the newest layout when the check boxes are made, because AddCheckBox puts its
    // box into the last one in the list. A layout created in between would take the boxes that
    // follow.
    new YSideLayout(this, SideTop);
    locked = AddCheckBox("Locked", "Locked", int32_t(targetPoints.size()) == lockedTargetCount,
                         "<name>Locked</name> switch locks the selected points (or all points), so they cannot be "
                         "moved or changed.");
    locked->OnChangeEvent.Connect(this, &YEnvelopeGraphMenu::OnLockChange);
    for (const SnapRow& row : SnapRows) {
        const bool y = row.axis == Axis::Y;
        // Each box starts from the envelope's own value, so that CopySwitches later writes back
        // the same value for a switch nobody touched.
        YCheckBox* box = AddCheckBox(row.id, row.caption, y ? envelope->SnapToGridY : envelope->SnapToGridX, row.help);
        box->OnChangeEvent.Connect(this, &YEnvelopeGraphMenu::OnGlobalChange);
        YButton* button = AddGridButton(*box, row.buttonId, row.icon, row.buttonHelp);
        (y ? snapToGridY : snapToGridX) = box;
        (y ? snapYButton : snapXButton) = button;
    }
    showPoints = AddCheckBox("ShowEnvPoints", "Show points", envelope->ShowEnvPoints,
                             "<name>Show points</name> enables the display of envelope points on the graph.");
    showPoints->OnChangeEvent.Connect(this, &YEnvelopeGraphMenu::OnGlobalChange);
}

YCheckBox* YEnvelopeGraphMenu::AddCheckBox(const char* id, const char* caption, bool on, const char* help)
{
    auto* box = new YCheckBox(this, YString::FromLiteral(id),
                              MakeTextPainter(YString::FromLiteral(caption), TextLayout::SingleLineVCenter),
                              YBinding<int8_t>(int8_t(on ? 1 : 0)));
    box->SetMinClientSize(LayoutAxis::Y, CheckBoxMinimalHeight);
    box->SetHelpText(YString::FromLiteral(help));
    // The last layout in the list receives the box, so at least one layout must exist before the
    // first call.
    GetLayouts()[GetLayouts().GetCount() - 1]->AddControl(box);
    return box;
}

YButton* YEnvelopeGraphMenu::AddGridButton(YCheckBox& box, const char* id, StdIcon icon, const char* help)
{
    // The button is a child of the check box and is placed by a layout of that box, so it sits
    // inside the switch and not beside it in the window.
    auto* layout = new YSideLayout(&box, SideLeft);
    auto* button = new YButton(&box, YString::FromLiteral(id), MakeTextPainter(icon, FitPlacement::Centered));
    button->SetHelpText(YString::FromLiteral(help));
    layout->AddControl(button);
    button->ClickEvent.Connect(this, &YEnvelopeGraphMenu::OnGridButton);
    return button;
}

void YEnvelopeGraphMenu::EnablePropertyPanels()
{
    // Reads the mode from the envelope and not from the selector, so it is also right after a
    // change that did not come from the selector. It has to run again whenever the mode may have
    // changed.
    propertyPanels.SetEnabled(envelope->Mode != YEnvelope::ModeBells);
}

// ----- the envelope-wide settings ---------------------------------------------------------------

void YEnvelopeGraphMenu::CopySwitches(bool withShowPoints)
{
    // A switch that was never built leaves its setting as it is. CommitChanges passes false, so a
    // change to the points does not write ShowEnvPoints.
    if (snapToGridX != nullptr)
        envelope->SnapToGridX = snapToGridX->GetState() != 0;
    if (snapToGridY != nullptr)
        envelope->SnapToGridY = snapToGridY->GetState() != 0;
    if (withShowPoints && showPoints != nullptr)
        envelope->ShowEnvPoints = showPoints->GetState() != 0;
}

// To be called after the envelope's lock is released, since the notification takes that lock
// itself and runs the handlers of others.
void YEnvelopeGraphMenu::CommitChanges()
{
    CopySwitches(false);
    // The graph's notification: the counter bump under the lock, OnChange for every point at
    // once, OnChangeQueued posted, OnChangeDone at once.
    graph->NotifyChanged();
    host->Invalidate();
}

void YEnvelopeGraphMenu::OnGlobalChange(ControlEventArgs&)
{
    RunGuarded("YEnvelopeGraphMenu::OnGlobalChange", [this] {
        if (envelope == nullptr)
            return;
        {
            // The lock covers just the copying and the counter. It is released before the targets
            // are collected, the editor is redrawn and the graph is notified.
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            CopySwitches(true);
            envelope->BumpChangeCounter();
        }
        RebuildTargets();
        EnablePropertyPanels();
        host->Invalidate();
        // A new Mode changes the curve: owners that rebuild on the envelope's events must hear
        // of it. The switches change no value of the curve and stay silent.
        if (envelope->Mode != shownMode) {
            // Stored before the notification: if a handler of the event leads back here, the modes
            // are already equal and no second notification follows.
            shownMode = envelope->Mode;
            graph->NotifyChanged();
        }
    });
}

void YEnvelopeGraphMenu::RebuildTargets()
{
    std::vector<int32_t> indices;
    // The graph is asked again for indices, because the pointers held so far may refer to points
    // that have since been moved or replaced. Without an envelope the list becomes empty.
    graph->CollectTargets(indices);
    targetPoints = envelope != nullptr ? PointsAt(*envelope, indices) : std::vector<EnvelopePoint*>();
}

// The template above is local to this source; this member offers the same guard to code that knows
// just the class.
void YEnvelopeGraphMenu::RunGuardedStep(const char* label, const std::function<void()>& body)
{
    RunGuarded(label, body);
}

void YEnvelopeGraphMenu::OnPresetApplied(EventArgument&)
{
    // The arguments are filled to fit the signature; OnGlobalChange does not read them. Going
    // through it collects the targets again after the preset has been applied.
    ControlEventArgs args;
    args.sender = this;
    OnGlobalChange(args);
}

void YEnvelopeGraphMenu::OnLockChange(ControlEventArgs&)
{
    if (locked == nullptr)
        return;
    // Read once and captured by value, so all targets get the same state.
    const bool on = locked->GetState() != 0;
    ChangeTargets("YEnvelopeGraphMenu::OnLockChange", [on](EnvelopePoint& point) {
        // Just the Locked bit changes and the other flags stay. The operators compute in int,
        // hence the casts back to the flags' byte.
        point.Flags = on ? uint8_t(point.Flags | EnvelopePoint::Locked) : uint8_t(point.Flags & ~EnvelopePoint::Locked);
    });
}

void YEnvelopeGraphMenu::OnGridButton(ControlEventArgs& args)
{
    if (envelope == nullptr)
        return;
    // Both grid buttons share this handler. The axis is kept in a member because the choice
    // arrives in OnGridDivisionChosen, after this method has returned.
    gridAxis = args.sender == snapYButton ? Axis::Y : Axis::X;
    const int32_t current = gridAxis == Axis::Y ? envelope->OverrideUnitsY : envelope->OverrideUnitsX;
    auto* popup = new PopupList(this, YString("Menu"));
    MakeCurrentPopup(*popup);
    popup->listFlags |= YListControl::ItemChecks;
    // Rows of text beside the check box, without the icon cell of menu rows: no row has an icon.
    const auto add = [&](const YString& text, int32_t id) {
        YTextPainterPtr painter;
        YTextPainter& row = painter.Edit();
        row.SetStmlText(YString(u"<tr padding=0 cellspaces=0 height=100%><td valign=center padding=3><left>") + text +
                        YString(u"</td></tr>"));
        row.SetBorders(YPoint{0, 0});
        auto* item = new PopupListItem(painter, id);
        item->SetHasCheckBox(true);
        // The row's id is the division count itself, so the current one can be compared directly:
        // 0 checks "Disable", 8 checks the row "8".
        item->SetCheckState(id == current ? 1 : 0);
        popup->AddItem(item);
    };
    add(YString("Disable"), 0);
    for (int32_t count = FirstDivision; count <= LastDivision; ++count)
        add(YString::FromInteger(count), count);
    // Connected before the list is shown. ShowModeless does not wait for a choice, so the result
    // can come through this event alone.
    popup->choiceEvent.Connect(this, &YEnvelopeGraphMenu::OnGridDivisionChosen);
    popup->Open();
    popup->ShowModeless();
}

void YEnvelopeGraphMenu::OnGridDivisionChosen(PopupChoiceArgs& args)
{
    if (envelope == nullptr)
        return;
    // Ids 3 to 16 pass, and anything else, including the 0 of "Disable", becomes 0. The range is
    // tested before the value is converted to int32_t.
    const int32_t count = args.value < FirstDivision || args.value > LastDivision ? 0 : int32_t(args.value);
    if (gridAxis == Axis::Y)
        envelope->OverrideUnitsY = count;
    else
        envelope->OverrideUnitsX = count;
    graph->UpdateGrids(*host);
    graph->UpdateMapping(*host);
}

// Applies the change to each target under one exclusive lock, so that other holders of the lock
// see either none or all of a completed change.
void YEnvelopeGraphMenu::ChangeTargets(const char* label, const std::function<void(EnvelopePoint&)>& change)
{
    bool changed = false;
    RunGuarded(label, [&] {
        if (envelope == nullptr)
            return;
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        for (EnvelopePoint* point : targetPoints)
            change(*point);
        // Reached when all targets are done. Without an envelope, or after an exception, the flag
        // stays false and CommitChanges is not called.
        changed = true;
    });
    // The notification runs after the lock is released.
    if (changed)
        CommitChanges();
}

// ----- the audio analysis ------------------------------------------------------------------------

// ----- the binding --------------------------------------------------------------------------------

void BindEnvelopeGraphMenu()
{
    // The graph hands over indices, while the window works on pointers, so PointsAt converts them
    // here and leaves out those beyond the envelope's points.
    EnvelopeGraph::SetMenuWindowBuilder([](YGraphEditor& editor, EnvelopeGraph& graph, const YPoint& position,
                                           std::vector<int32_t>& targets, bool offerInsert) {
        // Stays null when the graph has no envelope, and the caller then gets no window.
        std::unique_ptr<YControl> menu;
        if (YEnvelope* envelope = graph.GetEnvelope())
            menu = std::make_unique<YEnvelopeGraphMenu>(editor, graph, position, PointsAt(*envelope, targets),
                                                        offerInsert);
        return menu;
    });
}
