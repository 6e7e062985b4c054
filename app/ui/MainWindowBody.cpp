// The body of the main window: the panels below the caption, the tab control with the plug-ins
// page, the Close button, the bundles panel, the tile grid with one labelled section per
// category and one tile per plug-in record, and what a click on a tile does.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/QuarriosMainWindow.h"
#include "app/ui/TileTexts.h"
#include "gui/ControlKind.h"
#include "controls/YDisplay.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/YLock.h"
#include "graphics/text/StmlDocument.h"
#include "io/ProgressState.h"
#include "text/YElement.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// The tile's looks: the fill's style colour index and opacity.
constexpr StyleColor UnselectedFill = StyleColor::Shape;
constexpr uint8_t UnselectedFillOpacity = 16;
constexpr StyleColor SelectedFill = StyleColor::Green;
// The style's text colour of the status line, and its alignment (centred both ways). The status
// is written in the style's text colour: its blue stands at about 3:1 on an unselected tile's fill
// and 1.9:1 on a selected one's, below what a text needs to be read.
constexpr uint8_t StatusAlignment = 0;
// Layout placements: centred both ways; centred at the top.
constexpr uint8_t PlaceCentred = 0;
constexpr uint8_t PlaceTop = 4;

const char16_t* const TabSetHelp =
    u"<name>Tab selector</name> switches between subsections. Hold <control>Ctrl</control> while clicking a tab to "
    u"open it in a separate window.";
const char16_t* const CloseHelp =
    u"<name>Close</name> button closes the Quarrio and stops any download and installation in progress. Addon "
    u"downloads resume automatically the next time you run the Quarrio.";
const char16_t* const TileHelp =
    u"Click a plugin to select or deselect it for installation. The plugin's tile also shows its current "
    u"installation state. To learn more about the plugin, click the <img icon=www> button to visit its web page."
    u"<p>By right-clicking the plugin you can select any of its previously released versions, which the plugin "
    u"then keeps until you switch it back to 'Latest'. The same menu lets you reinstall the plugin, which is "
    u"useful if some of its files were deleted or damaged.";

bool HasContent(const YElement& tree)
{
    return tree.HasChildren() || tree.attributeCount > 0;
}

YString AttributeText(const YElement* element, const YKey& name)
{
    const AttributeNode* found = element != nullptr ? element->FindAttribute(name) : nullptr;
    return found != nullptr ? found->value.ToText() : YString();
}

// The "name" of the category that holds the item.
YString CategoryNameOf(const YElement* item)
{
    return AttributeText(item != nullptr ? item->parent : nullptr, "name");
}

}  // namespace

void QuarriosMainWindow::NameControl(const char16_t* fieldName, YControl* control)
{
    namedControls.emplace_back(YString(fieldName), control);
}

