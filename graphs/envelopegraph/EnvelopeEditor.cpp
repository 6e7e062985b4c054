/*
 * Puts an envelope graph into a graph editor with per-cent grids and a preset bar, once as an
 * embeddable control and once as a window with Ok and Cancel. Both edit a lent envelope in place,
 * so changes reach its owner at once and Cancel has to copy the old state back. Two signals of the
 * envelope drive them: OnChange is passed on as the control's own change event, and OnChangeQueued
 * refreshes the graph editor. Both signals and the editor's grid pointers are released in the
 * destructors, since the envelope outlives the control and the grids are members of it.
 */
#include "graphs/envelopegraph/EnvelopeEditor.h"

#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "core/FloatConversion.h"
#include "presets/PresetBar.h"

namespace {

constexpr int32_t PercentLabelStep = 20;
constexpr int32_t WindowEditorSize = 400;
// The window's caption buttons: Help only.
constexpr uint8_t HelpCaptionButton = 0x08;

}  // namespace

void SetEnvelopePresetTarget(YPresetManager& manager, EnvelopeGraph& graph, YControl* window)
{
    manager.SetTarget(&graph, YString("yenvelope"), window, YString());
}

// For example, a range of 0.25 to 1.5 gives a grid from 25 to 150.
void BuildPercentGrid(GraphGrid& grid, double first, double last)
{
    // Ranges beyond the integers give no grid rather than wrapped labels.
    grid.BuildGraphGrid(RoundToInt32(100 * first), RoundToInt32(100 * last), PercentLabelStep);
}

// ----- EnvelopeEditor ---------------------------------------------------------------------------

EnvelopeEditor::EnvelopeEditor(YControl* parent, const YString& id, YEnvelope* envelope, const YString& caption,
                               int32_t size, int32_t presetBarText)
    : YControl(parent, id)
{
    SetControlType(ControlKind::Display);
    if (envelope != nullptr) {
        BuildPercentGrid(gridX, envelope->MinX, envelope->MaxX);
        BuildPercentGrid(gridY, envelope->MinY, envelope->MaxY);
    } else {
        BuildPercentGrid(gridX, 0, 1);
        BuildPercentGrid(gridY, 0, 1);
    }
    if (!caption.IsEmpty())
        SetCaption(caption, CaptionKind::Small);
    editor = new YGraphEditor(this, YString("EnvelopeEditorGraph"));
    SetClientControl(editor);
    editor->SetControlType(ControlKind::NoBackground);
    if (size > 0)
        editor->SetMinClientSize(YPoint{size, size});
    // The per-cent grids serve the own envelope as well: without them a zoomed axis would get
    // evenly spaced labels of odd values (5.0 %, 26.2 %, ...) instead of the grid's round ones.
    editor->gridBottom = &gridX;
    editor->gridLeft = &gridY;
    // The queued signal has to follow the envelope the graph shows: it is disconnected from the
    // old one before the switch and connected to the new one after it. With no lent envelope, the
    // graph gets one of its own and the control is disabled.
    if (envelope != graph.GetEnvelope()) {
        graph.GetEnvelope()->OnChangeQueued.Disconnect(this);
        if (envelope != nullptr) {
            graph.SetEnvelope(envelope, false);
            SetEnabled(true);
        } else {
            graph.CreateOwnEnvelope();
            SetEnabled(false);
        }
        graph.GetEnvelope()->OnChangeQueued.Connect(this, &EnvelopeEditor::OnEnvelopeQueued);
    }
    // Only a lent envelope is connected here, so changes to the control's own envelope refresh the
    // editor but do not raise OnChangeEvent through this handler.
    if (envelope != nullptr)
        envelope->OnChange.Connect(this, &EnvelopeEditor::OnEnvelopeChange);
    editor->AddGraph(&graph, GraphRange::Take);
    SetEnvelopePresetTarget(presets, graph, this);
    PresetBarOptions bar;
    bar.showText = presetBarText;
    presets.bar.Create(this, bar);
}

EnvelopeEditor::~EnvelopeEditor()
{
    // A lent envelope outlives the control: it must not call back into it.
    if (YEnvelope* envelope = graph.GetEnvelope()) {
        envelope->OnChange.Disconnect(this);
        envelope->OnChangeQueued.Disconnect(this);
    }
    // The grids are destroyed with this object's members, before the YControl base, so the editor
    // must drop its pointers to them first.
    if (editor != nullptr) {
        editor->gridBottom = nullptr;
        editor->gridLeft = nullptr;
    }
}

void EnvelopeEditor::OnEnvelopeChange(EnvelopeChangeArgs&)
{
    ControlEventArgs args;
    args.sender = this;
    OnChangeEvent.PostOrExecute(args);
}

