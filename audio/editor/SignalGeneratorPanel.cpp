// The signal-generator editor's panel: the mode column, the two pages, the Normal page's knobs,
// quick shapes and buttons, and the handlers that turn their input into edits.

#include <cmath>

#include "audio/editor/ControlTags.h"
#include "audio/editor/DocumentingButton.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/ShapeView.h"
#include "audio/editor/SignalGeneratorEditor.h"
#include "audio/generator/ShapeTables.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "core/KeywordSwitch.h"
#include "core/YModule.h"
#include "gui/GuiSettings.h"

namespace {

constexpr int32_t ViewMinimalHeight = 170;
constexpr uint8_t CentreTopPlacement = 4;  // "center,top"

// A mode button of the editor's left column: the mode's name as a bold caption reading upwards,
// the mode as its tag.
YButton* NewModeButton(YControl& editor, const char* id, int32_t mode, const char* help)
{
    // The mode indexes SignalGeneratorModeNames with no range check, so callers must pass one of
    // the generator's mode constants. The button starts with an empty painter because SetCaption
    // supplies its text.
    auto* button = new YButton(&editor, YString::FromLatin1(id), YTextPainterPtr(), nullptr);
    button->SetCaption(YString::FromLatin1(SignalGeneratorModeNames[mode]), CaptionDirection::BottomToTop);
    button->SetFont(StyleFont::Bold);
    // OnModeButton reads this tag back and writes it straight to generator->Mode, so the tag must
    // stay the plain mode value.
    SetTag(*button, mode);
    button->SetHelpText(YString::FromLiteral(help));
    return button;
}

// The control's layout of that side, made when the control has none yet.
YSideLayout* AddSideLayout(YControl* control, int32_t side)
{
    // Each call constructs another layout on the control and does not look for an existing one, so
    // callers that need the same row or column again keep the returned pointer, as quickRow and
    // stack do.
    return new YSideLayout(control, side);
}

// A control handed to the container's last layout; a container without one gets a one-column
// grid first.
void AddToContainer(YControl* container, YControl* control)
{
    // The last layout wins, so the order in which layouts are created decides where a control
    // lands. The editor has the mode column's layout first and the overlay second, and both pages
    // therefore go into the overlay. On the trackers panel the only layout is the top one that
    // BuildShapeControls made, and the depth column joins it.
    YLayout* layout = container->GetLayouts().GetCount() > 0
                          ? container->GetLayouts()[container->GetLayouts().GetCount() - 1]
                          : new YGridLayout(container, 1);
    layout->AddControl(control);
}

// Ties a button's id and icon to a position on the shape scale. The position is held as an
// address, not a number, because the table is constexpr while the shape values only exist at run
// time; they are read when the buttons are built.
struct QuickShapeButton {
    const char* id;
    QuickShape icon;
    const double* shape;  // set when the shape tables are built
};

// In the order of the "Shape" panel's bottom row.
constexpr QuickShapeButton QuickShapeButtons[] = {
    {"sin", QuickShape::Sine, &ShapeSine},
    {"tri", QuickShape::Triangle, &ShapeTriangle},
    {"rect", QuickShape::Rectangle, &ShapeRectangle},
    {"saw", QuickShape::Saw, &ShapeSaw},
};

const char* const ShapeHelp =
    "<name>Shape</name> knob selects the main shape of the oscillator from 16 predefined shapes: "
    "Exponential, Triangle, Sine power 8, Sine power 4, Sine power 2, Sine, Sine power 1/2, Sine power 1/4, "
    "Sine power 1/8, Trapezoid, Pulse, Rectangle, Rectangle/Saw, Saw, Half sine, Sine/Saw. Values between two "
    "shapes blend the two neighbours. The buttons below the knob select the sine, triangle, rectangle and saw "
    "at once. Double-click the knob (or right-click the shape view) to pick a shape from pictures.";

}  // namespace