void QuarriosMainWindow::BuildBody()
{
    rootContainer = new YPanel(this, YString(u"RootContainer"), PanelFrame::None);
    SetClientControl(rootContainer);
    viewHost = new YPanel(rootContainer, YString(u"ViewHost"), PanelFrame::None);
    rootContainer->SetClientControl(viewHost);

    // The tab control: the tab set on top, the pages as large as the largest one below.
    tabsControl = new YQuarrioTabs(viewHost, YString(u"YQuarrioTabs"));
    tabSet = new YTabSet(tabsControl, YString(u"YQuarrioTabs"), true);
    tabSet->tabFlags |= YTabSet::PagesInWindows;
    tabSet->SetHelpText(YString(TabSetHelp));
    tabSet->SetLayoutRatio(YPoint{100, 0});
    (new YSideLayout(tabsControl, SideTop))->AddControl(tabSet);
    tabsControl->tabSet = tabSet;
    tabsControl->pages = new TabPagesPanel(tabsControl, YString(u"YQuarrioTabsPanel"));
    tabsControl->SetClientControl(tabsControl->pages);
    tabsControl->pagesLayout = new YOverlayLayout(tabsControl->pages);
    tabSet->OnChangeEvent.Connect(this, &QuarriosMainWindow::OnTabsChanged);
    viewHost->SetClientControl(tabsControl);
    tabSet->SetFont(StyleFont::Large1);
    BuildSimpleView(false);

    pluginsPage = new YPanel(tabsControl->pages, YString(u"Plugin installation"), PanelFrame::None);
    tabsControl->pagesLayout->AddControl(pluginsPage);
    pluginsTab = tabSet->AddTab(MakeTextPainter(YString(u"Plugins"), TextLayout::SingleLineCentered), pluginsPage);

    closeButton = new YButton(this, YString(), MakeTextPainter(YString(u"Close"), TextLayout::SingleLineVCenter));
    (new YSideLayout(this, SideBottom))->AddControl(closeButton);
    closeButton->SetFont(StyleFont::Normal);
    closeButton->SetMinClientSize(LayoutAxis::Y, 18);
    closeButton->SetLayoutBorder(YPoint{8, 8});
    closeButton->ClickEvent.Connect(this, &QuarriosMainWindow::OnCloseClicked);
    closeButton->SetHelpText(YString(CloseHelp));
    NameControl(u"closeButton", closeButton);

    bundlesPanel = new YPanel(pluginsPage, YString(u"PluginBundlesPanel"), PanelFrame::Shown);
    (new YSideLayout(pluginsPage, SideRight))->AddControl(bundlesPanel);
    bundlesPanel->SetCaption(YString(u"Bundles"), CaptionKind::Normal);
    CollapsedBinding expanded;
    expanded.own = false;
    expanded.value = &expanded.own;
    expanded.set = true;
    bundlesPanel->SetCollapsedSource(expanded);
    bundles = new YDisplay(bundlesPanel, YString(u"Bundles"));
    bundles->SetControlType(ControlKind::Display);
    bundles->SetFlag(ControlFlag::tabstop, false);  // a frame around its buttons shows no focus
    bundles->SetLayoutPlacement(PlaceCentred);
    (new YSideLayout(bundlesPanel, SideTop))->AddControl(bundles);

    // The search row's layout; the spacer comes first, the search bar after it.
    auto* topRow = new YSideLayout(pluginsPage, SideTop);
    topRow->AddControl(new YPanel(pluginsPage, YString(u"ToppSpacer"), PanelFrame::None));

    tileGrid = new PluginTileGrid(pluginsPage, YString(u"AddOns"));
    tileGrid->SetMinClientSize(LayoutAxis::Y, 250);
    tileGrid->TileKey = [this](YControl& tile) { PressTile(TileIndexOf(&tile)); };
    tileGrid->TileMenuKey = [this](YControl& tile) { OpenTileMenu(TileIndexOf(&tile), MenuPlace::AtTile); };
    pluginsPage->SetClientControl(tileGrid);
    if (HasContent(manager.installerDefinition))
        BuildTiles();
}

void QuarriosMainWindow::OnTabsChanged(ControlEventArgs& args)
{
    ControlEventArgs forwarded = args;
    tabsControl->ChangedEvent.ExecuteImmediately(forwarded);
}