void EnvelopeEditor::OnEnvelopeQueued(EnvelopeChangeArgs&)
{
    if (editor != nullptr)
        editor->Actualise();
}

YControl* MakeEnvelopeEditorControl(YControl& parent)
{
    auto* control = new EnvelopeEditor(&parent, YString(), nullptr, YString(), 0, 0);
    // The constructor disables a control that has no lent envelope, so this one is enabled again
    // here.
    control->SetEnabled(true);
    YEnvelope* own = control->graph.GetEnvelope();
    // The range 0 to 1 matches the 0 to 100 grids that the constructor builds when it gets no
    // envelope.
    own->Reset(0, 1);
    control->graph.NotifyChanged();
    return control;
}

// ----- EnvelopeEditorWindow ---------------------------------------------------------------------

EnvelopeEditorWindow::EnvelopeEditorWindow(YControl& parent, const YString& windowId, const YString& title,
                                           YEnvelope& envelope)
    : YControl(GuiRootOf(&parent), windowId), graphPointer(&graph), edited(&envelope)
{
    // The window is a child of the GUI root, and parent is only handed to InitWindow; if parent is
    // itself the root, null is passed instead.
    InitWindow(parent.TestFlag(ControlFlag::IsRoot) ? nullptr : &parent, title);
    BuildPercentGrid(gridX, envelope.MinX, envelope.MaxX);
    BuildPercentGrid(gridY, envelope.MinY, envelope.MaxY);
    marker.colorIndex = StyleColor::Shape;
    marker.color = 0xFFFFFF;
    marker.opacity = 0.5f;
    marker.flags = GraphDefaultFlags;
    graph.SetEnvelope(&envelope, false);
    BuildPanel();
}

// Nothing is restored here: edits stay in the envelope unless OnCancel has run.
EnvelopeEditorWindow::~EnvelopeEditorWindow()
{
    edited->OnChange.Disconnect(this);
    edited->OnChangeQueued.Disconnect(this);
    if (editor != nullptr) {
        editor->gridBottom = nullptr;
        editor->gridLeft = nullptr;
    }
}

void EnvelopeEditorWindow::BuildPanel()
{
    SetCaptionType(CaptionKind::Normal);
    SetFlag(ControlFlag::savesubcontrolstate, false);
    SetCaptionButtons(HelpCaptionButton);
    // The copy must be taken before the editor can change the envelope, as it is the state that
    // Cancel returns to.
    workingCopy.Assign(*edited);
    edited->OnChange.Connect(this, &EnvelopeEditorWindow::OnEnvelopeChange);
    editor = new YGraphEditor(this, YString("EnvelopeEditorGraph"));
    SetClientControl(editor);
    editor->SetHelpText(YString("<name>Graph editor</name> lets you edit the envelope graph."));
    editor->AddGraph(&graph, GraphRange::Take);
    editor->SetMinClientSize(YPoint{WindowEditorSize, WindowEditorSize});
    editor->gridBottom = &gridX;
    editor->gridLeft = &gridY;
    edited->OnChangeQueued.Connect(this, &EnvelopeEditorWindow::OnEnvelopeQueued);
    YButton* ok = nullptr;
    // The Cancel button is returned, while Ok comes back through the pointer argument. Ok needs no
    // handler here because the edits are already in the envelope.
    YButton* cancel = AddOkCancelButtons(*this, OkCancelKey::Ok, &ok, YTextPainterPtr(), YTextPainterPtr());
    ok->SetId(YString("Ok"));
    cancel->SetId(YString("Cancel"));
    cancel->ClickEvent.Connect(this, &EnvelopeEditorWindow::OnCancel);
    SetEnvelopePresetTarget(presets, graph, this);
    presets.bar.Create(this, PresetBarOptions{});
    presets.bar.CreateClipboardButtons(this);
}

void EnvelopeEditorWindow::OnCancel(ControlEventArgs&)
{
    {
        // The exclusive lock covers the whole restore, so code that takes the same lock never sees
        // it half done. The inner block releases it before ExecuteOnChange, so change handlers run
        // without this lock held.
        ScopedLock hold(edited->ExternalLock, LockMode{.wait = true, .exclusive = true});
        edited->Assign(workingCopy);
        edited->Update();
        edited->BumpChangeCounter();
    }
    ExecuteOnChange();
}

void EnvelopeEditorWindow::OnEnvelopeChange(EnvelopeChangeArgs&)
{
    ControlEventArgs args;
    args.sender = this;
    OnChangeEvent.PostOrExecute(args);
}

void EnvelopeEditorWindow::OnEnvelopeQueued(EnvelopeChangeArgs&)
{
    if (editor != nullptr)
        editor->Actualise();
}
