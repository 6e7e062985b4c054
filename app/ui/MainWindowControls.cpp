/*
 * Lays out the plug-in tiles in columns that follow the width, keeps the labels of settings rows
 * equally wide and lets each tab page be documented. A visual update of the grid arranges the
 * tiles, lets the base class place them, fits the columns to the resulting client width and then
 * measures how high whole rows are. That height is kept with the scale it belongs to and flows
 * back through GetContentSize at the next measuring. Grouped labels and their group hold plain
 * pointers to each other, and each side's destructor clears the other's.
 */
#include "app/ui/MainWindowControls.h"

#include <algorithm>
#include <cstdint>

#include "controls/ControlDocumentation.h"
#include "gui/ControlKind.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YTabSet.h"

namespace {

// The style's spacing between laid-out controls.

// An empty cell of the tile grid, as wide as the widest tile: the row of a category with fewer
// tiles than columns keeps the tiles' width. It paints nothing and takes neither input nor the
// focus.
class TileGridFiller : public YControl {
public:
    TileGridFiller(PluginTileGrid& owner, YControl* parent) : YControl(parent, YString()), grid(owner)
    {
        SetControlType(ControlKind::Empty);
        SetFlag(ControlFlag::tabstop, false);
        SetFlag(ControlFlag::AcceptsInput, false);
    }
    int32_t GetMinimalSize(LayoutAxis axis) override
    {
        // The filler's own border is taken off because a layout adds it again: with a widest outer
        // tile of 120 and a border of 4 this gives 112, which again takes up 120.
        return axis == LayoutAxis::X ? grid.WidestOuterTileWidth() - 2 * GetEffectiveBorder(axis) : 0;
    }
    bool IsTransparentAt(const YPoint&) override { return true; }

private:
    PluginTileGrid& grid;
};

}  // namespace

// --- the tab control ---------------------------------------------------------------------------

YQuarrioTabs::YQuarrioTabs(YControl* parent, const YString& id) : YPanel(parent, id, PanelFrame::None) {}

YQuarrioTabs::~YQuarrioTabs() = default;

TabPagesPanel::TabPagesPanel(YQuarrioTabs* owner, const YString& id) : YPanel(owner, id, PanelFrame::Shown), tabs(owner)
{
    SetControlType(ControlKind::Empty);
}

TabPagesPanel::~TabPagesPanel() = default;

void TabPagesPanel::DocumentSubWindows(DocumentationContext& context)
{
    YTabSet* tabSet = tabs != nullptr ? tabs->tabSet : nullptr;
    if (tabSet == nullptr)
        return;
    for (int32_t i = 0; i < tabSet->GetTabCount(); ++i) {
        tabSet->SetSelection(YValueBinding<int32_t>(i), true);
        tabSet->Actualise();
        // A tab without a page is still selected but writes nothing.
        if (YTabItem* tab = tabSet->GetTabAt(i); tab != nullptr && tab->page != nullptr)
            WriteWindowDocumentation(tab->page, context, YString("#"), 0, false);
    }
}

// --- the tile grid -----------------------------------------------------------------------------

PluginTileGrid::PluginTileGrid(YControl* parent, const YString& id)
    : ScrollerContainer(parent, id, AllowVertical, ControlKind::Display)
{
    Options |= WheelWithoutModifier;
}

PluginTileGrid::~PluginTileGrid() = default;

int32_t PluginTileGrid::Spacing()
{
    YStyles* style = GetScaledStyle();
    return style != nullptr ? style->GetMetric(StyleMetric::DefGridLayoutSpace) : 0;
}

int32_t PluginTileGrid::WidestOuterTileWidth()
{
    int32_t widest = 0;
    for (const Tile& entry : tiles)
        widest = std::max(widest, entry.tile->GetMinimalSize(LayoutAxis::X) +
                                      2 * entry.tile->GetEffectiveBorder(LayoutAxis::X));
    return widest;
}