void QuarriosMainWindow::BuildTiles()
{
    // One label per category of the definition, in order, whatever its items.
    for (YElement* category = manager.installerDefinition.firstChild; category != nullptr;
         category = category->nextSibling) {
        if (!category->IsNamed(YString(u"category")))
            continue;
        const YString name = category->GetRequiredAttribute("name").ToText();
        auto* label = new YLabel(tileGrid->Inner, YString(), MakeTextPainter(name, TextLayout::SingleLineVCenter),
                                 LabelWidth::Stretch);
        label->SetFont(StyleFont::Large3);
        categoryLabels.push_back(label);
        const int64_t columns = category->GetRequiredAttribute("columns").ToInt64();
        tileGrid->categories.push_back({label, columns < 2 ? 1 : static_cast<int32_t>(std::min<int64_t>(columns, 64))});
    }
    // The tiles of the records, by position; then each shows its record's state.
    tiles.resize(manager.pluginRecords.size());
    TilePictures pictures(pictureSettings ? pictureSettings() : TilePictureSettings::OfThisRun());
    // Every missing picture at once, side by side: one after the other, a first start of a large
    // catalogue would wait for each transfer in turn.
    std::vector<YString> names;
    names.reserve(manager.pluginRecords.size());
    for (const auto& record : manager.pluginRecords)
        names.push_back(record->Name);
    pictures.FetchMissing(names);
    // The item each tile shows, for the grid's order below.
    std::unordered_map<const YControl*, const YElement*> itemOfTile;
    for (size_t i = 0; i < manager.pluginRecords.size(); ++i) {
        const PluginRecord& record = *manager.pluginRecords[i];
        const auto index = static_cast<int32_t>(i);
        BuildTile(index, record.DefinitionElement, record.CategoryIndex, pictures, tiles[i]);
        itemOfTile[tiles[i].tile] = record.DefinitionElement;
        tiles[i].twins.resize(record.MorePlaces.size());
        for (size_t p = 0; p < record.MorePlaces.size(); ++p) {
            BuildTile(index, record.MorePlaces[p].definitionElement, record.MorePlaces[p].categoryIndex, pictures,
                      tiles[i].twins[p]);
            itemOfTile[tiles[i].twins[p].tile] = record.MorePlaces[p].definitionElement;
        }
    }
    // The grid shows the tiles in the definition's order, a plug-in's further tiles among them.
    std::unordered_map<const YElement*, size_t> itemOrder;
    for (YElement* category = manager.installerDefinition.firstChild; category != nullptr;
         category = category->nextSibling)
        for (YElement* item = category->firstChild; item != nullptr; item = item->nextSibling)
            itemOrder.emplace(item, itemOrder.size());
    const auto orderOf = [&](const PluginTileGrid::Tile& entry) {
        const auto found = itemOrder.find(itemOfTile[entry.tile]);
        return found != itemOrder.end() ? found->second : itemOrder.size();
    };
    std::stable_sort(
        tileGrid->tiles.begin(), tileGrid->tiles.end(),
        [&](const PluginTileGrid::Tile& a, const PluginTileGrid::Tile& b) { return orderOf(a) < orderOf(b); });
    DeferredLayout once;
    for (size_t i = 0; i < manager.pluginRecords.size(); ++i)
        RefreshPluginTile(static_cast<int32_t>(i));
}

