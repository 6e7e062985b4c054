// The search row above the tiles and the selection column of the bundles panel: the tiles the
// search shows, and the buttons that select all shown, none, or the free plug-ins.

#include <algorithm>

#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ManagerStartup.h"
#include "app/ui/QuarriosMainWindow.h"
#include "gui/ControlKind.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "gui/VirtualKeys.h"

namespace {

// Builds the search row and the selection column, then answers their events by changing which
// tiles are visible or selected. Typing, a restored search and Clear all end in ApplySearchFilter,
// which matches plug-in names and sets the visibility of tiles and category labels. The selection
// buttons pass their changes to ShowTileLook; Select all looks at what is in view, so a search
// narrows it, while the other two ignore the view. One index stands for the same plug-in in
// manager.pluginRecords, TilesOf, TileAt and ShowTileLook. pluginsPage and bundles must exist
// before the Build methods run.
constexpr YColor SearchColorize = 0xFF7F0000;
// The modifier bits of Ctrl, Alt and Shift together.

YButton* MakeSelectionButton(YControl* parent, const char16_t* id, const char16_t* caption, const char16_t* help)
{
    // Each button gets a top-side layout of its own, so the order of the calls is the order of the
    // buttons down the column.
    auto* button = new YButton(parent, YString(id), MakeTextPainter(YString(caption), TextLayout::SingleLineVCenter));
    button->SetHelpText(YString(help));
    (new YSideLayout(parent, SideTop))->AddControl(button);
    return button;
}

void AddSpacer(YControl* parent)
{
    auto* spacer = new YControl(parent, YString());
    spacer->SetControlType(ControlKind::Empty);
    spacer->SetMinClientSize(YPoint{8, 8});
    spacer->SetLayoutRatio(YPoint{0, 0});
    // An empty control has nothing to operate, so Tab must pass over it.
    spacer->SetFlag(ControlFlag::tabstop, false);
    (new YSideLayout(parent, SideTop))->AddControl(spacer);
}

// Shown up to the window and with an area.
bool IsShown(YControl& control)
{
    const YPoint size = control.GetEffectiveSize();
    return control.IsShownInTree(true) && size.x > 0 && size.y > 0;
}

}  // namespace

void QuarriosMainWindow::BuildSearchBar()
{
    // The row is whichever layout was added to the page last, so the page needs at least one
    // layout by now, and a layout added in between would receive the search controls instead.
    YLayout* row = pluginsPage->GetLayouts()[pluginsPage->GetLayouts().GetCount() - 1];
    searchLabel =
        new YLabel(pluginsPage, YString(), MakeTextPainter(YString(u"Search : "), TextLayout::SingleLineVCenter),
                   LabelWidth::Natural);
    searchLabel->SetFont(StyleFont::Large1);
    row->AddControl(searchLabel);

    searchEdit = new YEdit(pluginsPage, YString(u"Search"), YString(), EditKeyboardButton::None);
    searchEdit->SetColorize(SearchColorize);
    searchEdit->TextColorIndex = StyleColor::Red;
    searchEdit->OnChangeEvent.Connect(this, &QuarriosMainWindow::OnSearchChanged);
    // A search restored from the window's state filters the tiles as typed text does.
    searchEdit->StateLoadedEvent.Connect(this, &QuarriosMainWindow::OnSearchChanged);
    searchEdit->SetHelpText(YString(
        u"<name>Search</name> filters the list of available plugins to those containing the keywords in their name."));
    row->AddControl(searchEdit);

    clearSearchButton =
        new YButton(pluginsPage, YString(u"Clear"), MakeTextPainter(YString(u"Clear"), TextLayout::SingleLineVCenter));
    clearSearchButton->SetLayoutRatio(LayoutAxis::X, 0);
    clearSearchButton->SetLayoutBorder(YPoint{8, 8});
    clearSearchButton->ClickEvent.Connect(this, &QuarriosMainWindow::OnClearSearch);
    clearSearchButton->SetHelpText(YString(u"<name>Clear</name> button deletes all text in the search field."));
    row->AddControl(clearSearchButton);
}

