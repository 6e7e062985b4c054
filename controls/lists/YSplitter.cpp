#include "controls/lists/YSplitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/ControlInternals.h"
#include "controls/layouts/GridCells.h"
#include "core/FloatConversion.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// The integer part of a track size (sizes are non-negative once distributed).
int64_t Trunc(double size)
{
    return TruncateToInt64(size);
}

int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A size read from a window state: finite, not negative and below 2^31.
bool IsLoadableSize(double value)
{
    return std::isfinite(value) && value >= 0 && value < 2147483648.0;
}

YKey TrackKey(const char* prefix, size_t index)
{
    return YKey(YString::FromLatin1((prefix + std::to_string(index)).c_str()));
}

void ResizeTracks(std::vector<YSplitterTrack>& tracks, int32_t count)
{
    tracks.resize(size_t(count));
    if (tracks.capacity() / 4 >= tracks.size())
        tracks.shrink_to_fit();
}

}  // namespace

void YSplitterGrid::Resize(int32_t newColumns, int32_t newRows)
{
    std::vector<YSplitterCell> resized(size_t(newColumns) * size_t(newRows));
    for (int32_t r = 0; r < std::min(rows, newRows); ++r) {
        for (int32_t c = 0; c < std::min(columns, newColumns); ++c)
            resized[size_t(r) * size_t(newColumns) + size_t(c)] = At(c, r);
    }
    cells = std::move(resized);
    columns = newColumns;
    rows = newRows;
}

YSplitter::YSplitter(YControl* parent, const YString& id, SplitterBackground background) : YControl(parent, id)
{
    if (background == SplitterBackground::Shown) {
        SetControlType(ControlKind::Panel);
    } else {
        SetControlType(ControlKind::NoBackground);
        SetFlag(ControlFlag::UseParentHelp, true);
    }
    SetFlag(ControlFlag::tabstop, false);
    SetFlag(ControlFlag::ParentCursor, true);
    SetFlag(ControlFlag::ShowsHoverState, true);
}

YSplitter::~YSplitter() = default;

// ----- grid ------------------------------------------------------------------------------------

void YSplitter::SetGridSize(int32_t columnCount, int32_t rowCount)
{
    columnCount = std::clamp(columnCount, 0, MaxGridExtent);
    rowCount = std::clamp(rowCount, 0, MaxGridExtent);
    cells.Resize(columnCount, rowCount);
    ResizeTracks(rows, rowCount);
    ResizeTracks(columns, columnCount);
    Refresh();
}

void YSplitter::SetCellControl(int32_t column, int32_t row, YControl* control)
{
    if (column < 0 || row < 0 || column >= cells.GetColumns() || row >= cells.GetRows())
        return;
    cells.At(column, row).control = control;
    if (control == nullptr)
        return;
    if (columns[size_t(column)].size.Get() <= UnsetTrackSize)
        columns[size_t(column)].size.Assign(control->GetLayoutRatio().x);
    if (rows[size_t(row)].size.Get() <= UnsetTrackSize)
        rows[size_t(row)].size.Assign(control->GetLayoutRatio().y);
}

YControl* YSplitter::GetCellControl(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= cells.GetColumns() || row >= cells.GetRows())
        return nullptr;
    YControl* control = cells.At(column, row).control;
    return control != nullptr && GetChildren().IndexOf(control) >= 0 ? control : nullptr;
}

// ----- properties and state --------------------------------------------------------------------

void YSplitter::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    if (node.HasAttribute(YKey("background")))
        SetControlType(node.GetAttribute().ToBool() ? ControlKind::Control : ControlKind::NoBackground);
    int32_t columnCount = 1;
    int32_t rowCount = 1;
    if (node.HasAttribute(YKey("columns")))
        columnCount = node.GetAttribute().ToInt();
    if (node.HasAttribute(YKey("rows")))
        rowCount = node.GetAttribute().ToInt();
    SetGridSize(columnCount, rowCount);
    if (cells.GetColumns() <= 0 || cells.GetRows() <= 0)
        return;
    int32_t next = 0;
    for (int32_t r = 0; r < cells.GetRows(); ++r) {
        for (int32_t c = 0; c < cells.GetColumns(); ++c) {
            if (next >= GetChildren().GetCount())
                return;
            SetCellControl(c, r, GetChildren()[next++]);
        }
    }
}

bool YSplitter::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    for (size_t r = 0; r < rows.size(); ++r)
        node.SetAttribute(TrackKey("row", r), YVariant(rows[r].size.Get()));
    for (size_t c = 0; c < columns.size(); ++c)
        node.SetAttribute(TrackKey("columns", c), YVariant(columns[c].size.Get()));
    return true;
}