void QuarriosMainWindow::BuildTile(int32_t index, const YElement* item, int32_t categoryIndex, TilePictures& pictures,
                                   PluginTileParts& parts)
{
    PluginRecord& record = *manager.pluginRecords[static_cast<size_t>(index)];
    YString displayName = AttributeText(item, "namevisual");
    if (item == nullptr || item->FindAttribute(YKey("namevisual")) == nullptr)
        displayName = record.Name;

    auto* tile = new YClickablePanel(tileGrid->Inner, displayName);
    parts.tile = tile;
    tileGrid->tiles.push_back({tile, categoryIndex});
    tile->FillColorIndex = UnselectedFill;
    tile->FillOpacity = UnselectedFillOpacity;
    tile->SetMinClientSize(LayoutAxis::X, 210);
    tile->SetHelpText(YString(TileHelp));
    // A toggle of any tile of the plug-in is the plug-in's: its other tiles follow.
    tile->ToggleCallback = [this, index, tile] { ShowTileLook(index, tile->On); };
    tile->ClickCallback = [this](const YString& name) { OnTileInfoClicked(name); };
    tile->Text = record.Name;
    new YAbsoluteLayout(tile, 8, 8, 8, 8);
    tile->SetFlag(ControlFlag::ShowsPressedState, true);
    tileOfControl[tile] = index;

    // The picture and the page address; a picture that did not load leaves the label empty. The
    // picture is kept released until its tile comes near the screen: its pixels go before the
    // tile's controls are made, and the next tile's picture takes their place.
    {
        TilePicture shown = pictures.Load(record.Name);
        parts.keptPicture = std::make_unique<KeptTilePicture>(shown.picture, pictures.LocalPath(record.Name));
        parts.webPage = std::move(shown.webPage);
    }
    parts.picture = new TilePictureLabel(tile, *parts.keptPicture, [this] { KeepPicturesNearView(); });
    parts.picture->SetLayoutPlacement(PlaceTop);
    (new YSideLayout(tile, SideTop))->AddControl(parts.picture);

    auto document = std::make_unique<YStmlDocument>();
    document->SetText(
        FormatPluginNameMarkup(displayName, AttributeText(item, "postfix"), record.Free, CategoryNameOf(item)));
    parts.name = new YLabel(tile, YString(), MakeDocumentPainter(std::move(document)), LabelWidth::Natural);
    parts.name->SetLayoutPlacement(PlaceCentred);
    (new YSideLayout(tile, SideTop))->AddControl(parts.name);

    parts.status =
        new YLabel(tile, YString(), MakeTextPainter(YString(), TextLayout::SingleLineVCenter), LabelWidth::Stretch);
    parts.status->SetLayoutRatio(LayoutAxis::X, 100);
    auto* statusRow = new YSideLayout(tile, SideTop);
    statusRow->AddControl(parts.status);

    parts.web = new YButton(tile, YString(u"www"), MakeTextPainter(StdIcon::Web, FitPlacement::Centered));
    parts.web->SetLayoutRatio(LayoutAxis::X, 0);
    statusRow->AddControl(parts.web);

    for (YControl* part : {static_cast<YControl*>(parts.picture), static_cast<YControl*>(parts.name),
                           static_cast<YControl*>(parts.status)}) {
        tileOfControl[part] = index;
        part->LeftClickEvent.Connect(this, &QuarriosMainWindow::OnTilePartClicked);
        part->RightClickEvent.Connect(this, &QuarriosMainWindow::OnTileContextMenu);
    }
    tile->RightClickEvent.Connect(this, &QuarriosMainWindow::OnTileContextMenu);
    tileOfControl[parts.web] = index;
    parts.web->ClickEvent.Connect(this, &QuarriosMainWindow::OnWebButtonClicked);
    // The parts have no help of their own: F1 over any of them shows the tile's.
    for (YControl* part : {static_cast<YControl*>(parts.picture), static_cast<YControl*>(parts.name),
                           static_cast<YControl*>(parts.status), static_cast<YControl*>(parts.web)})
        part->SetFlag(ControlFlag::UseParentHelp, true);
}

void QuarriosMainWindow::KeepPicturesNearView()
{
    std::vector<std::pair<YControl*, KeptTilePicture*>> shown;
    shown.reserve(tiles.size());
    for (const PluginTileParts& parts : tiles) {
        shown.emplace_back(parts.tile, parts.keptPicture.get());
        for (const PluginTileParts& twin : parts.twins)
            shown.emplace_back(twin.tile, twin.keptPicture.get());
    }
    KeepTilePicturesNear(*tileGrid, shown);
}

// --- tiles: state and looks ---------------------------------------------------------------------

int32_t QuarriosMainWindow::IndexOf(const PluginRecord* record) const
{
    const auto& records = manager.pluginRecords;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].get() == record)
            return static_cast<int32_t>(i);
    return -1;
}

const PluginTileParts* QuarriosMainWindow::TileAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= tiles.size() || tiles[static_cast<size_t>(index)].tile == nullptr)
        return nullptr;
    return &tiles[static_cast<size_t>(index)];
}

std::vector<const PluginTileParts*> QuarriosMainWindow::TilesOf(int32_t index) const
{
    std::vector<const PluginTileParts*> all;
    const PluginTileParts* first = TileAt(index);
    if (first == nullptr)
        return all;
    all.push_back(first);
    for (const PluginTileParts& twin : first->twins)
        all.push_back(&twin);
    return all;
}