// Builds the whole panel in a fixed order: preset bar, mode column, overlay, the two pages, then
// the event connections and a first sync. The last two steps dereference controls made by the
// earlier ones, so they have to stay at the end.
void SignalGeneratorEditor::BuildPanel()
{
    SetFlag(ControlFlag::tabstop, false);
    SetFlag(ControlFlag::HelpKeys, true);
    // Fills the icon masks before BuildShapeControls runs, since the painters made there are given
    // pointers into this array.
    for (int32_t i = 0; i < QuickShapeCount; ++i)
        LoadQuickShapeIcon(quickShapeIcons[i], QuickShape(i));

    YPresetManager& presets = generator->Presets;
    // The preset manager belongs to the generator, not to this editor. The editor sets itself as
    // the target's control here and puts the bar's buttons on its own surface.
    presets.SetTarget(generator, YString("YSignalGenerator"), this, YString());
    presets.bar.CreateRandomButton(this, RandomButtonLabel::Text, ConnectClick::Yes);
    presets.bar.Create(this, PresetBarOptions{});
    presets.bar.CreateClipboardButtons(this);
    presets.PresetLoadedEvent.Connect(this, &SignalGeneratorEditor::OnPresetLoaded);

    BuildModeColumn();
    // Must come after BuildModeColumn and before the pages. AddToContainer picks the editor's last
    // layout, so without this one, or with the order reversed, the pages would be added to the
    // mode column. Both pages share the overlay, and SyncModeControls shows the one that matches
    // the mode.
    new YOverlayLayout(this);
    BuildNormalPage();
    BuildHarmonicsPage();
    ConnectRefreshEvents();
    SyncModeControls();
}

void SignalGeneratorEditor::BuildModeColumn()
{
    // The three buttons are added in the order normal, convert, harmonics, which puts the downward
    // arrow between the mode it converts from and the mode it converts to.
    YSideLayout* column = AddSideLayout(this, SideLeft);

    shapeModeButton =
        NewModeButton(*this, "ModeShape", YSignalGenerator::ModeNormal,
                      "<name>Normal</name> mode lets you edit the shape of the oscillator directly. It suits "
                      "low-frequency oscillators best, where the shape itself matters.");
    shapeModeButton->OnChangeEvent.Connect(this, &SignalGeneratorEditor::OnModeButton);
    column->AddControl(shapeModeButton);

    convertButton =
        new YButton(this, YString("ConvertToHarmonics"), MakeTextPainter(StdIcon::Down, FitPlacement::Centered));
    convertButton->SetLayoutRatio(LayoutAxis::Y, 0);
    convertButton->ClickEvent.Connect(this, &SignalGeneratorEditor::OnConvertToHarmonics);
    convertButton->SetHelpText(
        YString("<name><img icon=down> Convert to harmonics</name> converts the current shape into harmonics and "
                "switches to the Harmonics mode. The number of harmonics is limited, so the result will not "
                "exactly resemble the shape."));
    column->AddControl(convertButton);

    harmonicsModeButton = NewModeButton(*this, "ModeHarmonics", YSignalGenerator::ModeHarmonics,
                                        "<name>Harmonics</name> mode lets you edit the levels and phases of single "
                                        "harmonics. It suits sound generators best.");
    harmonicsModeButton->OnChangeEvent.Connect(this, &SignalGeneratorEditor::OnModeButton);
    column->AddControl(harmonicsModeButton);
}

// Wires a knob in the one way all four knobs of the Normal page share: a change runs
// OnToolWindowChanged and is also forwarded to the generator's event for that setting. Event
// numbers count from 1 while the array counts from 0, so event 1 (Shape) uses SettingEvents[0] and
// event 4 (Smooth) uses SettingEvents[3]. Passing 0 would read before the first element.
YKnob* SignalGeneratorEditor::AddKnob(YControl* parent, const char* id, const char* caption, YValueDescriptor* value,
                                      int32_t event)
{
    // The knob only borrows its value descriptor. The descriptors passed in are members of the
    // editor, so they must outlive the knob and must not be handed over to it.
    auto* knob =
        new YKnob(parent, YString::FromLatin1(id), YString::FromLatin1(caption), value, DescriptorOwnership::Borrowed);
    knob->SetFlag(ControlFlag::ShowsHoverState, false);
    knob->OnChangeEvent.Connect(this, &SignalGeneratorEditor::OnToolWindowChanged);
    forwarders.Connect(*knob, generator->SettingEvents[event - 1]);
    return knob;
}