void YSplitter::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    auto load = [&node](const char* prefix, std::vector<YSplitterTrack>& tracks) {
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (!node.HasAttribute(TrackKey(prefix, i)))
                continue;
            const double value = node.GetAttribute().ToDouble();
            if (IsLoadableSize(value))
                tracks[i].size.Assign(value);
        }
    };
    load("row", rows);
    load("columns", columns);
}

// ----- sizes -----------------------------------------------------------------------------------

int32_t YSplitter::BarWidth()
{
    YStyles* style = GetScaledStyle();
    return style != nullptr ? std::max(0, style->GetMetric(StyleMetric::VSplitterSize)) : 0;
}

int32_t YSplitter::BarHeight()
{
    YStyles* style = GetScaledStyle();
    return style != nullptr ? std::max(0, style->GetMetric(StyleMetric::HSplitterSize)) : 0;
}

void YSplitter::UpdateOpenTracks()
{
    for (int32_t c = 0; c < cells.GetColumns() && size_t(c) < columns.size(); ++c) {
        bool open = false;
        for (int32_t r = 0; r < cells.GetRows(); ++r)
            open = open || cells.At(c, r).open;
        columns[size_t(c)].anyOpen = open;
    }
    for (int32_t r = 0; r < cells.GetRows() && size_t(r) < rows.size(); ++r) {
        bool open = false;
        for (int32_t c = 0; c < cells.GetColumns(); ++c)
            open = open || cells.At(c, r).open;
        rows[size_t(r)].anyOpen = open;
    }
}

void YSplitter::ComputeMinimalSizes()
{
    for (YSplitterTrack& track : rows)
        track.minimum = 0;
    for (YSplitterTrack& track : columns)
        track.minimum = 0;
    for (int32_t r = 0; r < cells.GetRows(); ++r) {
        for (int32_t c = 0; c < cells.GetColumns(); ++c) {
            YSplitterCell& cell = cells.At(c, r);
            cell.minimalWidth = 1;
            cell.minimalHeight = 1;
            if (YControl* control = GetCellControl(c, r)) {
                // The border the control is placed inside: its own raised to the style's default.
                cell.minimalWidth =
                    ClampToInt32(2 * int64_t(control->GetEffectiveBorder(LayoutAxis::X)) + control->GetMinimalSize().x);
                cell.minimalHeight =
                    ClampToInt32(2 * int64_t(control->GetEffectiveBorder(LayoutAxis::Y)) + control->GetMinimalSize().y);
            }
            columns[size_t(c)].minimum = std::max(columns[size_t(c)].minimum, cell.minimalWidth);
            rows[size_t(r)].minimum = std::max(rows[size_t(r)].minimum, cell.minimalHeight);
        }
    }
    for (YSplitterTrack& track : rows)
        track.minimum = ClampToInt32(int64_t(track.minimum) + 1);
    for (YSplitterTrack& track : columns)
        track.minimum = ClampToInt32(int64_t(track.minimum) + 1);
}

void YSplitter::DistributeSizes(int32_t available, std::vector<YSplitterTrack>& tracks)
{
    if (available < 1)
        return;
    const bool equalShare = mode != 0;
    double fixed = 0;
    double stretchSum = 0;
    for (YSplitterTrack& track : tracks) {
        double size = std::max(track.size.Get(), double(track.minimum));
        if (!track.stretch) {
            size = track.minimum;
            fixed += std::max(size, 1.0);
        } else if (equalShare) {
            stretchSum += 1;
            fixed += size;
        } else {
            stretchSum += std::max(size, 1.0);
        }
        track.size.Assign(size);
    }
    double rest = available - fixed;
    if (!equalShare)
        rest = std::max(rest, 0.0);
    if (stretchSum < 1) {
        int64_t left = available;
        const size_t n = tracks.size();
        for (size_t i = 0; i < n; ++i) {
            const int64_t share = left / int64_t(n - i);
            tracks[i].size.Assign(double(share));
            left -= share;
        }
        return;
    }
    if (rest != stretchSum) {
        for (YSplitterTrack& track : tracks) {
            if (!track.stretch)
                continue;
            double size = track.size.Get();
            size = equalShare ? size + rest / stretchSum : std::max(1.0, std::min(rest, size * rest / stretchSum));
            track.size.Assign(std::max(size, 0.0));
        }
    }
    // Tracks below their minimum take what the others have above theirs, when that covers it.
    int64_t deficit = 0;
    int64_t surplus = 0;
    for (YSplitterTrack& track : tracks) {
        const int64_t d = Trunc(track.size.Get() - track.minimum);
        if (d < 0)
            deficit -= d;
        else
            surplus += d;
    }
    if (deficit <= 0 || surplus < deficit)
        return;
    for (YSplitterTrack& track : tracks) {
        if (track.size.Get() < track.minimum)
            track.size.Assign(track.minimum);
    }
    for (YSplitterTrack& track : tracks) {
        if (deficit <= 0)
            break;
        const int64_t d = Trunc(track.size.Get() - track.minimum);
        if (!track.stretch || d <= 0)
            continue;
        const int64_t given = std::min(d, deficit);
        track.size.Assign(track.size.Get() - double(given));
        deficit -= given;
    }
}

