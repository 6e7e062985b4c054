/*
 * Draws an array of values as bars across a graph editor's plot and turns pointer input into new
 * values. Paint maps bars and values to pixels from the editor's current view, while BarAt and the
 * plain drag go the other way through mapX and mapY. OnMessage keeps a pressed state for each
 * pointer and passes presses and moves to the left or right button code. New values go through
 * SetBar, which stores, raises the change event and repaints, in that order.
 */
#include "audio/editor/HarmonicBarGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/ClickRules.h"
#include "controls/lists/PopupList.h"
#include "core/FloatConversion.h"
#include "core/YFormatter.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/ControlMessage.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

// Pixel positions are kept inside this before they become integers.
constexpr double PixelLimit = 1073741824.0;

YColor WithAlpha(YColor color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

// The pointer's state, or -1 for a number the graph does not track.
int32_t PointerIndex(const ControlMessage& message)
{
    if (message.touchPoint <= 0)
        return 0;
    return message.touchPoint < HarmonicBarGraph::PointerCount ? message.touchPoint : -1;
}

// A window of zero or not finite width counts as 1 wide.
double Span(double from, double to)
{
    const double w = to - from;
    return w != 0 && std::isfinite(w) ? w : 1;
}

int32_t Pixel(double v)
{
    return TruncateToInt32(std::clamp(v, -PixelLimit, PixelLimit));
}

// c1 mixed towards c2 by t / 256 (red, green and blue), with the alpha of c1.
YColor MixTowards(YColor c1, YColor c2, uint32_t t)
{
    if (t == 0)
        return c1;
    // For t up to 255, t ^ 255 is 255 - t, so red 0x20 towards 0xC0 at t 70 gives (192 * 70 + 32 *
    // 185) >> 8 = 75. The weights add up to 255, not 256, which would darken an unmixed colour
    // slightly; hence the early return for t 0.
    auto mix = [&](int shift) {
        return ((((c2 >> shift) & 0xFF) * t + ((c1 >> shift) & 0xFF) * (t ^ 255)) >> 8) << shift;
    };
    return (c1 & 0xFF000000u) | mix(16) | mix(8) | mix(0);
}

}  // namespace

HarmonicBarGraph::~HarmonicBarGraph() = default;

YString HarmonicBarGraph::LabelOf(int32_t k)
{
    if (k == 0)
        return YString("Fundamental");
    if (!IsOctaveBar(k))
        return YString();
    int32_t octave = 0;
    // For k 7 the loop passes 2, 4 and 8, stops at 16 and leaves octave 3.
    while ((2 << octave) <= k + 1)
        ++octave;
    return YFormatter("{0+} oct").Arg(octave).Result();
}

int32_t HarmonicBarGraph::BarAt(const YPoint& local) const
{
    const int32_t n = BarCount();
    const double bar = std::trunc(n * mapX.ToValue(local.x));
    // Written as a negated range test so that a NaN from the mapping also gives -1.
    if (!(bar >= 0 && bar < n))
        return -1;
    return static_cast<int32_t>(bar);
}

void HarmonicBarGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    const int32_t n = BarCount();
    if (n < 1)
        return;
    const YRect& plot = editor.plotRect;
    const double zs = editor.viewMinX.Get(), ze = editor.viewMaxX.Get();
    const double vs = editor.viewMinY.Get(), ve = editor.viewMaxY.Get();
    const double ppx = (plot.x1 - plot.x0 - 1) / Span(zs, ze);
    // The negated test also stops on NaN and on a reversed view, where ppx is negative.
    if (!(ppx / n >= 1))
        return;
    const double barWidth = ppx / n;
    const double indexOffset = -zs * ppx;
    const double rows = plot.y1 - plot.y0 - 1;
    // Pixels per unit of value: 200 rows, a view of 0 to 1 and a range of 0 to 1 give 200, so 0.5
    // lies 100 rows up.
    const double scale = rows / Span(vs, ve) / Span(minimum, maximum);
    const double valueOffset = -vs * rows / Span(vs, ve);

    const YRect inner{plot.x0 + 1, plot.y0 + 1, plot.x1 - 1, plot.y1 - 1};
    DrawerClipGuard clip(drawer, inner, ClipMode::Intersect);
    if (clip.IsEmpty())
        return;

    const YColor styleBar = drawer.GetColor(barColourIndex);
    const YColor c1 = WithAlpha(styleBar, ((ColorAlpha(styleBar) + 1u) * barAlpha) >> 8);
    const YColor c2 = drawer.GetColor(highlightColourIndex);
    // A fully transparent highlight gives (1 * 70) >> 8 = 0, and the octave bars keep the plain
    // colour.
    const uint32_t t = ((ColorAlpha(c2) + 1u) * 70u) >> 8;
    const YColor octaveColour = MixTowards(c1, c2, t);
    const YColor columnColour = WithAlpha(c2, (((ColorAlpha(c2) + 1u) * 100u) >> 8) & 0x7Fu);
    const int32_t margin = drawer.ScaleX(5);
    const int32_t referenceRow = plot.y1 - 1 - Pixel((reference - minimum) * scale + valueOffset);

    for (int32_t k = 0; k < n; ++k) {
        const int32_t x0 = Pixel(k * barWidth + indexOffset) + plot.x0 + 1;
        // Ends are inclusive: with 10 pixels a bar, bar 2 covers offsets 21 to 30 and bar 3 starts
        // at 31, without overlap.
        const int32_t x1 = Pixel((k + 1) * barWidth + indexOffset) + plot.x0;
        if (x1 < inner.x0 || x0 > inner.x1)
            continue;  // outside the zoom window
        const int32_t valueRow = plot.y1 - 1 - Pixel((double(values[k]) - minimum) * scale + valueOffset);
        // Rows grow downwards, so the smaller row is the top whichever side of the reference the
        // value is on. After limiting to the plot, a bar wholly above or below the view has its
        // top under its bottom and is skipped.
        const int32_t barTop = std::max(std::min(valueRow, referenceRow), inner.y0);
        const int32_t barBottom = std::min(std::max(valueRow, referenceRow), inner.y1);
        const bool octave = IsOctaveBar(k);
        if (octave) {
            YRect column{x0, inner.y0, x1, inner.y1};
            drawer.FillRectangle(column, columnColour, BlendMode::AlphaBlend);
        }
        const YColor colour = octave ? octaveColour : c1;
        if (barTop <= barBottom) {
            // Bars of three or more columns give up one on each side as a gap; narrower ones would
            // vanish, so they keep theirs.
            YRect bar = x1 - x0 < 2 ? YRect{x0, barTop, x1, barBottom} : YRect{x0 + 1, barTop, x1 - 1, barBottom};
            drawer.FillRectangle(bar, colour, BlendMode::AlphaBlend);
        }
        if (octave)
            PaintLabel(drawer, k, YRect{x0, inner.y0 + margin, x1, inner.y1 - margin}, colour);
    }
}

void HarmonicBarGraph::PaintLabel(YDrawer& drawer, int32_t k, const YRect& rect, YColor barColour)
{
    const YString label = LabelOf(k);
    std::unique_ptr<BarLabelMask>& mask = labelCache[k];
    const bool fresh = mask == nullptr;
    if (fresh)
        mask = std::make_unique<BarLabelMask>();
    // The text is stored only after rendering, so a missing font leaves the entry outdated and the
    // next paint tries again.
    if (fresh || !mask->text.EqualsNoCase(label)) {
        YFont* font = drawer.GetFont(StyleFont::Normal);
        if (font == nullptr)
            return;
        font->RenderRotatedText(label, *mask, true);
        mask->text = label;
    }
    if (!mask->HasPixels())
        return;
    // The weights sum to 65535, so a shift by 16 gives brightness up to 254 and 7 more leave 1
    // from about 128 up: black text on light bars, white on dark.
    const uint32_t luminance =
        (ColorRed(barColour) * 19595u + ColorGreen(barColour) * 38469u + ColorBlue(barColour) * 7471u) >> 23;
    const YColor text = WithAlpha(luminance == 0 ? 0x00FFFFFFu : 0, ColorAlpha(barColour));
    drawer.DrawAlphaMaskFitted(rect, *mask, YRect{0, 0, mask->width - 1, mask->height - 1}, FitPlacement::Bottom, text,
                               BlendMode::AlphaBlend);
}

void HarmonicBarGraph::SetBar(YGraphEditor& editor, int32_t bar, double value)
{
    // No bounds check here: bar must lie in 0 to BarCount() - 1. The value is stored first because
    // handlers run before the event call returns and may read it.
    values[bar] = static_cast<float>(value);
    EnvelopeChangeArgs args;
    args.sender = this;
    args.envelope = this;
    args.pointIndex = bar;
    changed.ExecuteImmediately(args);
    editor.Invalidate();
}

