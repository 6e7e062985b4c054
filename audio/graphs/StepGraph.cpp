/*
 * Paints a step sequence and turns pointer messages into edits of the bound values. OnMessage
 * picks the pointer's record, converts the position to editor coordinates and hands over to
 * OnLeftMove or OnRightButton, which find the step with StepAt. An edit then goes through
 * SetStepValue, which writes the generator's type and the value, followed by the change event and
 * a repaint. The menu path is split in time: ShowStepMenu stores the editor and step, and
 * OnMenuChoice checks both again when a choice arrives. The shape variant replaces only the
 * painting.
 */
#include "audio/graphs/StepGraph.h"

#include <algorithm>
#include <cmath>

#include "audio/generator/YSignalGenerator.h"
#include "controls/ClickRules.h"
#include "controls/lists/PopupList.h"
#include "dsp/FloatKernels.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/ControlMessage.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

// These values come back in PopupChoiceArgs::value and tell OnMenuChoice which item was picked.
constexpr int64_t DefaultValueEntry = 1, HelpEntry = 2;
// Has to equal the length of m_shape, since the constructor clears this many floats and Paint
// indexes up to ShapeSize - 1.
constexpr int32_t ShapeSize = 8192;

YColor WithAlpha(YColor color, uint32_t alpha)
{
    // The limit matters: an alpha of 256 shifted by 24 would drop out of the 32 bits and leave the
    // colour fully transparent.
    return (color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// The pointer's record, or -1 for an index the graph does not track.
int32_t PointerIndex(const ControlMessage& message)
{
    if (message.touchPoint <= 0)
        return 0;
    return message.touchPoint < StepGraphPointerCount ? message.touchPoint : -1;
}

}  // namespace

StepGraph::StepGraph()
{
    name = YString("Steps");
}

StepGraph::~StepGraph() = default;

void StepGraph::FireStepChanged(int32_t step)
{
    EnvelopeChangeArgs args;
    args.sender = this;
    args.envelope = this;
    args.pointIndex = step;
    OnStepChanged.ExecuteImmediately(args);
}

void StepGraph::WriteType(int32_t step)
{
    if (generator == nullptr || currentType < 0)
        return;
    // The step is not checked here; SetStepValue has already limited it to 0..31.
    generator->Types[step] = currentType;
    EnvelopeChangeArgs args;
    args.sender = generator;
    args.envelope = generator;
    args.pointIndex = step;
    generator->IndexedEvents[1].ExecuteImmediately(args);
}

void StepGraph::SetStepValue(int32_t step, double value)
{
    // The limit is the capacity of 32, not the bound count, so a step beyond the current count can
    // still be written.
    if (values == nullptr || step < 0 || step >= 32)
        return;
    // The type goes first, so a listener of the type event that reads the value still finds the
    // old one.
    WriteType(step);
    values[step] = static_cast<float>(value);
}

void StepGraph::ResetStep(YGraphEditor& editor, int32_t step)
{
    // Both callers in this class pass a step already checked against the count. baseValue is
    // stored as it is, without limiting it to minValue..maxValue.
    SetStepValue(step, baseValue);
    FireStepChanged(step);
    editor.Invalidate();
}

int32_t StepGraph::StepAt(const YPoint& local) const
{
    const int32_t n = StepCount();
    const double x = mapX.ToValue(local.x);
    const double step = std::trunc(n * x);
    // Written as a negated test so that NaN is rejected too. With 8 steps, x = 0.3 gives
    // trunc(2.4) = 2, while x = 1 gives 8 and so no step.
    if (!(step >= 0 && step < n))
        return -1;
    return static_cast<int32_t>(step);
}

void StepGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    const int32_t n = StepCount();
    if (n < 1 || values == nullptr)
        return;
    const YRect& plot = editor.plotRect;
    const double xFrom = editor.viewMinX.Get(), xTo = editor.viewMaxX.Get();
    const double yFrom = editor.viewMinY.Get(), yTo = editor.viewMaxY.Get();
    // Width in pixels of the whole unit range, not just the visible part: 320 inner pixels showing
    // half the range give 640, so each of 8 steps is 80 wide.
    const double sx = (plot.x1 - plot.x0 - 1) / (xTo - xFrom);
    if (!(sx / n >= 1))
        return;
    DrawerClipGuard clip(drawer, YRect{plot.x0 + 1, plot.y0 + 1, plot.x1 - 1, plot.y1 - 1}, ClipMode::Intersect);
    if (clip.IsEmpty())
        return;
    const YColor style = drawer.GetColor(barColorIndex);
    // Adding 1 to the style's alpha lets an opaque style keep barAlpha exactly: (220 * 256) >> 8
    // is 220, where 255 would give 219. An alpha of 127 gives 110.
    const YColor color = WithAlpha(style, (uint32_t(barAlpha) * (ColorAlpha(style) + 1u)) >> 8);
    const double w = sx / n;
    const double sy = (plot.y1 - plot.y0 - 1) / (yTo - yFrom);
    const double k = sy / (maxValue - minValue);
    // Height of the base above the lowest inner row. For a plot from y0 = 10 to y1 = 210, values
    // -1..1 and no zoom, sy is 199 and k is 99.5, so base 0 gives 99, which is row 110.
    const double g = std::trunc((baseValue - minValue) * k - sy * yFrom);
    const int32_t top = plot.y0 + 1, bottom = plot.y1 - 1;
    // Turns a height into a row, as rows count downwards, and holds it inside the border. In the
    // same plot, value 1 has height 199, which is row 10, and is moved to row 11.
    auto row = [&](double v) { return std::clamp<double>(plot.y1 - 1 - v, top, bottom); };
    for (int32_t i = 0; i < n; ++i) {
        // The right edge of one step and the left edge of the next come from the same expression,
        // so rounding leaves no stray gap or overlap between them.
        const double a = std::trunc(i * w - sx * xFrom);
        const double b = std::trunc((i + 1) * w - sx * xFrom);
        const double v = std::trunc((values[i] - minValue) * k - sy * yFrom);
        double y0 = row(v), y1 = row(g);
        if (y0 > y1)
            std::swap(y0, y1);
        double x0 = plot.x0 + 1 + a, x1 = plot.x0 + b;
        // A gap between neighbours where that leaves a bar.
        if (x1 - x0 >= 2) {
            x0 += 1;
            x1 -= 1;
        }
        // Drops bars that the zoom has moved off the plot; the negated comparison also catches NaN
        // edges.
        if (!(x0 <= x1) || x1 < plot.x0 || x0 > plot.x1)
            continue;
        YRect bar{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
        drawer.FillRectangle(bar, color, BlendMode::AlphaBlend);
    }
}

int32_t StepGraph::OnLeftMove(YGraphEditor& editor, ControlMessage& message, PointerState& p, const YPoint& local,
                              int32_t pointer)
{
    int32_t step = -1;
    double value = 0;
    if (message.keyState & keystate::Ctrl) {
        // The step is locked at the first message with Ctrl held, and stays locked until the next
        // press. The pointer can then wander over other steps without changing them.
        if (p.lockedStep < 0)
            p.lockedStep = StepAt(local);
        step = p.lockedStep;
        if (step >= 0) {
            // Rows grow downwards, so moving up gives a positive distance. Without vertical
            // movement nothing is written and no event fires.
            const int32_t d = lastPos.y - local.y;
            if (d == 0)
                return 1;
            value = std::clamp(values[step] + d * ((maxValue - minValue) * 0.001), minValue, maxValue);
            // The returned point is where the next move is measured from: the old one if the
            // pointer was put back, otherwise its present place. Without it, pixels already
            // applied would count again.
            lastPos = editor.SetMousePos(lastPos, local, pointer != 0);
        }
    } else {
        step = StepAt(local);
        if (step >= 0) {
            const double y = mapY.ToValue(local.y);
            value = std::clamp(minValue + y * (maxValue - minValue), minValue, maxValue);
            // With 5 levels, a unit height of 0.6 gives 2.4, rounded to 2, and so 2 / 4 of the
            // range: 0 for -1..1. At least two levels are needed, as one would divide by zero.
            if (levels >= 2) {
                const double unit = (value - minValue) / (maxValue - minValue);
                value = minValue + std::lrint(unit * (levels - 1)) / double(levels - 1) * (maxValue - minValue);
            }
        }
    }
    // Off the steps, a right button held at the same time still gets its turn; without one the
    // result is 0.
    if (step < 0)
        return OnRightButton(editor, message, p, local);
    SetStepValue(step, value);
    FireStepChanged(step);
    editor.Invalidate();
    return 1;
}

int32_t StepGraph::OnRightButton(YGraphEditor& editor, ControlMessage& message, PointerState& p, const YPoint& local)
{
    // Moves arrive here as well as presses, so the flag keeps a plain hover from resetting steps.
    // With the button held, a resetting drag clears the steps its moves land on.
    if (!p.rightDown)
        return 0;
    const int32_t step = StepAt(local);
    if (step < 0)
        return 1;
    if (RightClickResets(message.keyState))
        ResetStep(editor, step);
    else
        ShowStepMenu(editor, step);
    return 1;
}

int32_t StepGraph::OnMessage(YGraphEditor& editor, ControlMessage& message)
{
    if (StepCount() < 1 || values == nullptr)
        return 0;
    const int32_t pointer = PointerIndex(message);
    // Handled before the pointer check because it concerns all pointers. Returning 0 leaves the
    // message unhandled after the drags are dropped.
    if (message.type == MessageFocusLost) {
        for (PointerState& state : pointers)
            state = PointerState{};
        return 0;
    }
    if (pointer < 0)
        return 0;
    PointerState& p = pointers[pointer];
    const YPoint local{message.x - editor.GetWindowOrigin().x, message.y - editor.GetWindowOrigin().y};
    switch (message.type) {
    case MessagePointerMove:
        // The key state shows that a mouse release was missed, so the drag ends before the move
        // can write a step. Touch pointers keep their own state and are not judged by it.
        if (pointer == 0 && (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0)
            p.leftDown = p.rightDown = false;
        if (p.leftDown)
            return OnLeftMove(editor, message, p, local, pointer);
        return OnRightButton(editor, message, p, local);
    case MessageLeftDown:
        p.leftDown = true;
        // Forgets the step of an earlier Ctrl drag. Setting lastPos as well makes the first
        // distance 0, so a Ctrl press alone changes no value.
        p.lockedStep = -1;
        lastPos = local;
        return OnLeftMove(editor, message, p, local, pointer);
    case MessageRightDown: p.rightDown = true; return OnRightButton(editor, message, p, local);
    case MessageRightDoubleClick: return OnRightButton(editor, message, p, local);
    // A release counts as handled only if this pointer's press was recorded here, and the exchange
    // makes a second release return 0.
    case MessageLeftUp: return std::exchange(p.leftDown, false) ? 1 : 0;
    case MessageRightUp: return std::exchange(p.rightDown, false) ? 1 : 0;
    default: return 0;
    }
}

StdCursor StepGraph::GetCursorAt(YGraphEditor& editor, const YPoint&, StyleCursor*&)
{
    if (!pointers[0].leftDown && !pointers[0].rightDown)
        return StdCursor::Arrow;
    return (GetKeyModifiers(editor) & keystate::Ctrl) ? StdCursor::Hollow : StdCursor::Pen;
}

void StepGraph::ShowStepMenu(YGraphEditor& editor, int32_t step)
{
    auto* menu = new PopupList(&editor, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->AddItem(new PopupListItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                    StdIcon::Reset, DefaultValueEntry));
    if (!editor.GetHelpText().IsEmpty())
        menu->AddItem(new PopupListItem(YString("Help"), YString("Displays information about the parameter."),
                                        StdIcon::Help, HelpEntry));
    // Stored before the menu opens, because the choice comes in after this method has returned.
    menuEditor = &editor;
    menuStep = step;
    menu->choiceEvent.Connect(this, &StepGraph::OnMenuChoice);
    menu->Open();
    menu->ShowModeless();
}

void StepGraph::OnMenuChoice(PopupChoiceArgs& args)
{
    // The editor may have lost this graph, or the count shrunk, while the menu was open.
    if (menuEditor == nullptr || menuEditor != editor)
        return;
    // The count is read again here: a menu opened for step 7 does nothing if only 4 steps are
    // left.
    if (args.value == DefaultValueEntry && menuStep >= 0 && menuStep < StepCount())
        ResetStep(*menuEditor, menuStep);
    else if (args.value == HelpEntry)
        ShowHelpPopup(menuEditor, true);
}

StepShapeGraph::StepShapeGraph() : shape(m_shape)
{
    // shape is public and can be read before the first paint, so it starts as silence rather than
    // undefined floats.
    std::fill(m_shape, m_shape + ShapeSize, 0.0f);
}

StepShapeGraph::~StepShapeGraph() = default;

void StepShapeGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    if (generator == nullptr) {
        StepGraph::Paint(editor, drawer);
        return;
    }
    // Rendered again at each paint from generator->Edited, not from values. Edits made in the
    // graph therefore show only if values points into that envelope.
    generator->RenderSteps(generator->Edited, shape, 1.0);
    const YRect& plot = editor.plotRect;
    DrawerClipGuard clip(drawer, plot, ClipMode::Intersect);
    if (clip.IsEmpty())
        return;
    YColor color = 0;
    GetColor(color, editor, drawer);
    const YColor fill = WithAlpha(color, ((ColorAlpha(color) + 1u) * 100u) >> 8);
    const double yFrom = editor.viewMinY.Get(), yTo = editor.viewMaxY.Get();
    const double height = plot.y1 - plot.y0;
    const double yWindow = yTo - yFrom != 0 ? yTo - yFrom : 1;
    // The row of level 0, which lies at 0.5 of the unit height: row 110 for a plot from 10 to 210.
    // Zoomed to the upper half, yFrom is 0.5 and the row becomes 210, the bottom.
    const int32_t base = int32_t(std::lrint(plot.y1 - height * (0.5 - yFrom) / yWindow));
    const int64_t columns = int64_t(plot.x1) - plot.x0 + 1;
    points.count = 0;
    int64_t previous = 0;
    for (int32_t x = plot.x0; x <= plot.x1; ++x) {
        const int64_t index = std::min<int64_t>((int64_t(x - plot.x0) * ShapeSize) / columns, ShapeSize - 1);
        float v = 0;
        if (x == plot.x0)
            v = shape[index];
        else if (index > previous)
            v = FindMaximum(shape + previous + 1, int(index - previous));
        previous = index;
        v = std::clamp(v, -1.0f, 1.0f);
        points.Append(YPointD{double(x), plot.y1 - height * (((v + 1) * 0.5) - yFrom) / yWindow});
    }
    drawer.PaintHorizontalGraph(points, base, TwoColorSource(fill, fill), BlendMode::AlphaBlend, YPoint{0, 0});
    // Drawn after the fill so that the outline lies on top of it.
    drawer.PaintHorizontalPolyLine(points, YPen{color, drawer.ScaleX(2), BlendMode::AlphaBlend}, YPoint{0, 0});
}
