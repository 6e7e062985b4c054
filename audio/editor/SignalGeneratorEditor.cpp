#include "audio/editor/SignalGeneratorEditor.h"

#include "audio/editor/AdvancedSettingsWindow.h"
#include "audio/editor/CustomShapeWindow.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/StepSequencerWindow.h"
#include "audio/editor/ToolWindowToggles.h"
#include "controls/ControlDocumentation.h"
#include "controls/help/DocumentationPage.h"
#include "controls/standard/YKnob.h"
#include "core/ScopeGuard.h"
#include "core/YModule.h"
#include "text/YElement.h"

namespace {

const YString StateValueName("value");

// The descriptors' ranges and steps; each starts on storage of its own and is bound to the
// generator's edited settings by the panel.
void SetUpPercentValue(YPercentValue& value)
{
    value.Name = StateValueName;
    value.Min = 0;
    value.Max = 1;
    value.Default = 0;
    value.Binding.Assign(0);
    value.Inc = 0.00025;
    value.MaxInc = 0.0025;
}

void SetUpShapeValue(YSignalShapeValue& value)
{
    value.Name = StateValueName;
    value.Min = 0;
    value.Max = 15;
    value.Default = 5;
    value.Binding.Assign(5);
    value.Inc = 0.01;
    value.MaxInc = 0.1;
    value.SetStepSize(0.01);
}

}  // namespace

SignalGeneratorEditor::SignalGeneratorEditor(YControl* parent, const YString& id) : YControl(parent, id)
{
    SetControlType(ControlKind::Display);
    auto made = std::make_unique<YSignalGenerator>();
    generator = made.get();
    SetUpShapeValue(shapeValue);
    SetUpPercentValue(customShapeDepthValue);
    SetUpPercentValue(stepDepthValue);
    SetUpPercentValue(smoothnessValue);
    BuildPanel();
    generatorOwner = std::move(made);
}

SignalGeneratorEditor::~SignalGeneratorEditor()
{
    DiscardToolWindow(harmonicsWindow);
    YControl* steps = stepSequencerWindow.release();
    DiscardToolWindow(steps);
    DiscardToolWindow(customShapeWindow);
    DiscardToolWindow(advancedWindow);
    // The children read the generator and the descriptors until they go: they go first, and
    // the Harmonics page's graphs leave their graph editors before those go.
    harmonics.reset();
    RemoveChildren(0);
}

void SignalGeneratorEditor::ApplyAndTell()
{
    generator->ApplySettings();
    generator->Rebuild();
    Invalidate();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnToolWindowChanged(ControlEventArgs&)
{
    ApplyAndTell();
}

void SignalGeneratorEditor::ChooseShape(int64_t index)
{
    if (index < 0 || index > 99)
        return;
    shapeValue.Binding.Assign(double(index));
    if (shapeKnob != nullptr)
        shapeKnob->Actualise();
    EventArgument args;
    args.sender = this;
    generator->SettingEvents[0].ExecuteImmediately(args);
    ApplyAndTell();
}

// ---------------------------------------------------------------------------------------------
// Window state, help, reactivation, documentation
// ---------------------------------------------------------------------------------------------

namespace {

// The editor keeps the generator in its own state unless it is a window of its own that saves
// no sub-control state.
bool KeepsGeneratorInState(YControl& editor)
{
    return !(editor.IsWindow() && !editor.TestFlag(ControlFlag::savesubcontrolstate));
}

}  // namespace

bool SignalGeneratorEditor::SaveWindowState(YElement& node)
{
    const bool wrote = YControl::SaveWindowState(node);
    if (!KeepsGeneratorInState(*this))
        return wrote;
    YElement* value = node.GetOrAddSubItem(StateValueName);
    // The generator writes only what differs from its defaults and removes nothing: an older
    // save's attributes would otherwise come back at the next load.
    value->Clear();
    YElementIO io{YElementIO::WriteFlag, value};
    generator->Serialize(io);
    return true;
}

void SignalGeneratorEditor::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    if (!KeepsGeneratorInState(*this))
        return;
    YElement* value = node.GetOrAddSubItem(StateValueName);
    YElementIO io{0, value};
    generator->Serialize(io);
    // The knobs keep their values in their ranges, and the next save would store what they
    // hold: the settings read are limited to the same ranges now, so a state reads back as saved.
    for (YDoubleValue* knobValue :
         {static_cast<YDoubleValue*>(&shapeValue), static_cast<YDoubleValue*>(&customShapeDepthValue),
          static_cast<YDoubleValue*>(&stepDepthValue), static_cast<YDoubleValue*>(&smoothnessValue)})
        knobValue->Clamp();
    generator->ApplySettings();
    generator->Rebuild();
}