void PluginTileGrid::GetContentSize(int32_t& width, int32_t& height)
{
    // The base call comes first because its height stands unless the whole rows raise it.
    ScrollerContainer::GetContentSize(width, height);
    // Without tiles there is nothing to make room for.
    if (tiles.empty()) {
        width = 0;
        return;
    }
    // There is one gap fewer than there are columns: 3 tiles of 200 with a spacing of 6 need 3 *
    // 206 - 6 = 612. The product is taken in 64 bits and clamped before it is narrowed.
    const int64_t wanted = int64_t(minimumColumns) * (WidestOuterTileWidth() + Spacing()) - Spacing();
    width = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, INT32_MAX));
    YStyles* style = GetScaledStyle();
    // Comparing the doubles exactly works because wholeRowsScale is a copy of an earlier
    // GetScale() result.
    if (style != nullptr && style->GetScale() == wholeRowsScale)
        height = std::max(height, wholeRowsHeight);
}

int32_t PluginTileGrid::MeasureWholeRows()
{
    YStyles* style = GetScaledStyle();
    const int64_t wanted = style != nullptr ? style->ScaleY(GetMinClientSize().y) : GetMinClientSize().y;
    int64_t bottom = 0;
    for (const Tile& entry : tiles) {
        YControl* tile = entry.tile;
        const YPoint size = tile->GetEffectiveSize();
        if (!tile->IsShownInTree(true) || size.x <= 0 || size.y <= 0)
            return 0;
        const int64_t end = int64_t(tile->GetPosition().y) + size.y + tile->GetEffectiveBorder(LayoutAxis::Y);
        // Keeps the smallest lower edge that still reaches the wanted height, with 0 meaning none
        // found yet. Edges at 110, 220 and 330 with 200 wanted give 220.
        if (end >= wanted && (bottom == 0 || end < bottom))
            bottom = end;
    }
    return static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX));
}

int32_t PluginTileGrid::FittingColumns(int32_t clientWidth)
{
    const int32_t spacing = Spacing();
    int64_t divisor = int64_t(WidestOuterTileWidth()) + spacing;
    // Without tiles and spacing the divisor would be 0.
    if (divisor < 2)
        divisor = 1;
    // The added spacing makes up for the gap the last column lacks. With tiles of 200 and a
    // spacing of 6, a width of 1000 gives 1006 / 206 = 4 columns.
    const int64_t fitting = (int64_t(clientWidth) + spacing) / divisor;
    // The minimum is applied last, so it wins if it is ever set above the maximum; std::clamp
    // would not allow such limits.
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(fitting, maximumColumns), minimumColumns));
}

std::vector<uint8_t> PluginTileGrid::TileVisibility()
{
    std::vector<uint8_t> shown;
    shown.reserve(tiles.size());
    for (const Tile& entry : tiles) {
        YControl* tile = entry.tile;
        const YPoint size = tile->GetEffectiveSize();
        shown.push_back(tile->IsShownInTree(true) && size.x > 0 && size.y > 0 ? 1 : 0);
    }
    return shown;
}

bool PluginTileGrid::Arrange(int32_t columns)
{
    std::vector<uint8_t> shown = TileVisibility();
    if (columns < 1)
        columns = currentColumns > 0 ? currentColumns : maximumColumns;
    // The flags run parallel to tiles, so an added tile changes the vector's length and forces a
    // rebuild even at the same column count.
    if (columns == currentColumns && shown == visibility)
        return false;
    currentColumns = columns;
    // From here on shown is moved from; the loops below must read visibility.
    visibility = std::move(shown);
    Inner->DeleteLayouts();
    size_t usedFillers = 0;
    for (size_t c = 0; c < categories.size(); ++c) {
        if (categories[c].label != nullptr)
            (new YSideLayout(Inner, SideTop))->AddControl(categories[c].label);
        YGridLayout* grid = nullptr;
        int32_t placed = 0;
        // A limit of 2 holds even when 5 columns fit, and a limit of 0 or less counts as 1.
        const int32_t gridColumns = std::min(columns, std::max(categories[c].columns, 1));
        for (size_t t = 0; t < tiles.size(); ++t) {
            if (tiles[t].category != static_cast<int32_t>(c) || visibility[t] == 0)
                continue;
            // The grid is made only at the first shown tile, so a category whose tiles are all
            // hidden keeps its label but gets neither grid nor fillers.
            if (grid == nullptr)
                grid = new YGridLayout(Inner, gridColumns);
            grid->AddControl(tiles[t].tile);
            ++placed;
        }
        // Only the first row is filled up: 2 tiles in 4 columns take two fillers, 5 tiles take
        // none.
        for (; grid != nullptr && placed < gridColumns; ++placed)
            grid->AddControl(NextFiller(usedFillers));
    }
    // Fillers left over from a fuller arrangement are hidden and kept for reuse, not deleted.
    for (size_t f = usedFillers; f < fillers.size(); ++f)
        fillers[f]->SetVisible(false);
    return true;
}