void YSplitter::GetContentSize(int32_t& width, int32_t& height)
{
    ComputeMinimalSizes();
    int64_t w = 0;
    int64_t h = 0;
    for (const YSplitterTrack& track : columns)
        w += track.minimum;
    for (const YSplitterTrack& track : rows)
        h += track.minimum;
    if (!columns.empty())
        w += int64_t(columns.size() - 1) * (BarWidth() + 2 * int64_t(margin));
    if (!rows.empty())
        h += int64_t(rows.size() - 1) * (BarHeight() + 2 * int64_t(margin));
    width = ClampToInt32(w);
    height = ClampToInt32(h);
}

int32_t YSplitter::GetResizableFlags()
{
    int32_t flags = 0;
    for (int32_t r = 0; r < cells.GetRows(); ++r) {
        for (int32_t c = 0; c < cells.GetColumns(); ++c) {
            YControl* control = GetCellControl(c, r);
            if (control == nullptr || !control->IsVisible())
                continue;
            if (control->GetLayoutRatio().x > 0)
                flags |= 1;
            if (control->GetLayoutRatio().y > 0)
                flags |= 2;
        }
    }
    return flags;
}

void YSplitter::UpdateVisualState()
{
    YControl::UpdateVisualState();
    ComputeMinimalSizes();
    const YRect& client = GetClientArea();
    const int64_t columnBars = columns.empty() ? 0 : int64_t(columns.size() - 1) * (BarWidth() + 2 * int64_t(margin));
    const int64_t rowBars = rows.empty() ? 0 : int64_t(rows.size() - 1) * (BarHeight() + 2 * int64_t(margin));
    DistributeSizes(ClampToInt32(int64_t(client.x1) - client.x0 + 1 - columnBars), columns);
    DistributeSizes(ClampToInt32(int64_t(client.y1) - client.y0 + 1 - rowBars), rows);
    if (!rows.empty())
        PlaceCells();
}

void YSplitter::PlaceCells()
{
    const int64_t columnStep = BarWidth() + 2 * int64_t(margin) + 1;
    const int64_t rowStep = BarHeight() + 2 * int64_t(margin) + 1;
    int64_t x = 0;
    for (int32_t c = 0; c < cells.GetColumns(); ++c) {
        const int64_t xEnd = Trunc(double(x) + columns[size_t(c)].size.Get() - 1);
        int64_t y = 0;
        for (int32_t r = 0; r < cells.GetRows(); ++r) {
            const int64_t yEnd = Trunc(double(y) + rows[size_t(r)].size.Get() - 1);
            if (YControl* control = GetCellControl(c, r))
                control->PlaceInRect(YRect{ClampToInt32(x), ClampToInt32(y), ClampToInt32(xEnd), ClampToInt32(yEnd)});
            y = yEnd + rowStep;
        }
        x = xEnd + columnStep;
    }
}

// ----- hit tests and painting ------------------------------------------------------------------

namespace {

// The bar along one axis whose span [s, s + barSpan) holds the coordinate, s being the end of
// its track; -1 for none. The grab offset is set when asked.
int32_t HitTrackBar(const std::vector<YSplitterTrack>& tracks, int64_t start, int64_t barSpan, int32_t at,
                    int32_t* grab)
{
    int64_t s = start;
    for (size_t i = 0; i + 1 < tracks.size(); ++i) {
        s += Trunc(tracks[i].size.Get());
        if (at >= s && at < s + barSpan) {
            if (grab != nullptr)
                *grab = ClampToInt32(at - s);
            return int32_t(i);
        }
        s += barSpan;
    }
    return -1;
}

}  // namespace