void SignalGeneratorEditor::BuildNormalPage()
{
    // The page has a strip of controls along the top, and the wave view takes the client area that
    // remains. The strip is filled by BuildShapeControls first and BuildDepthControls second; the
    // second relies on the layout the first one creates on it.
    auto* page = new YPanel(this, YString("ModeNormal"), PanelFrame::None);
    normalPage = page;
    AddToContainer(this, page);
    page->SetHelpText(ExpandTripleBraces(YString("F_SignalGenerator_Normal")));

    auto* trackers = new YPanel(page, YString("Trackers"), PanelFrame::None);
    AddSideLayout(page, SideTop)->AddControl(trackers);
    BuildShapeControls(trackers);
    BuildDepthControls(trackers);

    // The view of the wave: dragged sideways it shifts the phase, a right click opens the menu.
    shapeView = new ShapeViewControl(page, YString("Viewer"), generator);
    // The view edits the phase in the generator's edited settings directly. It is not a knob, so
    // AddKnob cannot wire it, and the change handler and the forwarder are connected by hand below
    // in the same way.
    shapeView->boundValue = &generator->Edited.Phase;
    shapeView->SetFlag(ControlFlag::tabstop, false);
    shapeView->SetFlag(ControlFlag::ShowsHoverState, false);
    shapeView->SetControlType(ControlKind::NoBackground);
    shapeView->SetMinClientSize(LayoutAxis::Y, ViewMinimalHeight);
    page->SetClientControl(shapeView);
    shapeView->OnChangeEvent.Connect(this, &SignalGeneratorEditor::OnToolWindowChanged);
    forwarders.Connect(*shapeView, generator->SettingEvents[4]);  // event 5, "Phase"
    shapeView->RightClickEvent.Connect(this, &SignalGeneratorEditor::OnShapeMenu);
    // Refresh events are numbered from 29, so index 5 is event 34. It has a handler of its own
    // that redraws just the view, while indices 0 to 4 update the knobs and mode controls as well.
    generator->RefreshEvents[5].Connect(this, &SignalGeneratorEditor::OnViewRefresh);
}

void SignalGeneratorEditor::BuildShapeControls(YControl* trackers)
{
    auto* shapePanel = new YPanel(trackers, YString("Shape"), PanelFrame::None);
    AddSideLayout(trackers, SideTop)->AddControl(shapePanel);
    YSideLayout* quickRow = AddSideLayout(shapePanel, SideBottom);

    // The binding points at the generator's edited value, so the knob and the quick shape buttons
    // work on the same number. The assigned mark goes on after the assignment because replacing
    // the whole binding would overwrite it.
    shapeValue.Binding = YValueBinding<double>(&generator->Edited.value);
    shapeValue.Binding.assigned = 1;
    shapeKnob = AddKnob(shapePanel, "Shape", "Shape", &shapeValue, 1);
    shapeKnob->SetLayoutPlacement(CentreTopPlacement);
    shapeKnob->ClickEditing = false;
    // Clears the single ShowsValue bit and leaves the other options alone. The cast is needed
    // because ~ promotes its operand to int.
    shapeKnob->Options &= uint8_t(~YKnob::ShowsValue);
    shapeKnob->LeftDoubleClickEvent.Connect(this, &SignalGeneratorEditor::OnShapeMenu);
    shapeKnob->SetHelpText(YString::FromLatin1(ShapeHelp));
    shapePanel->SetClientControl(shapeKnob);

    for (const QuickShapeButton& quick : QuickShapeButtons) {
        YAlphaMask* icon = &quickShapeIcons[int32_t(quick.icon)];
        auto* button = new YButton(shapePanel, YString::FromLatin1(quick.id),
                                   MakeTextPainter(YString(), icon, YTextPainter::IconRight, FitPlacement::Centered));
        // Tags are integers while shape positions are doubles, so the position is rounded to the
        // nearest whole number. A stored 4.9999 becomes 5, where a plain cast would cut it to 4
        // and select the neighbouring shape.
        SetTag(*button, int32_t(std::lrint(*quick.shape)));
        button->ClickEvent.Connect(this, &SignalGeneratorEditor::OnQuickShapeButton);
        quickRow->AddControl(button);
    }
}

