/*
 * Draws the marker and runs its drag as a small state machine around dragPointer. A left press
 * that passes Grabs starts a drag, moves of the same pointer write the bound value and raise
 * OnChange, and a left up or a mouse move without buttons ends it. Paint stores the name box in
 * labelRect and Grabs reads it, so the box can be grabbed only after a paint has drawn it.
 * LineColumn reads the value unchecked, so the entry points test it for null first.
 */
#include "graphs/editor/MarkerGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/YStyles.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"

namespace {

// The fine drag's step per pixel, as a share of the horizontal range.
constexpr double FineStep = 0.0002;
// The right edge lies left of the left edge, so InsideRect is false for every point.
constexpr YRect NoLabel{0, 0, -1, -1};

// The message's pointer as a drag pointer: 0 or less is the mouse; -1 for a number past the last.
int32_t PointerOf(const ControlMessage& message)
{
    if (message.touchPoint <= 0)
        return 0;
    return message.touchPoint < MarkerGraph::PointerCount ? message.touchPoint : -1;
}

bool InsideRect(const YPoint& p, const YRect& r)
{
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// The style's horizontal scaling of a pixel count for the editor's window.
int32_t ScaledX(YGraphEditor& editor, int32_t length)
{
    YStyles* style = editor.GetStyle();
    return style != nullptr ? style->ScaleX(length) : length;
}

// A value limited to the range from a to b in either order; not a number gives the lower end.
double ClampToRange(double v, double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    // A NaN fails the comparison and takes the lower end; 12 in a range of 10 to 0 gives 10.
    return v >= lo ? std::min(v, hi) : lo;
}

}  // namespace

MarkerGraph::~MarkerGraph() = default;

double MarkerGraph::LineColumn()
{
    return mapX.ToPixel(ValueToAxis(*value));
}

YString MarkerGraph::GetValueText(YGraphEditor& editor, double v)
{
    return editor.formatBottom ? editor.formatBottom(v) : YString();
}

void MarkerGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    if (value == nullptr)
        return;
    const YRect& plot = editor.plotRect;
    // Keeps the wide line and a name box near an edge from painting outside the plot.
    DrawerClipGuard clip(drawer, plot, ClipMode::Intersect);
    if (clip.IsEmpty())
        return;

    YColor color = 0;
    GetColor(color, editor, drawer);
    const double c = LineColumn();
    const YPen pen{color, (lineFlags & WideLine) ? drawer.ScaleX(3) : 1, BlendMode::AlphaBlend};
    drawer.Line(YPointD{c, double(plot.y0)}, YPointD{c, double(plot.y1)}, pen);
    if (IsDragging() && showReadout)
        editor.SetValueLabel(GetValueText(editor, *value), 0);

    // Cleared before the name is considered, so a name that is now hidden leaves no area to grab.
    labelRect = NoLabel;
    YFont* font = Test(GraphShowName) && !name.IsEmpty() ? drawer.GetFont(StyleFont::Own) : nullptr;
    if (font != nullptr) {
        const auto [w, h] = font->GetTextExtent(name);
        const int32_t line = RoundToInt32(c);
        YRect box;
        if (labelSide == LabelCentred) {
            // Edges are inclusive: a text 20 wide gives line - 11 to line + 10, 22 columns around
            // the line.
            box.x0 = line - (w + 2) / 2;
            box.x1 = box.x0 + w + 1;
        } else if (labelSide == LabelLeft) {
            box.x0 = line - (w + 2);
            box.x1 = line;
        } else {
            box.x0 = line;
            box.x1 = line + w + 2;
        }
        if (labelPosition == 0) {
            box.y0 = plot.y0;
            box.y1 = box.y0 + h + 7;
        } else if (labelPosition == 1) {
            box.y1 = plot.y1;
            box.y0 = box.y1 - h - 7;
        } else {
            // Between the ends the box is centred on its share of the height. With rows 0 to 199,
            // position 0.5 and h = 12, along is 100 and the box covers rows 90 to 109.
            const double along = std::clamp(labelPosition, 0.0, 1.0) * (plot.y1 - plot.y0 + 1);
            box.y0 = plot.y0 + RoundToInt32(along) - (h + 8) / 2;
            box.y1 = box.y0 + h + 7;
        }
        YRect fill{box.x0 - 2, box.y0 - 1, box.x1 + 2, box.y1 + 1};
        drawer.FillRectangle(fill, color, BlendMode::AlphaBlend);
        // The weights add up to 65535, so a grey of 128 comes out as 127 and still gets white
        // text.
        const uint32_t luminance =
            (ColorRed(color) * 19595u + ColorGreen(color) * 38469u + ColorBlue(color) * 7471u) >> 16;
        const YColor grey = luminance < 128 ? 0x00FFFFFFu : 0;
        const YColor text = grey | (YColor(ColorAlpha(color)) << 24);
        drawer.AlignedTextOut(*font, box, name, TextLayout::SingleLineCentered, text, BlendMode::AlphaBlend);
        labelRect = box;
    }
}

