// The preset bar, the clipboard buttons and the random-settings item, with their click
// handlers and the bar's update.
#include "presets/PresetBar.h"

#include "controls/YControl.h"
#include "controls/standard/YButton.h"
#include "core/YException.h"
#include "graphics/text/TextPainter.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "presets/RandomPresetName.h"
#include "presets/YPresetManager.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

constexpr int8_t PresetsPlace = -100;
constexpr int8_t PreviousPlace = -99;
constexpr int8_t NextPlace = -98;
constexpr int8_t RandomPresetPlace = -97;
constexpr int8_t SavePlace = -96;
constexpr int8_t CreatePlace = -95;
constexpr int8_t ClipboardPlace = -91;
constexpr int8_t RandomSettingsPlace = -90;
constexpr int32_t TextItemWeight = 100;
constexpr int32_t TextItemMaximalWidth = 320;

// The command window of a bar item's click: the control the item is attached to.
YControl* CommandWindowOf(const EventArgument& args)
{
    auto* item = static_cast<YControlAttachment*>(args.sender);
    return item != nullptr ? item->owner : nullptr;
}

YControlAttachment* NewItem(const char* id, const YTextPainterPtr& label, int8_t place, const char* help)
{
    auto* item = new YControlAttachment(YString::FromLatin1(id), label, ItemSwitch::Plain, BoolBinding());
    item->orderKey = place;
    if (help != nullptr)
        item->helpText = YString::FromLatin1(help);
    return item;
}

void SetEnabled(YControlAttachment& item, bool enabled)
{
    item.flags = enabled ? item.flags | YControlAttachment::Enabled : item.flags & ~YControlAttachment::Enabled;
    if (item.button != nullptr)
        item.button->SetEnabled(enabled);
}

// The error of "Create" or "Save" in a box over the clicking control.
void ShowCommandError(YControl* commandWindow, const YException& error)
{
    if (commandWindow != nullptr)
        ShowErrorBox(*commandWindow, MakeTextPainter(error.message, TextLayout::Left), YString());
}

}  // namespace

PresetsListItem::PresetsListItem(YPresetManager* owner, const YTextPainterPtr& label)
    : YControlAttachment(YString("Presets"), label, ItemSwitch::Plain, BoolBinding()), manager(owner)
{
}

PresetsListItem::~PresetsListItem()
{
    EventArgument args;
    args.sender = this;
    destroyedEvent.ExecuteImmediately(args);
}

YPresetBar::~YPresetBar() = default;

PresetsListItem* YPresetBar::Create(YControl* parent, const PresetBarOptions& options)
{
    showsPresetName = options.showText >= 1;
    const YTextPainterPtr label = showsPresetName
                                      ? MakeTextPainter(ShownName(), StdIcon::Presets, YTextPainter::IconLeft)
                                      : MakeTextPainter(StdIcon::Presets, FitPlacement::Centered);
    auto* presets = new PresetsListItem(&manager, label);
    presets->orderKey = PresetsPlace;
    presets->flags &= ~YControlAttachment::Enabled;  // Update enables the bar
    presetsItem = presets;
    barItems.push_back(presets);
    presets->destroyedEvent.Connect(this, &YPresetBar::OnPresetsItemDestroyed);
    if (showsPresetName) {
        presets->flags |= YControlAttachment::PreferAlternateContent;
        presets->alternates[2] = label;
        presets->layoutRatioX = TextItemWeight;
        presets->maximalWidth = TextItemMaximalWidth;
    }
    presets->pressEvent.Connect(this, options.menuMode ? &YPresetBar::OnPresetsMenuItemClick
                                                       : &YPresetBar::OnPresetsItemClick);
    parent->AddAttachment(presets);
    presets->helpText = YString(
        "<name><img icon=presets /> Presets</name> button displays a window where you can load and manage available "
        "presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.");

    YControlAttachment* last = presets;
    const auto add = [&](YControlAttachment* item, void (YPresetBar::*click)(EventArgument&)) {
        barItems.push_back(item);
        item->pressEvent.Connect(this, click);
        parent->AddAttachment(item);
        last = item;
    };
    if (options.withStepAndSave) {
        add(NewItem("Previous", MakeTextPainter(StdIcon::LeftTriangle, FitPlacement::Centered), PreviousPlace,
                    "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset."),
            &YPresetBar::OnPreviousClick);
        add(NewItem("Next", MakeTextPainter(StdIcon::RightTriangle, FitPlacement::Centered), NextPlace,
                    "<name><img icon=righttriangle> Right arrow</name> button loads the next preset."),
            &YPresetBar::OnNextClick);
    }
    if (options.withRandom)
        add(NewItem("Random", MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered), RandomPresetPlace,
                    "<name><img icon=randomize> Randomize</name> button loads a random preset."),
            &YPresetBar::OnRandomPresetClick);
    if (options.withStepAndSave && showsPresetName) {
        if (SecretFeatures.load())
            add(NewItem("Save", MakeTextPainter(StdIcon::Save, FitPlacement::Centered), SavePlace,
                        "<name><img icon=save> Save</name> button overwrites the current preset with the current "
                        "settings."),
                &YPresetBar::OnSaveClick);
        add(NewItem("Create", MakeTextPainter(StdIcon::Add, FitPlacement::Centered), CreatePlace, nullptr),
            &YPresetBar::OnCreateClick);
    }
    last->flags |= YControlAttachment::GapRight;
    return presets;
}