int32_t HarmonicBarGraph::OnLeftMove(YGraphEditor& editor, ControlMessage& message, PointerState& p,
                                     const YPoint& local, int32_t pointer)
{
    int32_t bar = -1;
    double value = 0;
    if (message.keyState & keystate::Ctrl) {
        // The bar is chosen once and kept until the next left press or loss of focus, so a fine
        // drag can wander over its neighbours.
        if (p.fineDragBar < 0)
            p.fineDragBar = BarAt(local);
        bar = p.fineDragBar;
        if (bar >= 0) {
            // Positive when the pointer went up. Ten pixels on a range of 0 to 1 add 0.01; a
            // purely sideways move changes nothing and raises no event.
            const int32_t d = lastDragPoint.y - local.y;
            if (d == 0)
                return 1;
            value = std::clamp(values[bar] + (maximum - minimum) * 0.001 * d, minimum, maximum);
            // SetMousePos returns the point the next move is measured from: the old one if the
            // mouse was put back, else the present one.
            if (local.x != lastDragPoint.x || local.y != lastDragPoint.y)
                lastDragPoint = editor.SetMousePos(lastDragPoint, local, pointer > 0);
        }
    } else {
        bar = BarAt(local);
        if (bar >= 0) {
            const double f = mapY.ToValue(local.y);
            value = std::clamp(minimum + (maximum - minimum) * f, minimum, maximum);
        }
    }
    // Off the bars the left drag gives way to a right button held at the same time; without one
    // the message counts as unused.
    if (bar < 0)
        return OnRightButton(editor, message, p, local);
    SetBar(editor, bar, value);
    return 1;
}

int32_t HarmonicBarGraph::OnRightButton(YGraphEditor& editor, ControlMessage& message, PointerState& p,
                                        const YPoint& local)
{
    if (!p.rightPressed)
        return 0;
    const int32_t bar = BarAt(local);
    if (bar < 0)
        return 1;
    if (RightClickResets(message.keyState))
        SetBar(editor, bar, reference);
    else
        ShowMenu(editor, bar);
    return 1;
}

int32_t HarmonicBarGraph::OnMessage(YGraphEditor& editor, ControlMessage& message)
{
    if (BarCount() < 1)
        return 0;
    if (message.type == MessageFocusLost) {
        // A release may never arrive once the focus is gone, so each pointer's drag is ended here.
        for (PointerState& state : pointerState)
            state = PointerState{};
        return 0;
    }
    const int32_t pointer = PointerIndex(message);
    if (pointer < 0)
        return 0;
    PointerState& p = pointerState[pointer];
    const YPoint local{message.x - editor.GetWindowOrigin().x, message.y - editor.GetWindowOrigin().y};
    switch (message.type) {
    case MessagePointerMove:
        // Only the mouse is checked this way: its release can happen where this graph does not see
        // it, and the key state then reveals it.
        if (pointer == 0 && (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0)
            p.leftPressed = p.rightPressed = false;
        if (p.leftPressed)
            return OnLeftMove(editor, message, p, local, pointer);
        return OnRightButton(editor, message, p, local);
    case MessageLeftDown:
        p.leftPressed = true;
        // Forgets the previous fine drag bar and measures from here, so a press with Ctrl has a
        // distance of 0 and changes no value.
        p.fineDragBar = -1;
        lastDragPoint = local;
        return OnLeftMove(editor, message, p, local, pointer);
    case MessageRightDown: p.rightPressed = true; return OnRightButton(editor, message, p, local);
    case MessageRightDoubleClick: return OnRightButton(editor, message, p, local);
    case MessageLeftUp: return std::exchange(p.leftPressed, false) ? 1 : 0;
    case MessageRightUp: return std::exchange(p.rightPressed, false) ? 1 : 0;
    default: return 0;
    }
}

StdCursor HarmonicBarGraph::GetCursorAt(YGraphEditor& editor, const YPoint&, StyleCursor*&)
{
    if (!pointerState[0].leftPressed && !pointerState[0].rightPressed)
        return StdCursor::Arrow;
    return (GetKeyModifiers(editor) & keystate::Ctrl) ? StdCursor::Hollow : StdCursor::Pen;
}

void HarmonicBarGraph::ShowMenu(YGraphEditor& editor, int32_t bar)
{
    auto* menu = new PopupList(&editor, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->AddItem(new PopupListItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                    StdIcon::Reset, DefaultValueCommand));
    if (!editor.GetHelpText().IsEmpty())
        menu->AddItem(new PopupListItem(YString("Help"), YString("Displays information about the parameter."),
                                        StdIcon::Help, HelpCommand));
    menuEditor = &editor;
    menuBar = bar;
    menu->choiceEvent.Connect(this, &HarmonicBarGraph::OnMenuCommand);
    menu->Open();
    menu->ShowModeless();
}

void HarmonicBarGraph::OnMenuCommand(PopupChoiceArgs& args)
{
    // The editor may have lost this graph, or the count shrunk, while the menu was open.
    if (menuEditor == nullptr || menuEditor != editor)
        return;
    if (args.value == DefaultValueCommand && menuBar >= 0 && menuBar < BarCount())
        SetBar(*menuEditor, menuBar, reference);
    else if (args.value == HelpCommand)
        ShowHelpPopup(menuEditor, true);
}