int32_t QuarriosMainWindow::TileIndexOf(const YControl* control) const
{
    const auto found = tileOfControl.find(control);
    return found != tileOfControl.end() ? found->second : -1;
}

void QuarriosMainWindow::ShowTileLook(int32_t index, bool selected)
{
    const std::vector<const PluginTileParts*> all = TilesOf(index);
    if (all.empty())
        return;
    const StyleColor fill = selected ? SelectedFill : UnselectedFill;
    const auto opacity = static_cast<uint8_t>(selected ? std::clamp(selectedTileAlpha, 0, 255) : UnselectedFillOpacity);
    for (const PluginTileParts* parts : all) {
        YClickablePanel* tile = parts->tile;
        // A tile that has the look already is not repainted; the notification runs all the same.
        if (tile->On == selected && tile->FillColorIndex == fill && tile->FillOpacity == opacity)
            continue;
        tile->On = selected;
        tile->FillColorIndex = fill;
        tile->FillOpacity = opacity;
        tile->Invalidate();
    }
    OnTileToggled();
}

void QuarriosMainWindow::RefreshPluginTile(int32_t index)
{
    const PluginTileParts* parts = TileAt(index);
    if (parts == nullptr)
        return;
    const PluginRecord& record = *manager.pluginRecords[static_cast<size_t>(index)];
    YTextPainterPtr status =
        MakeTextPainter(FormatPluginStatus(record.HasPendingRequest(), record.Installed, record.Version,
                                           !record.ManualVersion.IsEmpty(), offlineMode.load() && !record.OfflineData),
                        TextLayout::SingleLineVCenter);
    status.Edit().colorIndex = StyleColor::Text;
    status.Edit().alignment = StatusAlignment;
    // The uninstall mark wins over the request and the installed state.
    if (record.InstallRequested || record.Installed)
        ShowTileLook(index, true);
    if (record.UninstallRequested)
        ShowTileLook(index, false);
    for (const PluginTileParts* shown : TilesOf(index))
        shown->status->SetContent(status);
}

// --- tiles: clicks ------------------------------------------------------------------------------

void QuarriosMainWindow::OnTileToggled()
{
    UpdateSelectedCount();
}

void QuarriosMainWindow::OnTileInfoClicked(const YString& pluginName)
{
    ShowNoOfflineDataMessage(pluginName);
}

void QuarriosMainWindow::ShowNoOfflineDataMessage(const YString& pluginName)
{
    ShowInformationOkBox(YString(u"The ") + pluginName +
                             YString(u" plugin  has no available offline installation data.\nTo install this plugin "
                                     u"in offline mode, load offline installation data for this plugin."),
                         YString());
}

void QuarriosMainWindow::OnTilePartClicked(ControlEventArgs& args)
{
    PressTile(TileIndexOf(static_cast<const YControl*>(args.sender)));
}

void QuarriosMainWindow::PressTile(int32_t index)
{
    const PluginTileParts* parts = TileAt(index);
    if (parts == nullptr)
        return;
    const PluginRecord& record = *manager.pluginRecords[static_cast<size_t>(index)];
    for (const PluginTileParts* shown : TilesOf(index))
        shown->tile->SetFlag(ControlFlag::ShowsPressedState, true);
    if (!offlineMode.load() || record.Installed || record.OfflineData) {
        parts->tile->Press(false);
        parts->tile->Invalidate();
        return;
    }
    ShowInformationOkBox(YString(u"The ") + record.Name +
                             YString(u" plugin has no available offline installation data.\nTo install this plugin "
                                     u"in offline mode, load offline installation data for this plugin."),
                         YString());
}

void QuarriosMainWindow::OnCloseClicked(ControlEventArgs&)
{
    if (!CanClose())
        return;
    {
        // The download thread stops its running transfer or verification at once.
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    YControl::Dismiss();
}