void SignalGeneratorEditor::BuildHelpText(YElement& element)
{
    YString text = GetHelpText();
    if (!text.IsEmpty())
        text = text + ExpandTripleBraces(YString("F_SignalGenerator"));
    element.SetAttribute("info", text);
}

void SignalGeneratorEditor::Reactivate()
{
    YControl::Reactivate();
    generator->Reset(true);
    // Shown by the knobs and the preview, not applied to the wave.
    generator->Edited.EnvelopeDepth = 0.25;
    generator->Edited.StepDepth = 0.25;
    generator->Edited.Smoothness = 0.5;
}

void SignalGeneratorEditor::DocumentSubWindows(DocumentationContext& context)
{
    generator->ConvertToHarmonics();
    Actualise();
    SyncModeControls();
    // Back to the Normal mode without a rebuild, also when the page could not be written: the
    // converted harmonics stay in the table.
    ScopeGuard backToNormal([this] {
        generator->Mode = YSignalGenerator::ModeNormal;
        Actualise();
        SyncModeControls();
    });
    WriteWindowDocumentation(harmonicsPage, context, YString("#"), context.level, false);
}

// ---------------------------------------------------------------------------------------------
// Tool windows
// ---------------------------------------------------------------------------------------------

namespace {

YControl* NewAdvancedSettingsWindow(SignalGeneratorEditor& editor)
{
    return new AdvancedSettingsWindow(*editor.generator, editor);
}

YControl* NewHarmonicsGeneratorWindow(SignalGeneratorEditor& editor)
{
    return new HarmonicsGeneratorWindow(*editor.generator, editor);
}

YControl* NewCustomShapeWindow(SignalGeneratorEditor& editor)
{
    return new CustomShapeWindow(editor, *editor.generator);
}

// A factory whose window reports its changes to the editor.
ToolWindowFactory Connected(SignalGeneratorEditor& editor, YControl* (*make)(SignalGeneratorEditor&))
{
    return [&editor, make]() -> YControl* {
        YControl* window = make(editor);
        if (window != nullptr)
            window->OnChangeEvent.Connect(&editor, &SignalGeneratorEditor::OnToolWindowChanged);
        return window;
    };
}

// Builds the window on the stack of this call, writes its section and destroys it.
void DocumentTemporaryWindow(SignalGeneratorEditor& editor, YControl* (*make)(SignalGeneratorEditor&),
                             ControlEventArgs& args)
{
    auto* context = reinterpret_cast<DocumentationContext*>(args.extra);
    if (context == nullptr)
        return;
    std::unique_ptr<YControl> window(make(editor));
    if (window != nullptr)
        window->DocumentWindow(*context, YString(), -1);
}

}  // namespace

void SignalGeneratorEditor::OpenAdvancedSettings(ControlEventArgs&)
{
    ToggleKeptWindow(advancedWindow, Connected(*this, &NewAdvancedSettingsWindow));
}

void SignalGeneratorEditor::OpenHarmonicsGenerator(ControlEventArgs&)
{
    ToggleKeptWindow(harmonicsWindow, Connected(*this, &NewHarmonicsGeneratorWindow));
}

void SignalGeneratorEditor::OnCustomShapeButton(ControlEventArgs&)
{
    ToggleFreshWindow(customShapeWindow, Connected(*this, &NewCustomShapeWindow));
}

void SignalGeneratorEditor::OnStepSequencerButton(ControlEventArgs&)
{
    ToggleStepSequencerWindow(stepSequencerWindow, *this, *generator, [this](YControl& window) {
        window.OnChangeEvent.Connect(this, &SignalGeneratorEditor::OnToolWindowChanged);
    });
}

void SignalGeneratorEditor::DocumentAdvancedSettings(ControlEventArgs& args)
{
    DocumentTemporaryWindow(*this, &NewAdvancedSettingsWindow, args);
}

void SignalGeneratorEditor::DocumentHarmonicsGenerator(ControlEventArgs& args)
{
    if (auto* context = reinterpret_cast<DocumentationContext*>(args.extra))
        DocumentHarmonicsGeneratorWindow(*generator, *this, *context);
}

void SignalGeneratorEditor::DocumentCustomShapeWindow(ControlEventArgs& args)
{
    DocumentTemporaryWindow(*this, &NewCustomShapeWindow, args);
}

void SignalGeneratorEditor::DocumentStepSequencerWindow(ControlEventArgs& args)
{
    if (auto* context = reinterpret_cast<DocumentationContext*>(args.extra))
        ::DocumentStepSequencerWindow(*this, *generator, *context);
}