YControl* PluginTileGrid::NextFiller(size_t& used)
{
    // The caller's counter runs on across all categories of one arrangement, so no filler is
    // placed twice.
    if (used == fillers.size())
        fillers.push_back(new TileGridFiller(*this, Inner));
    YControl* filler = fillers[used++];
    filler->SetVisible(true);
    return filler;
}

void PluginTileGrid::UpdateVisualState()
{
    // Hidden or newly shown tiles are settled at the present column count first, so that the
    // client width read below comes from an up-to-date layout.
    Arrange(0);
    ScrollerContainer::UpdateVisualState();
    // The right edge is inclusive: 0 to 799 is a width of 800.
    const int32_t clientWidth = GetClientArea().x1 - GetClientArea().x0 + 1;
    if (Arrange(FittingColumns(clientWidth)))
        ScrollerContainer::UpdateVisualState();
    UpdateTabStops();
    // The tiles stand where the last pass put them; a new height of the whole rows is a new
    // minimum, which the window measures again (one more pass, only when the rows change).
    YStyles* style = GetScaledStyle();
    const double scale = style != nullptr ? style->GetScale() : 0;
    // After a change from 1.0 to 1.1 the first update only records 1.1; the next one measures.
    const bool samePass = scale == lastPassScale;
    lastPassScale = scale;
    if (!samePass)
        return;  // the tiles still stand where the other scale put them
    const int32_t rows = MeasureWholeRows();
    // An answer of 0 leaves the last height in place. The new values are stored before the window
    // is asked to refresh, so an unchanged result in the following pass ends the cycle.
    if (rows != 0 && (rows != wholeRowsHeight || scale != wholeRowsScale)) {
        wholeRowsHeight = rows;
        wholeRowsScale = scale;
        if (GetWindow() != nullptr && GetWindow() != this) {
            GetWindow()->SetFlag(ControlFlag::LayoutValid, false);
            GetWindow()->Refresh();
        }
    }
}

// --- grouped labels ----------------------------------------------------------------------------

LabelGroup::~LabelGroup()
{
    // A label destroyed later would otherwise erase itself from a vector that no longer exists.
    for (YGroupedLabel* label : labels)
        label->group = nullptr;
}

YGroupedLabel::YGroupedLabel(YControl* parent, const YString& id, const YTextPainterPtr& content, LabelGroup& owner)
    : YMultilineLabel(parent, id, content), group(&owner)
{
    group->labels.push_back(this);
}

YGroupedLabel::~YGroupedLabel()
{
    if (group != nullptr)
        group->labels.erase(std::remove(group->labels.begin(), group->labels.end(), this), group->labels.end());
}

void YGroupedLabel::GetContentSize(int32_t& width, int32_t& height)
{
    YMultilineLabel::GetContentSize(width, height);
    if (group == nullptr)
        return;
    for (YGroupedLabel* other : group->labels) {
        if (other == this)
            continue;
        int32_t otherWidth = 0;
        int32_t otherHeight = 0;
        // The qualified call bypasses the override; a virtual call would make two labels measure
        // each other without end. Labels of 80 and 120 both report 120, while each keeps its own
        // height.
        other->YMultilineLabel::GetContentSize(otherWidth, otherHeight);
        width = std::max(width, otherWidth);
    }
}

YGroupedLabel* AddLabelledRow(YControl& panel, const YTextPainterPtr& label, YControl& control, LabelGroup& group)
{
    // Rows go to whichever layout was added last, so a layout the caller adds in between receives
    // the rows that follow.
    YLayout* layout =
        panel.GetLayouts().GetCount() > 0 ? panel.GetLayouts()[panel.GetLayouts().GetCount() - 1] : nullptr;
    if (layout == nullptr)
        layout = new YGridLayout(&panel, 2);
    auto* row = new YGroupedLabel(&panel, control.GetId() + YString("Label"), label, group);
    row->SetLayoutRatio(YPoint{0, 0});
    // The label must be added before the control, since the order of adding decides which column
    // each one takes.
    layout->AddControl(row);
    control.SetLayoutRatio(LayoutAxis::X, 100);
    control.SetCompanion(row);
    layout->AddControl(&control);
    return row;
}
