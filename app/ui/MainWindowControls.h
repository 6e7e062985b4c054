#pragma once
// The main window's own control classes: the tab control YQuarrioTabs with its pages panel, the
// plug-in tile grid that puts each category's visible tiles in 3 to 5 columns fitted to its
// width, and the grouped label whose group shares the widest label's width (the label columns of
// the settings rows line up).
//
//     auto* grid = new PluginTileGrid(page, YString("AddOns"));
//     grid->categories.push_back({label, 2});
//     grid->tiles.push_back({tile, 0});        // the layouts follow at the next visual update
//     LabelGroup group;
//     AddLabelledRow(*panel, MakeTextPainter("Folder", TextLayout::SingleLineVCenter), *edit, group);
//
// Rules:
// - A tile counts as visible when it is shown up to its window with a positive width and height
//   (a collapsed one by its collapsed size). Its outer width is its minimal width plus twice its
//   horizontal layout border; the spacing is the style's metric 5.
// - The grid rebuilds its layouts only when the column count or a tile's visibility changed.
// - Its minimal height holds whole rows: the minimal client height is raised to the bottom of
//   the row of tiles that reaches it (measured while every tile is shown, so that a search does
//   not change the window's minimum, and from a pass at the style's present scale: the places
//   of a pass at another scale measure nothing, and their height is not used).
// - The grid is one Tab stop: its current tile (the first shown one until a key or a press
//   makes another current), with the Tab stops inside that tile; the other tiles and their
//   controls are no Tab stops. The arrow keys move the focus from a tile (or a control in it) to
//   the neighbouring shown tile, Space and Enter on a focused tile run TileKey with it, the Menu
//   key and Shift+F10 with the focus in a tile TileMenuKey.
// - A grouped label leaves its group when it is destroyed, so a layout pass during a teardown
//   never measures a label that is gone; a group destroyed first lets go of its labels.
//
// Threads: GUI thread only.

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "graphics/text/TextPainterPtr.h"

class TabPagesPanel;
class YLayout;
class YOverlayLayout;
class YTabSet;

// A panel holding a tab set on its top and the pages panel as its client control.
class YQuarrioTabs : public YPanel {
public:
    YQuarrioTabs(YControl* parent, const YString& id);
    ~YQuarrioTabs() override;

    YTabSet* tabSet = nullptr;
    TabPagesPanel* pages = nullptr;
    YOverlayLayout* pagesLayout = nullptr;
};

// The pages of a YQuarrioTabs; the documentation writer documents every page, each with its tab
// selected (the last tab stays selected).
class TabPagesPanel : public YPanel {
public:
    TabPagesPanel(YQuarrioTabs* tabs, const YString& id);
    ~TabPagesPanel() override;
    void DocumentSubWindows(DocumentationContext& context) override;

    YQuarrioTabs* tabs = nullptr;
};

class PluginTileGrid : public ScrollerContainer {
public:
    struct Category {
        YControl* label = nullptr;  // may be null
        int32_t columns = 1;        // the category's column limit
    };
    struct Tile {
        YControl* tile = nullptr;
        int32_t category = 0;  // index into categories
    };

    // Vertical scrolling only, the wheel without a modifier, control type "display".
    PluginTileGrid(YControl* parent, const YString& id);
    ~PluginTileGrid() override;

    // The base's size, with the width of minimumColumns tiles and the spacings between them and
    // at least the whole rows' height.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // Keeps the columns and rebuilds only for a changed visibility; then the base's update, the
    // columns that fit the client width, and the base's update again when they changed.
    void UpdateVisualState() override;

    // Rebuilds the inner panel's layouts for the column count (below 1: the current one, the
    // maximum before the first arrangement): per category its label on a top side layout, then
    // its visible tiles on a grid of min(columns, the category's limit) columns. False, changing
    // nothing, when the columns and every tile's visibility are those of the last arrangement.
    bool Arrange(int32_t columns);
    // The columns that fit a client width: (width + spacing) / (widest outer tile + spacing),
    // truncated (a divisor below 2 counts as 1), then clamped to the minimum and maximum columns.
    int32_t FittingColumns(int32_t clientWidth);
    int32_t WidestOuterTileWidth();
    int32_t Spacing();