YSplitter::BarHit YSplitter::HitTestBars(const YPoint& point, bool remember)
{
    BarHit hit;
    const YRect& client = GetClientArea();
    if (!controlinternals::RectContains(client, point))
        return hit;
    hit.column =
        HitTrackBar(columns, client.x0, BarWidth() + 2 * int64_t(margin), point.x, remember ? &grabX : nullptr);
    hit.row = HitTrackBar(rows, client.y0, BarHeight() + 2 * int64_t(margin), point.y, remember ? &grabY : nullptr);
    return hit;
}

void YSplitter::Paint(YDrawer& drawer)
{
    YStyles* style = GetScaledStyle();
    if (style == nullptr)
        return;
    const YRect& client = GetClientArea();
    const int32_t barWidth = BarWidth();
    const int32_t barHeight = BarHeight();
    int64_t s = client.x0;
    for (size_t c = 0; c + 1 < columns.size(); ++c) {
        s += Trunc(columns[c].size.Get());
        const int64_t x = s + margin;
        if (x > client.x1)
            break;
        style->PaintSplitter(this, drawer, YRect{ClampToInt32(x), client.y0, ClampToInt32(x + barWidth - 1), client.y1},
                             VerticalBar, ElementState::If(int32_t(c) == dragColumn, ElementFlag::Pressed));
        s += barWidth + 2 * int64_t(margin);
    }
    s = client.y0;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        s += Trunc(rows[r].size.Get());
        const int64_t y = s + margin;
        if (y > client.y1)
            break;
        style->PaintSplitter(this, drawer,
                             YRect{client.x0, ClampToInt32(y), client.x1, ClampToInt32(y + barHeight - 1)},
                             HorizontalBar, ElementState::If(int32_t(r) == dragRow, ElementFlag::Pressed));
        s += barHeight + 2 * int64_t(margin);
    }
}

StdCursor YSplitter::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    BarHit hit{dragColumn, dragRow};
    if (hit.column < 0 && hit.row < 0)
        hit = HitTestBars(point, false);
    if (hit.column >= 0 && hit.row >= 0)
        return StdCursor::Size;
    if (hit.column >= 0)
        return StdCursor::ArrowLeftRight;
    if (hit.row >= 0)
        return StdCursor::ArrowUpDown;
    return YControl::GetCursorAt(point, cursor);
}

// ----- dragging --------------------------------------------------------------------------------

void YSplitter::EndDrag()
{
    dragColumn = -1;
    dragRow = -1;
    for (YSplitterTrack& track : columns)
        track.committedSize.Assign(track.size.Get());
    Invalidate();
}

void YSplitter::DragTrack(std::vector<YSplitterTrack>& tracks, int32_t index, int64_t offset, int32_t barSpan)
{
    const size_t i = size_t(index);
    if (index < 0 || i + 1 >= tracks.size())
        return;
    int64_t size = offset;
    for (size_t before = 0; before < i; ++before)
        size -= Trunc(tracks[before].size.Get()) + barSpan;
    const int64_t total = Trunc(tracks[i].size.Get() + tracks[i + 1].size.Get());
    size = std::min(size, total - tracks[i + 1].minimum);
    size = std::max(size, int64_t(tracks[i].minimum));
    tracks[i].size.Assign(double(size));
    tracks[i + 1].size.Assign(double(total - size));
}

int32_t YSplitter::OnMessage(ControlMessage& message)
{
    const bool dragging = dragColumn >= 0 || dragRow >= 0;
    switch (message.type) {
    case MessageLeftDown: {
        const YPoint origin = GetWindowOrigin();
        const BarHit hit = HitTestBars(YPoint{message.x - origin.x, message.y - origin.y}, true);
        if (hit.column >= 0 || hit.row >= 0) {
            dragColumn = hit.column;
            dragRow = hit.row;
            Invalidate();
        }
        return 1;
    }
    case MessagePointerMove: {
        if (dragging && (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0 &&
            message.touchPoint == 0) {
            EndDrag();
            return 1;
        }
        if (!TestFlag(ControlFlag::LeftPressed) || !dragging)
            return 1;
        const YPoint origin = GetWindowOrigin();
        DragTrack(columns, dragColumn, int64_t(message.x) - origin.x - GetClientArea().x0 - grabX,
                  BarWidth() + 2 * margin);
        DragTrack(rows, dragRow, int64_t(message.y) - origin.y - GetClientArea().y0 - grabY, BarHeight() + 2 * margin);
        Refresh();
        return 1;
    }
    case MessageLeftUp: EndDrag(); return 1;
    default: return YControl::OnMessage(message);
    }
}