bool MarkerGraph::Grabs(YGraphEditor& editor, const YPoint& point)
{
    if (InsideRect(point, labelRect))
        return true;
    const double c = LineColumn();
    // Unscaled, a line at column 100.9 counts as 100 and is grabbed from 93 to 107.
    return std::abs(point.x - TruncateToInt32(c)) < ScaledX(editor, 8);
}

int32_t MarkerGraph::OnMessage(YGraphEditor& editor, ControlMessage& message)
{
    if (value == nullptr)
        return 0;
    const int32_t pointer = PointerOf(message);
    if (pointer < 0)
        return 0;
    // The plot, the line and the name box are in editor coordinates, so the window origin comes
    // off first.
    const YPoint point{message.x - editor.GetWindowOrigin().x, message.y - editor.GetWindowOrigin().y};
    switch (message.type) {
    case MessageLeftDown:
        if (!Grabs(editor, point))
            return 0;
        previous = point;
        // A line at column 100 pressed at 103 stores -3; a move to 113 then asks for column 110.
        grabOffset = RoundToInt32(LineColumn()) - point.x;
        dragPointer = pointer;
        return 1;
    case MessageLeftUp:
        if (pointer != dragPointer)
            return 0;
        dragPointer = -1;
        return 1;
    case MessagePointerMove: return OnMove(editor, message, point);
    default: return 0;
    }
}

int32_t MarkerGraph::OnMove(YGraphEditor& editor, const ControlMessage& message, const YPoint& point)
{
    const int32_t pointer = PointerOf(message);
    if (!IsDragging() || pointer != dragPointer)
        return 0;
    // Either button keeps a mouse drag alive. Touch pointers skip this test, as their moves may
    // carry no button bits.
    if (pointer == 0 && (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0) {
        dragPointer = -1;
        editor.Invalidate();
        return 0;
    }
    if (message.keyState & keystate::Ctrl) {
        // The fine step follows the range's width, so every range moves by the same share.
        const double step = FineStep * (usedMaxX - usedMinX);
        // Relative to the current value: on a range 10 wide a pixel is worth 0.002, so 10 pixels
        // add 0.02.
        const double axis = ValueToAxis(*value) + (point.x - previous.x) * step;
        *value = AxisToValue(ClampToRange(axis, usedMinX, usedMaxX));
        // The position SetMousePos returns is the one the next fine step is measured from.
        if (point.x != previous.x || point.y != previous.y)
            previous = editor.SetMousePos(previous, point, pointer > 0);
    } else {
        // Computed from the pointer's absolute position, so rounding does not add up over many
        // moves.
        const double axis = mapX.ToValue(double(point.x) + grabOffset);
        *value = AxisToValue(ClampToRange(axis, usedMinX, usedMaxX));
        // Kept current so that pressing Ctrl in mid drag continues from here without a jump.
        previous = point;
    }
    editor.Invalidate();
    MarkerChangeArgs args;
    args.sender = this;
    args.marker = this;
    // The value is already written, so handlers read the new one; the event also comes when
    // clamping left it unchanged.
    OnChange.ExecuteImmediately(args);
    return 1;
}

StdCursor MarkerGraph::GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*&)
{
    // Tested before the position, so the drag cursor stays when the pointer leaves the line or the
    // plot.
    if (IsDragging())
        return (GetKeyModifiers(editor) & keystate::Ctrl) ? StdCursor::Hollow : StdCursor::ArrowLeftRight;
    if (value == nullptr)
        return StdCursor::Unset;
    return Grabs(editor, point) ? StdCursor::ArrowLeftRight : StdCursor::Unset;
}