void SignalGeneratorEditor::BuildDepthControls(YControl* trackers)
{
    auto* column = new YPanel(trackers, YString(), PanelFrame::None);
    column->SetLayoutRatio(LayoutAxis::X, 0);
    AddToContainer(trackers, column);
    YSideLayout* stack = AddSideLayout(column, SideTop);
    // Read once and used for both "Edit" buttons and the "Advanced" button, so they agree on
    // whether their document handlers get connected. BuildHarmonicsPage makes the same test for
    // its own button.
    const bool documenting = DocumentationMode.load() != 2;

    // "Custom" and "Step": a depth knob over its "Edit" button.
    struct DepthPanel {
        // The panel's id, which also serves as the knob's caption; changing one changes the other.
        const char* panel;
        const char* knob;
        YPercentValue* value;
        int32_t event;  // the generator's event of the setting
        double* setting;
        StdIcon icon;
        const char* knobHelp;
        const char* editHelp;
        void (SignalGeneratorEditor::*open)(ControlEventArgs&);
        void (SignalGeneratorEditor::*document)(ControlEventArgs&);
        // The editor member that receives the finished knob. Actualise later reaches the knob
        // through that member.
        YKnob* SignalGeneratorEditor::*slot;
    };
    // Adding a row here is enough to get a panel, a bound knob and an edit button, but the new
    // knob also has to be listed in Actualise to be refreshed. The table is local, while
    // everything its pointers refer to lives in the editor, in the generator or in string
    // literals.
    const DepthPanel depths[] = {
        {"Custom", "CustomShapeDepth", &customShapeDepthValue, 2, &generator->Edited.EnvelopeDepth, StdIcon::Graph,
         "<name>Custom</name> knob sets how much of the custom shape is blended into the main shape.",
         "<name><img icon=graph> Edit</name> button shows the editor of the custom shape.",
         &SignalGeneratorEditor::OnCustomShapeButton, &SignalGeneratorEditor::DocumentCustomShapeWindow,
         &SignalGeneratorEditor::customKnob},
        {"Step", "StepDepth", &stepDepthValue, 3, &generator->Edited.StepDepth, StdIcon::StepSequencer,
         "<name>Step</name> knob sets how much of the step sequencer's shape is blended into the main shape, "
         "after the custom shape.",
         "<name><img icon=stepsequencer> Edit</name> button shows the step sequencer.",
         &SignalGeneratorEditor::OnStepSequencerButton, &SignalGeneratorEditor::DocumentStepSequencerWindow,
         &SignalGeneratorEditor::stepKnob},
    };
    for (const DepthPanel& depth : depths) {
        auto* panel = new YPanel(column, YString::FromLatin1(depth.panel), PanelFrame::None);
        stack->AddControl(panel);
        // Has to precede the assigned mark, as for the shape knob, and is done before AddKnob so
        // that the knob is created on a descriptor that already points at its setting.
        depth.value->Binding = YValueBinding<double>(depth.setting);
        depth.value->Binding.assigned = 1;
        YKnob* knob = AddKnob(panel, depth.knob, depth.panel, depth.value, depth.event);
        knob->SetHelpText(YString::FromLatin1(depth.knobHelp));
        panel->SetClientControl(knob);
        this->*depth.slot = knob;
        auto* edit =
            new DocumentingButton(panel, YString("edit"), MakeTextPainter("Edit", depth.icon, YTextPainter::IconLeft));
        edit->SetHelpText(YString::FromLatin1(depth.editHelp));
        edit->ClickEvent.Connect(this, depth.open);
        if (documenting)
            edit->DocumentEvent.Connect(this, depth.document);
        AddSideLayout(panel, SideBottom)->AddControl(edit);
    }

    smoothnessValue.Binding = YValueBinding<double>(&generator->Edited.Smoothness);
    smoothnessValue.Binding.assigned = 1;
    smoothKnob = AddKnob(column, "Smooth", "Smooth", &smoothnessValue, 4);
    smoothKnob->SetLayoutPlacement(CentreTopPlacement);
    smoothKnob->SetHelpText(
        YString("<name>Smooth</name> knob sets the amount of smoothing. It removes the jagged edges (of step "
                "shapes especially) that cause clicks when the oscillator is modulated."));
    stack->AddControl(smoothKnob);

    auto* advancedPanel = new YPanel(column, YString("Advanced"), PanelFrame::None);
    stack->AddControl(advancedPanel);
    YSideLayout* buttons = AddSideLayout(advancedPanel, SideBottom);
    auto* advanced = new DocumentingButton(advancedPanel, YString("Advanced"),
                                           MakeTextPainter("Advanced", TextLayout::SingleLineCentered));
    advanced->SetHelpText(
        YString("<name>Advanced</name> button opens the window of advanced post-processing settings: added "
                "harmonics, transformations and more."));
    advanced->ClickEvent.Connect(this, &SignalGeneratorEditor::OpenAdvancedSettings);
    if (documenting)
        advanced->DocumentEvent.Connect(this, &SignalGeneratorEditor::DocumentAdvancedSettings);
    advancedPanel->SetClientControl(advanced);

    YPresetManager& presets = generator->Presets;
    auto* presetsButton =
        new YButton(advancedPanel, YString("Presets"), MakeTextPainter(StdIcon::Presets, FitPlacement::Centered));
    // These two buttons call the generator's preset bar directly, without a handler in the editor.
    // What a loaded preset changes comes back through PresetLoadedEvent and OnPresetLoaded.
    presetsButton->ClickEvent.Connect(&presets.bar, &YPresetBar::OnPresetsButtonClicked);
    presetsButton->SetHelpText(YString("<name><img icon=presets> Presets</name> button shows the oscillator's "
                                       "presets; with <control> held it loads a random one."));
    buttons->AddControl(presetsButton);
    auto* randomize =
        new YButton(advancedPanel, YString("Randomize"), MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered));
    randomize->ClickEvent.Connect(&presets.bar, &YPresetBar::OnRandomizeButtonClicked);
    randomize->SetHelpText(YString("<name><img icon=randomize> Randomize</name> button makes random settings from "
                                   "the oscillator's presets."));
    buttons->AddControl(randomize);
}