void YPresetBar::CreateClipboardButtons(YControl* parent)
{
    YControlAttachment* copy =
        NewItem("Copy", MakeTextPainter(StdIcon::ClipboardCopy, FitPlacement::Centered), ClipboardPlace,
                "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.");
    copy->pressEvent.Connect(this, &YPresetBar::OnCopyClick);
    parent->AddAttachment(copy);
    YControlAttachment* paste =
        NewItem("Paste", MakeTextPainter(StdIcon::ClipboardPaste, FitPlacement::Centered), ClipboardPlace,
                "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.");
    paste->pressEvent.Connect(this, &YPresetBar::OnPasteClick);
    paste->flags |= YControlAttachment::GapRight;
    parent->AddAttachment(paste);
}

YControlAttachment* YPresetBar::CreateRandomButton(YControl* parent, RandomButtonLabel label, ConnectClick connect)
{
    YControlAttachment* item = NewItem(
        "Random",
        label == RandomButtonLabel::Text ? MakeTextPainter("Random", TextLayout::Left)
                                         : MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered),
        RandomSettingsPlace,
        "<name><img icon=randomize> Random</name> button generates random settings using the existing presets.");
    barItems.push_back(item);
    if (connect == ConnectClick::Yes)
        item->pressEvent.Connect(this, &YPresetBar::OnRandomSettingsClick);
    parent->AddAttachment(item);
    item->flags |= YControlAttachment::GapRight;
    return item;
}

const YString& YPresetBar::ShownName() const
{
    const YString& name = manager.currentPreset->CurrentPresetName;
    return name.IsEmpty() ? manager.caption : name;
}

void YPresetBar::OnPresetsItemDestroyed(EventArgument&)
{
    presetsItem = nullptr;
    barItems.clear();
}

void YPresetBar::Update()
{
    if (presetsItem == nullptr || !showsPresetName)
        return;
    YTextPainterPtr label = MakeTextPainter(ShownName(), StdIcon::Presets, YTextPainter::IconLeft);
    if (!manager.currentPreset->CurrentPresetName.IsEmpty())
        label.Edit().layoutFlags |= TextLayout::SingleLine;
    presetsItem->label = label;
    presetsItem->alternates[2] = label;

    if (manager.IsBound())
        manager.LoadPresets();
    const bool hasPresets = manager.IsBound() && manager.HasPresets();
    for (YControlAttachment* item : barItems) {
        // Without "Create" enabled the first preset could never be made.
        const bool isCreate = item->id == YString("Create");
        SetEnabled(*item, isCreate ? manager.IsBound() : hasPresets);
    }
    if (auto* button = dynamic_cast<YButton*>(presetsItem->button)) {
        // The button shows its alternate content only where it fits, else its own content,
        // which it took from the item when it was made: both must show the name.
        button->SetContent(label);
        button->SetAlternateContent(label);
        button->Refresh();
    }
}

// ----- click handlers -----------------------------------------------------------------------------

void YPresetBar::OnPresetsButton(YControl* sender)
{
    if (!manager.IsBound())
        return;
    manager.LoadPresets();
    if (!manager.HasPresets())
        return;
    if (sender != nullptr && (GetKeyModifiers(*sender) & keystate::Ctrl) != 0) {
        manager.LoadRandomPreset(sender);
        return;
    }
    manager.OpenPresetsWindow(sender, false);
}

void YPresetBar::OnRandomizeButton()
{
    manager.GenerateRandomSettings();
}

void YPresetBar::OnPresetsButtonClicked(ControlEventArgs& args)
{
    OnPresetsButton(static_cast<YControl*>(args.sender));
}

void YPresetBar::OnRandomizeButtonClicked(ControlEventArgs&)
{
    OnRandomizeButton();
}

void YPresetBar::OnPresetsItemClick(EventArgument& args)
{
    OnPresetsButton(CommandWindowOf(args));
}

void YPresetBar::OnPresetsMenuItemClick(EventArgument& args)
{
    manager.ShowPresetMenu(CommandWindowOf(args), MenuEdit::Without);
}

void YPresetBar::OnPreviousClick(EventArgument& args)
{
    manager.StepPreset(CommandWindowOf(args), -1);
}

void YPresetBar::OnNextClick(EventArgument& args)
{
    manager.StepPreset(CommandWindowOf(args), +1);
}

void YPresetBar::OnRandomPresetClick(EventArgument& args)
{
    manager.LoadRandomPreset(CommandWindowOf(args));
}

void YPresetBar::OnSaveClick(EventArgument& args)
{
    YControl* commandWindow = CommandWindowOf(args);
    try {
        manager.SaveCurrentPreset(commandWindow, false);
    } catch (const YException& error) {
        ShowCommandError(commandWindow, error);
    }
}

void YPresetBar::OnCreateClick(EventArgument& args)
{
    if (!manager.IsBound())
        return;
    YControl* commandWindow = CommandWindowOf(args);
    try {
        manager.CreatePreset(commandWindow, RandomPresetName(), PresetNameIsPath::No, SaveFile::Yes);
    } catch (const YException& error) {
        ShowCommandError(commandWindow, error);
        return;
    }
    // The first preset enables the rest of the bar.
    Update();
}

void YPresetBar::OnCopyClick(EventArgument& args)
{
    manager.ClipboardCopy(CommandWindowOf(args));
}

void YPresetBar::OnPasteClick(EventArgument& args)
{
    manager.ClipboardPaste(CommandWindowOf(args));
}

void YPresetBar::OnRandomSettingsClick(EventArgument&)
{
    OnRandomizeButton();
}
