/*
 * Builds a modal tick list of plug-in names and turns the ticks into a list of names.
 * SelectOfflinePlugins fills the window with one row per record, runs it and then either restores
 * the caller's list or collects the ticked names. The tick state lives in the rows, so the window
 * object must outlast the modal loop until GetChecked has read them. Both bulk buttons go through
 * SetAllChecks.
 */
#include "app/startup/PluginsSelection.h"

#include "app/catalog/PluginRecord.h"
#include "controls/ControlDialogs.h"
#include "controls/YListItemSource.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YListBox.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "core/YException.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"

namespace {

constexpr int32_t PreferredRows = 16;
constexpr int32_t SpacerHeight = 4;

// Each control gets a bottom side layout of its own, so rows are not packed into a shared one.
void AddSideControl(YControl& window, YControl* control)
{
    auto* side = new YSideLayout(&window, SideBottom);
    side->AddControl(control);
}

// An empty strip between the rows: no background of its own.
YControl* NewSpacer(YControl& window)
{
    auto* spacer = new YControl(&window, YString("spacer"));
    spacer->SetControlType(ControlKind::NoBackground);
    spacer->SetFlag(ControlFlag::tabstop, false);
    spacer->SetMinClientSize(LayoutAxis::Y, SpacerHeight);
    return spacer;
}

// The text serves as both the control's name and its caption. The button is returned so that the
// caller can connect its click.
YButton* AddSideButton(YControl& window, const char* text, const char* help)
{
    auto* button = new YButton(&window, YString::FromLatin1(text),
                               MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter));
    button->SetMinClientSize(LayoutAxis::Y, YButton::DialogMinimalClientHeight);
    button->SetHelpText(YString::FromLatin1(help));
    AddSideControl(window, button);
    return button;
}

}  // namespace

PluginsSelectionItem::PluginsSelectionItem(const YString& name)
{
    painter.SetText(name);
    SetHasCheckBox(true);
}

PluginsSelectionItem::~PluginsSelectionItem() = default;

// Any non-zero state mirrors as 1, so -1 or 2 also gives 1. The row counts as changed even when
// the new state equals the old one.
void PluginsSelectionItem::SetCheckState(int8_t state)
{
    YTextListItem::SetCheckState(state);
    changed = true;
    const uint8_t mirrored = state != 0 ? 1 : 0;
    if (*bound != mirrored)
        *bound = mirrored;
}

PluginsSelectionWindow::PluginsSelectionWindow(YControl& owner, const YString& name, const YString& title)
    : YControl(GuiRootOf(&owner), name)
{
    // A root control is no window to be owned by, so the new window then gets no owner.
    YControl* ownerWindow = owner.TestFlag(ControlFlag::IsRoot) ? nullptr : &owner;
    InitWindow(ownerWindow, title);
    SetFlag(ControlFlag::savesubcontrolstate, true);

    list = new YListBox(this, YString("List"));
    // The item source owns this array and its rows; the member only borrows the pointer, so it
    // must not be deleted here.
    items = new PtrArray<YListBoxItem>;
    list->itemSource = new YListItemArray(items, ListItemOwnership::Owned);
    list->listFlags |= YListControl::ItemChecks;
    list->listBoxFlags |= YListBox::MultiSelect;
    list->minVisibleRows = PreferredRows;
    // The list opens with nothing ticked every time: its checks are not taken from the state.
    list->SetFlag(ControlFlag::enablesavestate, false);
    SetClientControl(list);

    AddSideControl(*this, NewSpacer(*this));
    AddSideButton(*this, "Select none", "<name>Select none</name> button deselects all items in the list.")
        ->ClickEvent.Connect(this, &PluginsSelectionWindow::OnSelectNone);
    AddSideButton(*this, "Select all", "<name>Select all</name> button selects all items in the list.")
        ->ClickEvent.Connect(this, &PluginsSelectionWindow::OnSelectAll);
    AddSideControl(*this, NewSpacer(*this));
    YButton* cancel = AddOkCancelButtons(*this, OkCancelKey::Ok, nullptr, YTextPainterPtr(), YTextPainterPtr());
    // The same result as Esc, so the caller needs a single test for both.
    cancel->ModalValue = Cancelled;
}

int32_t PluginsSelectionWindow::PreFilter(YControl* target, ControlMessage& message)
{
    // Before the focused control: the list would take Esc for itself.
    if (message.key == vk::Escape && (message.type == MessageKeyDown || message.type == MessageKeyUp)) {
        // Only the key press ends the window, but the release is consumed too, so neither reaches
        // the list.
        if (message.type == MessageKeyDown)
            EndModal(Cancelled);
        return 1;
    }
    return YControl::PreFilter(target, message);
}

PluginsSelectionWindow::~PluginsSelectionWindow() = default;

void PluginsSelectionWindow::AddPlugin(const YString& name)
{
    items->Add(new PluginsSelectionItem(name));
    // The row went straight into the array, past the list, which therefore has to be brought up to
    // date.
    list->Actualise();
}

YStringArray PluginsSelectionWindow::GetChecked()
{
    YStringArray checked;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        YListBoxItem* item = list->GetItem(i);
        if (item->GetCheckState() != 0)
            checked.Add(item->GetText());
    }
    return checked;
}

void PluginsSelectionWindow::SetAllChecks(int32_t state)
{
    for (int32_t i = 0; i < list->GetCount(); ++i)
        list->SetItemCheck(i, state, false);
}

void PluginsSelectionWindow::OnSelectNone(ControlEventArgs&)
{
    SetAllChecks(0);
}

void PluginsSelectionWindow::OnSelectAll(ControlEventArgs&)
{
    SetAllChecks(1);
}

void SelectOfflinePlugins(YControl& owner, const std::vector<std::unique_ptr<PluginRecord>>& records,
                          YStringArray& plugins)
{
    try {
        auto window = std::make_unique<PluginsSelectionWindow>(owner, YString("PluginsSelection"),
                                                               YString("Select which plugins to download"));
        // Copied before the list is cleared, since Cancel must bring it back. With A and B before
        // and only C ticked, Ok gives C and Cancel gives A and B; Ok with no ticks gives an empty
        // list.
        const YStringArray previous = plugins;
        plugins = YStringArray();
        // Every record pointer must be non-null, as its name is read unchecked.
        for (const std::unique_ptr<PluginRecord>& record : records)
            window->AddPlugin(record->Name);
        // Every way of closing but Cancel and Esc takes the ticks as they are.
        if (window->ShowModal() == PluginsSelectionWindow::Cancelled) {
            plugins = previous;
            return;
        }
        for (const YString& name : window->GetChecked())
            plugins.Add(name);
    } catch (const YException& error) {
        // The window is already destroyed by unwinding here, so the box belongs to the owner.
        ShowErrorBox(&owner, error.message, YString());
    }
}