void SignalGeneratorEditor::BuildHarmonicsPage()
{
    auto* page = new YPanel(this, YString("ModeHarmonics"), PanelFrame::None);
    harmonicsPage = page;
    AddToContainer(this, page);
    // The editor owns the HarmonicsPage object, which builds its controls on the panel created
    // above. The panel therefore has to exist first, and the buttons can be wired only after this
    // line.
    harmonics = std::make_unique<HarmonicsPage>(*this, *page, *generator);
    harmonics->generatorButton->ClickEvent.Connect(this, &SignalGeneratorEditor::OpenHarmonicsGenerator);
    harmonics->randomButton->ClickEvent.Connect(this, &SignalGeneratorEditor::OnRandomizeHarmonics);
    if (DocumentationMode.load() != 2)
        harmonics->DocumentGeneratorEvent.Connect(this, &SignalGeneratorEditor::DocumentHarmonicsGenerator);
}

void SignalGeneratorEditor::ConnectRefreshEvents()
{
    // Needs the object created by BuildHarmonicsPage, so this method cannot run before it.
    harmonics->UpdateHarmonicsAxis();
    for (int32_t i = 0; i < 3; ++i)  // events 29 to 31
        generator->RefreshEvents[i].Connect(this, &SignalGeneratorEditor::OnGeneratorRefresh);
    // The three envelopes report changes with EnvelopeChangeArgs instead of EventArgument. That is
    // why they need a separate handler, although both handlers do no more than call Actualise.
    generator->CustomShape.OnChange.Connect(this, &SignalGeneratorEditor::OnEnvelopeChanged);
    generator->AmplitudeTransform.OnChange.Connect(this, &SignalGeneratorEditor::OnEnvelopeChanged);
    generator->Transform.OnChange.Connect(this, &SignalGeneratorEditor::OnEnvelopeChanged);
    for (int32_t i = 3; i < 5; ++i)  // events 32 and 33
        generator->RefreshEvents[i].Connect(this, &SignalGeneratorEditor::OnGeneratorRefresh);
}