void QuarriosMainWindow::BuildSelectionColumn()
{
    auto* heading = new YLabel(bundles, YString(), MakeTextPainter(YString(u"Selected"), TextLayout::SingleLineVCenter),
                               LabelWidth::Stretch);
    heading->ContentHandle().Edit().alignment = 0;
    heading->SetLayoutRatio(LayoutAxis::X, 100);
    (new YSideLayout(bundles, SideTop))->AddControl(heading);
    AddSpacer(bundles);
    selectedCountLabel = new YLabel(bundles, YString(), MakeTextPainter(YString(u"0"), TextLayout::SingleLineVCenter),
                                    LabelWidth::Stretch);
    selectedCountLabel->SetFont(StyleFont::Large2);
    selectedCountLabel->SetLayoutRatio(LayoutAxis::X, 100);
    selectedCountLabel->SetHelpText(
        YString(u"<name>Selected plugin count</name> shows the number of selected plugins."));
    (new YSideLayout(bundles, SideTop))->AddControl(selectedCountLabel);
    AddSpacer(bundles);
    // The helper returns the button so that its click handler can be connected here; the helper
    // itself connects none.
    MakeSelectionButton(bundles, u"SelectAll", u"Select all",
                        u"<name>Select all</name> selects all plugins for installation with <reference>Install / "
                        u"Change</reference>.<p>In offline mode, only plugins with available offline installation "
                        u"data can be selected.")
        ->ClickEvent.Connect(this, &QuarriosMainWindow::OnSelectAll);
    MakeSelectionButton(bundles, u"SelectNone", u"Select none", u"<name>Select none</name> de-selects all plugins.")
        ->ClickEvent.Connect(this, &QuarriosMainWindow::OnSelectNone);
    MakeSelectionButton(bundles, u"SelectFree", u"Select free", u"<name>Select free</name> selects all free plugins.")
        ->ClickEvent.Connect(this, &QuarriosMainWindow::OnSelectFree);
    // Two spacers in a row make the gap below the last button at least 16 high, where one gives 8.
    AddSpacer(bundles);
    AddSpacer(bundles);
}

void QuarriosMainWindow::OnSearchChanged(ControlEventArgs&)
{
    ApplySearchFilter();
}

void QuarriosMainWindow::OnClearSearch(ControlEventArgs&)
{
    searchEdit->SetText(YString());
    // Filtering explicitly means the tiles come back whether or not SetText raises the change
    // event; a second pass with the same text gives the same result.
    ApplySearchFilter();
}

void QuarriosMainWindow::ApplySearchFilter()
{
    // Every tile changes first; the grid is laid out once, when the scope ends.
    DeferredLayout once;
    // Before the search field is built the text counts as empty, so everything is shown.
    const YString text = searchEdit != nullptr ? searchEdit->GetText() : YString();
    const auto& records = manager.pluginRecords;
    if (text.IsEmpty()) {
        for (size_t i = 0; i < tiles.size(); ++i)
            for (const PluginTileParts* parts : TilesOf(static_cast<int32_t>(i)))
                parts->tile->SetVisible(true);
        for (YLabel* label : categoryLabels)
            label->SetVisible(true);
        Refresh();
        return;
    }
    // The last label stands for the hidden categories: it stays unless a hidden plug-in is left
    // out.
    for (size_t c = 0; c + 1 < categoryLabels.size(); ++c)
        categoryLabels[c]->SetVisible(false);
    // The labels before the last start hidden and one match is enough to bring a label back. With
    // three labels, a single match in category 1 shows label 1 and leaves label 0 hidden. A
    // negative index or one past the labels is ignored.
    const auto showLabel = [this](int32_t category) {
        if (category >= 0 && static_cast<size_t>(category) < categoryLabels.size())
            categoryLabels[static_cast<size_t>(category)]->SetVisible(true);
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<const PluginTileParts*> shown = TilesOf(static_cast<int32_t>(i));
        // A plug-in without a tile must not affect the labels: it would otherwise show a heading
        // with nothing of its own below it.
        if (shown.empty())
            continue;
        const PluginRecord& record = *records[i];
        // The whole text is looked for as one piece, ignoring case. The result is a position, so 0
        // is a match too: "aur" is found at 0 in "Aurora".
        const bool found = record.Name.FindNoCase(text) >= 0;
        for (const PluginTileParts* parts : shown)
            parts->tile->SetVisible(found);
        if (found) {
            showLabel(record.CategoryIndex);
            // A plug-in can stand in several categories and the loop above showed its tile in each
            // of them, so each of those headings has to appear as well.
            for (const PluginRecord::Place& place : record.MorePlaces)
                showLabel(place.categoryIndex);
        }
        // One hidden plug-in that does not match is enough to take the last label away. The check
        // for an empty list comes first because back() needs an element.
        if (!found && IsPluginHidden(record) && !categoryLabels.empty())
            categoryLabels.back()->SetVisible(false);
    }
    Refresh();
}