    // Keyboard: the arrows among the tiles, Space and Enter on a focused tile; a left or right
    // press on a tile makes it current (and focuses it while the focus is in the grid).
    int32_t PreFilter(YControl* target, ControlMessage& message) override;
    // The tile that Tab reaches (null without a shown tile), and making a tile the current one.
    YControl* CurrentTile();
    void SetCurrentTile(YControl* tile);

    std::vector<Category> categories;
    std::vector<Tile> tiles;
    int32_t minimumColumns = 3;
    int32_t maximumColumns = 5;
    int32_t currentColumns = 0;  // 0 until the first arrangement
    // Space or Enter on the focused tile: what a click on the tile does.
    std::function<void(YControl& tile)> TileKey;
    // The Menu key or Shift+F10 with the focus in a tile: what a right click on it does.
    std::function<void(YControl& tile)> TileMenuKey;

private:
    // The shown tiles in reading order (top to bottom, left to right on the screen).
    std::vector<YControl*> ShownTiles();
    // The tile that holds the control (the tile itself or a control in it), or null.
    YControl* TileOf(YControl* control);
    // The neighbour of the tile for an arrow key; null at the edge.
    YControl* Neighbour(YControl* tile, int32_t key);
    // Only the current tile and the Tab stops inside it are Tab stops.
    void UpdateTabStops();

    YControl* current = nullptr;
    // The controls inside tiles that are Tab stops of their own while their tile is current.
    std::unordered_set<const YControl*> innerStops;
    std::vector<uint8_t> TileVisibility();
    // The bottom of the row of tiles that reaches the minimal client height, from the tiles'
    // places in the inner panel; 0 when the rows end above it or a tile is hidden.
    int32_t MeasureWholeRows();
    // The unused filler of the inner panel for the arrangement's next empty cell.
    YControl* NextFiller(size_t& used);

    std::vector<uint8_t> visibility;  // at the last arrangement
    int32_t wholeRowsHeight = 0;      // MeasureWholeRows' last answer for every tile shown
    double wholeRowsScale = 0;        // the style's scale it was measured at
    double lastPassScale = 0;         // the style's scale at the last visual update
    // Empty cells of a category's first row: a grid gives the free width to the columns that
    // hold controls, so a category with fewer tiles than columns would stretch its tiles.
    std::vector<YControl*> fillers;  // children of the inner panel
};

class YGroupedLabel;
// The labels that share one width; it owns none of them. A group that goes first leaves its
// labels without a group (each then reports its own width).
class LabelGroup {
public:
    LabelGroup() = default;
    ~LabelGroup();
    LabelGroup(const LabelGroup&) = delete;
    LabelGroup& operator=(const LabelGroup&) = delete;

    std::vector<YGroupedLabel*> labels;
};

// A row label ("label" type) that reports the widest width of its group.
class YGroupedLabel : public YMultilineLabel {
public:
    // Appends itself to the group.
    YGroupedLabel(YControl* parent, const YString& id, const YTextPainterPtr& content, LabelGroup& group);
    // Takes itself out of the group.
    ~YGroupedLabel() override;
    // Its own size, the width raised to the widest of the group (each measured as a plain row
    // label, so no member measures the group again).
    void GetContentSize(int32_t& width, int32_t& height) override;

private:
    friend class LabelGroup;
    LabelGroup* group = nullptr;
};

// Adds a row {label, control} to the panel's last layout (a new two-column grid when the panel
// has none): the label named after the control's id + "Label" at its natural size, the control
// filling the second column with the label as its companion. Returns the label.
YGroupedLabel* AddLabelledRow(YControl& panel, const YTextPainterPtr& label, YControl& control, LabelGroup& group);
