// The tile grid's keyboard: one Tab stop for the grid (its current tile and the Tab stops inside
// that tile), the arrow keys among the shown tiles by their places on the screen, Space and
// Enter on a focused tile, the Menu key and Shift+F10 in a tile, and the press that makes a tile
// current.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "app/ui/MainWindowControls.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"

namespace {

bool IsShown(YControl& control)
{
    const YPoint size = control.GetEffectiveSize();
    return control.IsShownInTree(true) && size.x > 0 && size.y > 0;
}

bool IsArrow(int32_t key)
{
    return key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down;
}

bool IsPressKey(int32_t key)
{
    return key == vk::Space || key == vk::Enter;
}

// The keys that open a context menu from the keyboard: Menu alone, or F10 with Shift.
bool IsMenuKey(const ControlMessage& message)
{
    const uint8_t modifiers = message.keyState & keystate::Modifiers;
    return (message.key == vk::Apps && modifiers == 0) || (message.key == vk::F10 && modifiers == keystate::Shift);
}

// Each control below the tile, in depth-first order.
template <class Visit>
void ForEachInside(YControl& tile, Visit visit)
{
    std::vector<YControl*> pending;
    for (int32_t i = 0; i < tile.GetChildren().GetCount(); ++i)
        pending.push_back(tile.GetChildren()[i]);
    while (!pending.empty()) {
        YControl* control = pending.back();
        pending.pop_back();
        visit(*control);
        for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
            pending.push_back(control->GetChildren()[i]);
    }
}

YPoint Middle(YControl& control)
{
    const YPoint origin = control.GetWindowOrigin();
    const YPoint size = control.GetEffectiveSize();
    return YPoint{origin.x + size.x / 2, origin.y + size.y / 2};
}

}  // namespace

std::vector<YControl*> PluginTileGrid::ShownTiles()
{
    std::vector<YControl*> shown;
    for (const Tile& entry : tiles)
        if (IsShown(*entry.tile))
            shown.push_back(entry.tile);
    std::stable_sort(shown.begin(), shown.end(), [](YControl* a, YControl* b) {
        const YPoint pa = a->GetWindowOrigin(), pb = b->GetWindowOrigin();
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    return shown;
}

YControl* PluginTileGrid::TileOf(YControl* control)
{
    for (YControl* c = control; c != nullptr && c != this; c = c->GetParent())
        for (const Tile& entry : tiles)
            if (entry.tile == c)
                return c;
    return nullptr;
}

YControl* PluginTileGrid::CurrentTile()
{
    if (current != nullptr &&
        std::none_of(tiles.begin(), tiles.end(), [&](const Tile& t) { return t.tile == current; }))
        current = nullptr;  // no longer a tile of the grid
    if (current != nullptr && IsShown(*current))
        return current;
    const std::vector<YControl*> shown = ShownTiles();
    return shown.empty() ? nullptr : shown.front();
}

void PluginTileGrid::SetCurrentTile(YControl* tile)
{
    current = tile;
    UpdateTabStops();
}

void PluginTileGrid::UpdateTabStops()
{
    YControl* reached = CurrentTile();
    for (const Tile& entry : tiles) {
        const bool isCurrent = entry.tile == reached;
        entry.tile->SetFlag(ControlFlag::tabstop, isCurrent);
        ForEachInside(*entry.tile, [&](YControl& inside) {
            if (inside.TestFlag(ControlFlag::tabstop))
                innerStops.insert(&inside);
            if (innerStops.count(&inside) != 0)
                inside.SetFlag(ControlFlag::tabstop, isCurrent);
        });
    }
}

YControl* PluginTileGrid::Neighbour(YControl* tile, int32_t key)
{
    const std::vector<YControl*> shown = ShownTiles();
    const auto at = std::find(shown.begin(), shown.end(), tile);
    if (at == shown.end())
        return shown.empty() ? nullptr : shown.front();
    if (key == vk::Right)
        return at + 1 != shown.end() ? *(at + 1) : nullptr;
    if (key == vk::Left)
        return at != shown.begin() ? *(at - 1) : nullptr;
    // Up and Down: the nearest row above or below, and in it the tile nearest across.
    const YPoint from = Middle(*tile);
    const int32_t row = tile->GetWindowOrigin().y;
    int32_t nextRow = key == vk::Down ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    for (YControl* other : shown) {
        const int32_t y = other->GetWindowOrigin().y;
        if (key == vk::Down && y > row)
            nextRow = std::min(nextRow, y);
        if (key == vk::Up && y < row)
            nextRow = std::max(nextRow, y);
    }
    YControl* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (YControl* other : shown) {
        if (other->GetWindowOrigin().y != nextRow)
            continue;
        const int64_t distance = std::llabs(int64_t(Middle(*other).x) - from.x);
        if (distance < bestDistance) {
            best = other;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t PluginTileGrid::PreFilter(YControl* target, ControlMessage& message)
{
    if (int32_t filtered = ScrollerContainer::PreFilter(target, message))
        return filtered;
    if (message.type == MessageLeftDown || message.type == MessageRightDown) {
        const YPoint point{message.x, message.y};
        for (const Tile& entry : tiles) {
            const YPoint origin = entry.tile->GetWindowOrigin(), size = entry.tile->GetEffectiveSize();
            if (!IsShown(*entry.tile) || point.x < origin.x || point.y < origin.y || point.x >= origin.x + size.x ||
                point.y >= origin.y + size.y)
                continue;
            const bool focusInGrid = GetWindow() != nullptr && TileOf(GetWindow()->GetFocusedControl()) != nullptr;
            SetCurrentTile(entry.tile);
            if (focusInGrid)
                entry.tile->SetFocus();
            break;
        }
        return 0;
    }
    if ((message.type != MessageKeyDown && message.type != MessageKeyUp) || GetWindow() == nullptr)
        return 0;
    YControl* focused = GetWindow()->GetFocusedControl();
    YControl* tile = TileOf(focused);
    if (tile == nullptr)
        return 0;
    if (IsMenuKey(message)) {
        if (message.type == MessageKeyDown && TileMenuKey)
            TileMenuKey(*tile);
        return 1;
    }
    if ((message.keyState & keystate::Modifiers) != 0)
        return 0;
    if (IsArrow(message.key)) {
        if (message.type == MessageKeyDown)
            if (YControl* next = Neighbour(tile, message.key)) {
                SetCurrentTile(next);
                EnsureVisible(next);
                next->SetFocus();
            }
        return 1;
    }
    // Space and Enter belong to the tile only while the tile itself has the focus; a button in
    // it presses itself.
    if (!IsPressKey(message.key) || focused != tile)
        return 0;
    if (message.type == MessageKeyDown && TileKey)
        TileKey(*tile);
    return 1;
}