void QuarriosMainWindow::UpdateSelectedCount()
{
    // Without the label there is nothing to update, so a call before the selection column is built
    // does nothing.
    if (selectedCountLabel == nullptr)
        return;
    // The number is counted afresh from the tiles' On state, so there is no running total to keep
    // in step. Entries without a tile are skipped.
    int32_t count = 0;
    for (const PluginTileParts& parts : tiles)
        if (parts.tile != nullptr && parts.tile->On)
            ++count;
    YTextPainterPtr shown = MakeTextPainter(YString::FromInteger(count, 10), TextLayout::SingleLineVCenter);
    // Each update replaces the label's painter, so the alignment has to be set on every new one.
    shown.Edit().alignment = 0;
    selectedCountLabel->SetContent(shown);
}

void QuarriosMainWindow::OnSelectAll(ControlEventArgs&)
{
    DeferredLayout once;
    const auto& records = manager.pluginRecords;
    // Comparing with the full mask requires all three keys together; testing for a nonzero result
    // would already react to Shift alone.
    if ((GetKeyModifiers(*this) & keystate::Modifiers) == keystate::Modifiers) {
        // The developer's view: the tiles of the hidden categories come back, nothing is selected.
        for (size_t i = 0; i < records.size(); ++i)
            for (const PluginTileParts* parts : TilesOf(static_cast<int32_t>(i)))
                if (parts->tile->IsEffectivelyEnabled() && IsPluginHidden(*records[i]))
                    parts->tile->SetVisible(true);
        if (!categoryLabels.empty())
            categoryLabels.back()->SetVisible(true);
        Refresh();
        return;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<const PluginTileParts*> shown = TilesOf(static_cast<int32_t>(i));
        // One tile in view is enough for a plug-in that stands in several categories. Plug-ins the
        // search filtered out are passed over, and whatever selection they had stays.
        const bool inView =
            std::any_of(shown.begin(), shown.end(), [](const PluginTileParts* parts) { return IsShown(*parts->tile); });
        // The test for no tiles must come before front(), which needs an element. Whether the
        // plug-in is enabled is read from its first tile only.
        if (shown.empty() || !shown.front()->tile->IsEffectivelyEnabled() || !inView)
            continue;
        // Offline, a plug-in without offline data is left as it is, as the button's help text
        // promises.
        if (offlineMode.load() && !records[i]->OfflineData)
            continue;
        ShowTileLook(static_cast<int32_t>(i), true);
    }
    Refresh();
}

void QuarriosMainWindow::OnSelectNone(ControlEventArgs&)
{
    DeferredLayout once;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const PluginTileParts* parts = TileAt(static_cast<int32_t>(i));
        // Visibility is not checked, so plug-ins hidden by the search are de-selected too;
        // disabled tiles keep their state.
        if (parts != nullptr && parts->tile->IsEffectivelyEnabled())
            ShowTileLook(static_cast<int32_t>(i), false);
    }
    Refresh();
}

void QuarriosMainWindow::OnSelectFree(ControlEventArgs&)
{
    DeferredLayout once;
    const auto& records = manager.pluginRecords;
    for (size_t i = 0; i < records.size(); ++i) {
        const PluginTileParts* parts = TileAt(static_cast<int32_t>(i));
        // This adds to the selection: plug-ins that are not free keep their state, and free ones
        // are selected even while the search hides them.
        if (parts != nullptr && parts->tile->IsEffectivelyEnabled() && records[i]->Free)
            ShowTileLook(static_cast<int32_t>(i), true);
    }
    Refresh();
}
