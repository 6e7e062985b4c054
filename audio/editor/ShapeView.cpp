/*
 * Paints one period of the generator's edited wave and turns drags, wheel turns and double clicks
 * into changes of one bound value. Paint works in layers: centre line, filled curve, playback
 * marker, then the note on the sample depth; the later layers do not depend on the curve having
 * room. OnMessage handles the edits and runs the on-change event, leaving it to the listener to
 * apply and repaint. The dragging flag and lastDragPoint carry a drag from press to release, and
 * GetCursorAt reads the flag too.
 */
#include "audio/editor/ShapeView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/editor/WavetableCycle.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/YStyles.h"
#include "graphics/drawing/GraphColorSource.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"
#include "text/NumberText.h"

namespace {

// The margin between the client area's edges and the curve.
constexpr int32_t Margin = 5;

YColor WithAlpha(YColor color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

ShapeViewControl::ShapeViewControl(YControl* parent, const YString& id, YSignalGenerator* shown)
    : YControl(parent, id), generator(shown)
{
    SetControlType(ControlKind::NoBackground);
    SetMinClientSize(LayoutAxis::Y, 170);
    SetFlag(ControlFlag::tabstop, false);
}

ShapeViewControl::~ShapeViewControl() = default;

void ShapeViewControl::GetContentSize(int32_t& width, int32_t& height)
{
    width = 1;
    YStyles* style = GetStyle();
    height = style != nullptr ? style->ScaleY(92) : 92;
}

void ShapeViewControl::Paint(YDrawer& drawer)
{
    const YRect c = GetClientArea();
    const int32_t l = c.x0, t = c.y0, r = c.x1, b = c.y1;
    // The edges are inclusive, so r == l is still one column wide and only r < l is empty.
    if (r < l || b < t)
        return;
    const YColor color = drawer.GetColor(StyleColor::Shape);
    const uint32_t alpha = ColorAlpha(color);

    const int32_t mid = (t + b) / 2;
    drawer.Line(YPoint{l + Margin, mid}, YPoint{r - Margin, mid},
                YPen{WithAlpha(color, ((5 * (alpha + 1)) / 16) & 0x7F), 1, BlendMode::AlphaBlend});

    if (generator != nullptr) {
        // The preview fills the entries from wave[1] on. The guards are copies of entries at the
        // other end of the period, so they must be set afterwards, or interpolation at the wrap
        // would read values of the previous paint.
        generator->RenderPreview(wave + 1);
        wavetable::SetPeriodicGuards(wave + 1);
    }

    const int32_t w = r - l - 2, h = b - t - 2;
    // The limits keep n and half at 1 or more: w = 8 means r - l = 10 and n = 1, so 1.0 / n never
    // divides by zero; h = 9 gives half = 1.
    if (generator != nullptr && w >= 8 && h >= 9) {
        const int32_t n = r - l - 9;
        cycle.resize(static_cast<size_t>(n));
        // n steps of 1 / n from phase 0 cover the period once without repeating its first sample
        // at the end.
        RenderWavetableCycle(&tables, renderMode, cycle.data(), 0.0, 1.0 / n, warpAmount, 0, n, false);
        const int32_t half = (h - 7) / 2;
        // For a client of 0..99, h = 97, half = 45 and yc = 49, so the curve runs from row 4 to
        // row 94.
        const int32_t yc = b - half - Margin;
        points.count = 0;
        for (int32_t i = 0; i < n; ++i)
            points.Append(YPointD{double(l + Margin + i), yc - double(cycle[size_t(i)]) * half});
        const YColor fill = WithAlpha(color, ((alpha + 1) * 100) >> 8);
        drawer.PaintHorizontalGraph(points, mid, TwoColorSource(fill, fill), BlendMode::AlphaBlend, YPoint{0, 0});
        drawer.PaintHorizontalPolyLine(points, YPen{color, drawer.ScaleX(3), BlendMode::AlphaBlend}, YPoint{0, 0});
    }

    if (generator != nullptr && YSignalGenerator::ShowHighlightPosition.load() && generator->HighlightPosition >= 0) {
        double v = generator->HighlightPosition;
        // Only positions above 1 lose their whole part: 1.25 becomes 0.25, while exactly 1 stays
        // at the right end.
        if (v > 1)
            v -= std::floor(v);
        const int32_t x = l + Margin + int32_t(std::nearbyint((r - l - 9) * v));
        const uint32_t a2 = ((alpha + 1) * 200) / 256;
        YRect marker{x, t + 1, x, b - 1};
        drawer.FillRectangle(marker, WithAlpha(color, (((a2 + 1) * 100) / 256) & 0x7F), BlendMode::AlphaBlend);
    }

    // Read after RenderPreview, which can itself clear the depth.
    if (generator != nullptr && generator->Edited.Depth > 1e-8) {
        YFont* font = drawer.GetFont(StyleFont::Normal);
        if (font != nullptr) {
            YString note("Custom sample depth: ");
            note.Append(FormatPercent(generator->Edited.Depth));
            drawer.AlignedTextOut(*font, YRect{l + 1, t + 1, r - 1, b - 1}, note, TextLayout::Bottom,
                                  drawer.GetColor(StyleColor::Red), BlendMode::AlphaBlend);
        }
    }
}

int32_t ShapeViewControl::OnMessage(ControlMessage& message)
{
    const YPoint at{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    switch (message.type) {
    case MessageLeftDown:
        // A new press ends any earlier drag, even when no value is bound.
        dragging = false;
        if (boundValue == nullptr)
            break;
        dragging = true;
        lastDragPoint = at;
        return 1;
    case MessageLeftUp:
        if (boundValue == nullptr)
            break;
        dragging = false;
        return 1;
    case MessageLeftDoubleClick:
        if (boundValue == nullptr)
            break;
        *boundValue = 0;
        ExecuteOnChange();
        return 1;
    case MessagePointerMove: {
        if (!dragging || boundValue == nullptr)
            break;
        // Touch is exempt, since a touch move may come without any button flag.
        if (message.touchPoint <= 0 && (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0) {
            // The release went elsewhere: the drag is over.
            dragging = false;
            break;
        }
        // Inclusive edges, hence the + 1: on 200 columns a move by 100 adds 0.5.
        const double width = double(GetClientArea().x1) - GetClientArea().x0 + 1;
        const double step = width > 0 ? (at.x - lastDragPoint.x) / width : 0;
        *boundValue = std::clamp(*boundValue + step, -1.0, 1.0);
        ExecuteOnChange();
        // With the mouse, the returned point is the old reference and the pointer is put back
        // there, so a drag can go on past the screen's edge; with touch it is the new position. A
        // move that ends on the reference point adds 0 and does not place the pointer again.
        if (at.x != lastDragPoint.x || at.y != lastDragPoint.y)
            lastDragPoint = SetMousePos(lastDragPoint, at, message.touchPoint > 0);
        return 1;
    }
    case MessageWheel: {
        if ((message.keyState & keystate::Modifiers) != 0 || boundValue == nullptr)
            break;
        const int32_t delta = message.wheelDelta;
        // Whole notches count in full (360 gives 3), and smaller deltas count by sign: 40 gives 1,
        // -1 gives -1 and 0 gives 0.
        const int32_t steps = std::abs(delta) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
        *boundValue = std::clamp(*boundValue + 0.01 * steps, -1.0, 1.0);
        ExecuteOnChange();
        return 1;
    }
    default: break;
    }
    return YControl::OnMessage(message);
}

StdCursor ShapeViewControl::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    if (dragging)
        return StdCursor::Hollow;
    if (boundValue != nullptr)
        return StdCursor::ArrowLeftRight;
    return YControl::GetCursorAt(point, cursor);
}