// ---------------------------------------------------------------------------------------------
// Following the generator
// ---------------------------------------------------------------------------------------------

void SignalGeneratorEditor::SyncModeControls()
{
    // Expects both mode buttons, both pages and the convert button to exist, as none is checked
    // for null. The state is derived from generator->Mode each time and not remembered here, so
    // callers change the mode first and sync afterwards. A mode equal to neither constant would
    // hide both pages and release both buttons.
    const bool normal = generator->Mode == YSignalGenerator::ModeNormal;
    // This local hides the member of the same name, which holds the harmonics page object; inside
    // this method the name means the flag.
    const bool harmonics = generator->Mode == YSignalGenerator::ModeHarmonics;
    shapeModeButton->SetSwitched(normal);
    normalPage->SetVisible(normal);
    harmonicsModeButton->SetSwitched(harmonics);
    harmonicsPage->SetVisible(harmonics);
    // Conversion starts from the drawn shape, so it is offered in Normal mode only.
    convertButton->SetEnabled(normal);
}

void SignalGeneratorEditor::UpdateVisualState()
{
    SyncModeControls();
    generator->Presets.bar.Update();
    YControl::UpdateVisualState();
    Actualise();
}

void SignalGeneratorEditor::Actualise()
{
    Invalidate();
    for (YKnob* knob : {shapeKnob, customKnob, stepKnob, smoothKnob})
        if (knob != nullptr)
            knob->Actualise();
    Invalidate();
    SyncModeControls();
}

void SignalGeneratorEditor::OnGeneratorRefresh(EventArgument&)
{
    Actualise();
}

void SignalGeneratorEditor::OnEnvelopeChanged(EnvelopeChangeArgs&)
{
    Actualise();
}

void SignalGeneratorEditor::OnViewRefresh(EventArgument&)
{
    // A phase or wave redraw needs no knob update, so this skips Actualise and invalidates the
    // view alone.
    if (shapeView != nullptr)
        shapeView->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------

void SignalGeneratorEditor::OnRandomizeHarmonics(ControlEventArgs& args)
{
    // The free function of the same name is hidden by this member, hence the leading :: in the
    // call below; without it the name would resolve to the member itself. When the event carries
    // no sender, the editor stands in for the button.
    const auto* sender = static_cast<const YControl*>(args.sender);
    ::OnRandomizeHarmonics(*generator, *this, sender != nullptr ? *sender : *this);
}

void SignalGeneratorEditor::OnPresetLoaded(EventArgument&)
{
    Refresh();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnModeButton(ControlEventArgs& args)
{
    // The new mode has to be stored before ApplySettings and Rebuild, so that both work with it.
    // The controls are synced only after that, and listeners of the editor are told last, when
    // generator and panel agree.
    generator->Mode = int32_t(GetTag(args.sender));
    generator->ApplySettings();
    generator->Rebuild();
    SyncModeControls();
    Refresh();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnConvertToHarmonics(ControlEventArgs&)
{
    // No mode is set here. SyncModeControls reads the mode the generator holds after the
    // conversion and shows the page that belongs to it.
    generator->ConvertToHarmonics();
    SyncModeControls();
    Refresh();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnQuickShapeButton(ControlEventArgs& args)
{
    // The tag is the rounded position from BuildShapeControls, so the value lands exactly on a
    // whole number. A tag of 5 gives 5.0, not a blend of two shapes.
    generator->Edited.value = double(GetTag(args.sender));
    generator->ApplySettings();
    generator->Rebuild();
    Invalidate();
    // These buttons have no forwarder, so the Shape setting's event is raised by hand. It is the
    // same SettingEvents[0] that the shape knob forwards to, so its listeners hear of the change
    // from either control, with the button as the sender here.
    EventArgument forwarded;
    forwarded.sender = args.sender;
    forwarded.extra = args.extra;
    generator->SettingEvents[0].ExecuteImmediately(forwarded);
    ExecuteOnChange();
}
