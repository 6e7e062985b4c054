/*
 * Turns the zoomers' windows into the view fractions and the view into pixel rectangles, and
 * passes layout, help, documentation and saved state on to the listed sources. A zoomer change
 * runs through ForwardZoomerChange to OnZoomChanged, where OnZoomerChanged reads both zoomers into
 * viewMinX to viewMaxY and lays out. UpdateLayout goes the other way too: it writes the view back
 * into the zoomers without notification, so the two directions do not call each other in a loop.
 * Editor and source point at each other, so AddGraph, RemoveGraph and the destructor have to keep
 * both ends in step.
 */
#include "graphs/editor/YGraphEditor.h"

#include <algorithm>
#include <cmath>

#include "controls/help/DocumentationPage.h"
#include "controls/layouts/YFrameLayouts.h"
#include "core/YFormatter.h"
#include "graphs/editor/AxisMapping.h"
#include "gui/GuiSettings.h"
#include "text/NumberText.h"
#include "text/YElement.h"

namespace {

// Slack for the search in Snap: a value this little below a list entry counts as having reached
// it, so rounding does not put it in the interval before.
constexpr double Tolerance = 1e-10;

void AppendHelpItem(YString& text, const YString& item)
{
    text += YFormatter(YString("<li>{0}</li>")).Arg(item).Result();
}

}  // namespace

YGraphEditorBase::~YGraphEditorBase() = default;

YGraphEditor::YGraphEditor(YControl* parent, const YString& id) : YGraphEditorBase(parent, id)
{
    SetControlType(ControlKind::Display);
    formatBottom = [](double v) { return FormatPercent(v); };
    // The left and right axes get copies, so replacing formatBottom later leaves them as they are.
    formatLeft = formatBottom;
    formatRight = formatBottom;
    // FormatPosition looks up the axis formatters when it is called, so replacing one of them
    // changes the position readout as well.
    formatPosition = [this](double x, double y) { return FormatPosition(x, y); };
    auto* frame = new YCornerLayout(this);
    zoomerX = new YZoomer(this, YString("ZoomerX"), ScrollOrientation::Horizontal, 0, 1, YZoomer::AllButtons, 1e-8);
    zoomerY = new YZoomer(this, YString("ZoomerY"), ScrollOrientation::Vertical, 0, 1, YZoomer::AllButtons, 1e-8);
    frame->bottomEdge.AddControl(zoomerX);
    frame->rightEdge.AddControl(zoomerY);
    zoomerX->OnChangeEvent.Connect(this, &YGraphEditor::ForwardZoomerChange);
    zoomerY->OnChangeEvent.Connect(this, &YGraphEditor::ForwardZoomerChange);
    // The editor listens to its own event. Code that moves zoomers silently therefore has to fire
    // OnZoomChanged once afterwards, or the view fractions, layout and sources stay behind.
    OnZoomChanged.Connect(this, &YGraphEditor::OnZoomerChanged);
}

YGraphEditor::~YGraphEditor()
{
    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        GraphSource* source = sources[i];
        // A source added to another editor since then points there, and its links are that
        // editor's to clear.
        if (source->editor == this) {
            source->editor = nullptr;
            source->overlay = nullptr;  // a child of this control: it goes with the children
        }
    }
    sources.Free();
    lender = nullptr;
    paintLock = nullptr;
    Invalidate();
}

void YGraphEditor::ForwardZoomerChange(ControlEventArgs& args)
{
    // Handlers get a copy, so what they change does not reach the zoomer's own arguments.
    ControlEventArgs copy = args;
    OnZoomChanged.ExecuteImmediately(copy);
}

// ----- sources ---------------------------------------------------------------------------------

void YGraphEditor::AddGraph(GraphSource* source, GraphRange range)
{
    if (source == nullptr)
        return;
    sources.Add(source);
    source->editor = this;
    // The new source is already counted, so 1 means it is the only one; a second source cannot
    // replace the ranges even with Take.
    if (range == GraphRange::Take && sources.GetCount() == 1)
        source->GetDefaultRange(rangeMinX, rangeMaxX, rangeMinY, rangeMaxY);
    // A source that already has an overlay keeps it, so no second child is made for it.
    if (GetGpuMode() == 0 && source->Test(GraphOwnLayer) && source->overlay == nullptr) {
        auto* overlay = new GraphSourceOverlay(*this, *source);
        overlay->SetFlag(ControlFlag::MouseTransparent, true);
        overlay->SetFlag(ControlFlag::tabstop, false);
        source->overlay = overlay;
        overlay->SetPosition(YPoint{layerRect.x0, layerRect.y0});
        // layerRect includes both its edges, hence the added 1: x from 10 to 19 is 10 pixels wide.
        // An inverted rectangle gives size 0 instead of a negative one.
        overlay->StoreSize(
            YPoint{std::max(0, layerRect.x1 - layerRect.x0 + 1), std::max(0, layerRect.y1 - layerRect.y0 + 1)});
    }
    source->UpdateLayout(*this);
    Invalidate();
}

void YGraphEditor::RemoveGraph(GraphSource* source)
{
    const int32_t index = sources.IndexOf(source);
    if (index < 0)
        return;
    source->editor = nullptr;
    if (GraphSourceOverlay* overlay = source->overlay) {
        // The source forgets its overlay before the window is destroyed, so code that runs during
        // the destruction finds no half-dead overlay through it.
        source->overlay = nullptr;
        overlay->DestroyNativeWindow();
        delete overlay;
    }
    sources.RemoveAt(index);
    // Only the lender's departure ends the loan; removing another source leaves the grids and the
    // lock in place.
    if (lender == source) {
        lender = nullptr;
        sourceGridBottom = sourceGridLeft = sourceGridRight = nullptr;
        paintLock = nullptr;
    }
    Invalidate();
}

void YGraphEditor::LendAxisData(GraphSource& source, const LentAxisData& data)
{
    // Replaces the whole previous loan, whoever made it, and null members clear their axis. The
    // lender must be in the source list, because RemoveGraph is what drops these pointers and it
    // ignores a source it does not find.
    lender = &source;
    sourceGridBottom = data.bottom;
    sourceGridLeft = data.left;
    sourceGridRight = data.right;
    paintLock = data.paintLock;
}

// ----- layout ----------------------------------------------------------------------------------

YRect YGraphEditor::GetMargins()
{
    // Without axis lines and labels the plot fills the client area, and no room is kept for
    // markers either.
    if ((axisFlags & (AxisLines | LabelsRight)) == 0 && (zoomFlags & (LabelsBottom | LabelsLeft)) == 0)
        return YRect{0, 0, 0, 0};
    const int32_t side = Scale(LayoutAxis::Y, bandWidth);
    // With the default fields and flags, and Scale changing nothing, the result is left 5 + 36 =
    // 41, top 5, right 5 and bottom 5 + 12 = 17. A markerSideReach of 8 needs 9 pixels of room:
    // left becomes 41 + 9 = 50, and right, having no labels, max(5, 9) = 9.
    YRect m{bandGap, bandGap, bandGap, bandGap};
    if (zoomFlags & LabelsBottom)
        m.y1 += Scale(LayoutAxis::X, bandHeight);
    if (zoomFlags & LabelsLeft)
        m.x0 += side;
    if (axisFlags & LabelsRight)
        m.x1 += side;
    // The markers' room lies between the labels and the plot, or takes the gap where there are
    // no labels.
    if (const int32_t room = GetMarkerSideRoom(); room > 0) {
        m.x0 = (zoomFlags & LabelsLeft) ? m.x0 + room : std::max(m.x0, room);
        m.x1 = (axisFlags & LabelsRight) ? m.x1 + room : std::max(m.x1, room);
    }
    return m;
}

int32_t YGraphEditor::GetMarkerSideRoom()
{
    return markerSideReach > 0 ? Scale(LayoutAxis::X, markerSideReach) + 1 : 0;
}

void YGraphEditor::UpdateLayout()
{
    const YRect client = GetClientArea();
    const YRect m = GetMargins();
    // A client area smaller than the margins gives an inverted rectangle, for example x from 41 to
    // 25. OnMessage tests for this before it offers messages to the sources.
    plotRect = YRect{client.x0 + m.x0, client.y0 + m.y0, client.x1 - m.x1, client.y1 - m.y1};
    plotFrame = YRect{plotRect.x0 - 2, plotRect.y0 - 2, plotRect.x1 + 2, plotRect.y1 + 2};

    zoomerY->SetVisible((zoomFlags & ZoomY) != 0);
    zoomerX->SetVisible((zoomFlags & ZoomX) != 0 && (zoomFlags & ShowZoomerX) != 0);
    zoomerY->SetVisible((zoomFlags & ZoomY) != 0 && (zoomFlags & ShowZoomerY) != 0);
    // Has to follow the plot rectangle and the zoomers' visibility, since GetLayerRect reads both.
    layerRect = GetLayerRect();
    // A zoomer that already shows the view keeps its numbers: the size taken back from the
    // view's ends may differ from its own in the last bit, and a scroll of the other axis would
    // then change this one's zoom.
    const auto follow = [](YZoomer& zoomer, double position, double size) {
        constexpr double Same = 1e-12;
        if (std::abs(zoomer.GetViewPosition() - position) > Same || std::abs(zoomer.GetViewSize() - size) > Same)
            zoomer.SetRange(0, 1, position, size, ChangeNotification::Off);
    };
    if (zoomFlags & ZoomX)
        follow(*zoomerX, viewMinX.Get(), viewMaxX.Get() - viewMinX.Get());
    // The vertical zoomer counts from the top while the view fractions count from the bottom. A
    // view from 0.5 to 0.9 is position 1 - 0.9 = 0.1 with size 0.4; OnZoomerChanged does the
    // reverse.
    if (zoomFlags & ZoomY)
        follow(*zoomerY, 1 - viewMaxY.Get(), viewMaxY.Get() - viewMinY.Get());

    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        GraphSource* source = sources[i];
        source->UpdateLayout(*this);
        if (GraphSourceOverlay* overlay = source->overlay) {
            overlay->SetPosition(YPoint{layerRect.x0, layerRect.y0});
            overlay->StoreSize(
                YPoint{std::max(0, layerRect.x1 - layerRect.x0 + 1), std::max(0, layerRect.y1 - layerRect.y0 + 1)});
            overlay->ComputeAreas();
        }
    }
}

YRect YGraphEditor::GetLayerRect()
{
    const YRect client = GetClientArea();
    // One pixel more for an outline and for a centre rounded either way.
    const int32_t reach = Scale(LayoutAxis::X, markerReach) + 1;
    const int32_t side = std::max(reach, GetMarkerSideRoom());
    YRect layer{plotRect.x0 - side, std::min(client.y0, plotRect.y0 - reach), std::max(client.x1, plotRect.x1 + side),
                plotRect.y1 + reach};
    // The gaps between the client area and the zoomers belong to the editor; the zoomers do not
    // (one not yet placed beside the client area leaves the client edge).
    YRect free{0, 0, GetSize().x - 1, GetSize().y - 1};
    // The layer may use the gap up to the pixel before the zoomer. In a control 200 wide with
    // client right at 180 and the zoomer at 184, the limit is min(199, max(180, 183)) = 183.
    if (zoomerY->IsVisible())
        free.x1 = std::min(free.x1, std::max(client.x1, zoomerY->GetOffsetInParent().x - 1));
    if (zoomerX->IsVisible())
        free.y1 = std::min(free.y1, std::max(client.y1, zoomerX->GetOffsetInParent().y - 1));
    return YRect{std::max(layer.x0, free.x0), std::max(layer.y0, free.y0), std::min(layer.x1, free.x1),
                 std::min(layer.y1, free.y1)};
}

void YGraphEditor::SetZoomFlags(uint8_t bits, bool on)
{
    const uint8_t before = zoomFlags;
    zoomFlags = on ? uint8_t(zoomFlags | bits) : uint8_t(zoomFlags & ~bits);
    // The XOR holds just the bits that changed; a layout follows only if ZoomX or ZoomY is among
    // them, so setting a bit that is already set costs nothing.
    if (((before ^ zoomFlags) & (ZoomX | ZoomY)) != 0)
        UpdateLayout();
}

void YGraphEditor::UpdateVisualState()
{
    YControl::UpdateVisualState();
    UpdateLayout();
}

void YGraphEditor::Actualise()
{
    Invalidate();
    UpdateLayout();
}

void YGraphEditor::GetContentSize(int32_t& width, int32_t& height)
{
    int32_t w = 0, h = 0;
    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        int32_t sw = 0, sh = 0;
        sources[i]->GetMinimalSize(sw, sh, *this);
        // The sources share one plot, so the largest need counts and not the sum.
        w = std::max(w, sw);
        h = std::max(h, sh);
    }
    const YRect m = GetMargins();
    // Without sources, with the default fields and Scale changing nothing, this gives 60 + 41 + 5
    // = 106 by 30 + 5 + 17 = 52.
    width = std::max(minLabelSpacingX, w) + m.x0 + m.x1;
    height = std::max(30, h) + m.y0 + m.y1;
}

void YGraphEditor::OnZoomerChanged(ControlEventArgs&)
{
    // Both axes are read whichever zoomer moved, so one event is enough after both were set
    // silently.
    viewMinX.Set(zoomerX->GetViewPosition());
    viewMaxX.Set(viewMinX.Get() + zoomerX->GetViewSize());
    // Position 0.1 and size 0.4 give a view from 0.5 to 0.9.
    viewMinY.Set(1 - zoomerY->GetViewSize() - zoomerY->GetViewPosition());
    viewMaxY.Set(1 - zoomerY->GetViewPosition());
    Actualise();
    for (int32_t i = 0; i < sources.GetCount(); ++i)
        sources[i]->UpdateLayout(*this);
    Invalidate();
}

// ----- readouts and snapping -------------------------------------------------------------------

void YGraphEditor::SetValueLabel(const YString& text, YColor textColor)
{
    positionText = text;
    positionColor = textColor;
    positionPoint = YPoint{AtMouse, AtMouse};
}

YString YGraphEditor::FormatYValue(double value)
{
    YString text;
    if ((zoomFlags & LabelsLeft) && (axisFlags & ReadoutLeft))
        text = formatLeft(value);
    if ((axisFlags & LabelsRight) && (axisFlags & ReadoutRight)) {
        const YString right = formatRight(value);
        // The right value stands alone when there is no left one; otherwise it follows in
        // brackets, as in "0.5 (50%)". With neither readout on, the text stays empty.
        if (text.IsEmpty())
            return right;
        text += YString(" (");
        text += right;
        text += u')';
    }
    return text;
}

YString YGraphEditor::FormatPosition(double x, double y)
{
    YString text = formatBottom(x);
    text += u'\n';
    text += FormatYValue(y);
    return text;
}

double YGraphEditor::Snap(SnapList& list, double value)
{
    std::vector<double>& v = list.values;
    if (v.empty())
        return value;
    // The first call after a refill adds the axis ends and sorts; later calls rely on that order.
    // Whoever refills the values must also reset prepared, or the search runs over an unsorted
    // list.
    if (!list.prepared) {
        v.push_back(0);
        v.push_back(1);
        std::sort(v.begin(), v.end());
        list.prepared = true;
    }
    // The interval [v[a], v[a + 1]] that holds the value; the ends' intervals take what lies
    // beyond them.
    size_t a = 0, b = v.size() - 1;
    // Halves the range until a and b are neighbours. For 0, 0.25, 0.5, 1 and the value 0.3, the
    // first middle 0.25 moves a up and the next, 0.5, moves b down, leaving the interval 0.25 to
    // 0.5.
    while (b - a > 1) {
        const size_t m = a + (b - a) / 2;
        if (value < v[m] - Tolerance)
            b = m;
        else
            a = m;
    }
    // The strict comparison sends a tie to the upper entry: 0.375 between 0.25 and 0.5 gives 0.5.
    // Values beyond the ends snap to an end: -0.2 gives 0 and 1.4 gives 1.
    return value - v[a] < v[b] - value ? v[a] : v[b];
}

double YGraphEditor::FractionX(int32_t x) const
{
    return AxisMapping::Make(viewMinX.Get(), viewMaxX.Get(), plotRect.x0, plotRect.x1).ToValue(x);
}

double YGraphEditor::FractionY(int32_t y) const
{
    // The bottom edge goes in first because pixels grow downwards and fractions upwards.
    return AxisMapping::Make(viewMinY.Get(), viewMaxY.Get(), plotRect.y1, plotRect.y0).ToValue(y);
}

// ----- help, reactivation, documentation, state ------------------------------------------------

void YGraphEditor::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Graph editor")));
    element.SetAttribute("control", YVariant(YString("Graph editor will show and edit one or more graphs.")));
    if (zoomFlags & (ZoomX | ZoomY))
        element.AddChild(YString("controlitem"))->value =
            YVariant(YString("<control>Zoomers</control> below and on the right control the zoom amount and "
                             "position of the view."));
    if ((zoomFlags & (ZoomX | ZoomY)) == (ZoomX | ZoomY)) {
        static const char* const items[] = {
            "<control>Mouse wheel</control> zooms in or out. Hold <control>Shift</control> to move the view "
            "horizontally instead, without zooming. Hold <control>Ctrl</control> to move the view vertically "
            "instead, without zooming. Alternatively you can zoom in using <control>Alt + right button double "
            "click</control> and out using <control>Alt + left button double click</control>. You can also use "
            "keyboard <control>numbers 0 to 9</control> to quickly set the zoom level.",
            "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the "
            "selected rectangle if possible.",
            "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. This "
            "is not possible when zoomed all the way out as there is nothing to scroll.",
        };
        for (const char* item : items)
            element.AddChild(YString("controlitem"))->value = YVariant(YString::FromLatin1(item));
    }
    YString appended;
    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        if (!sources[i]->Test(GraphVisible))
            continue;
        // Each source fills an element of its own, so its attributes cannot overwrite the
        // editor's; the parts are then joined into one text. The index passed is the place in the
        // list, hidden sources counted.
        YElement help;
        sources[i]->BuildHelpText(help, i);
        const YString name = help.GetAttributeText("controlname");
        if (!name.IsEmpty()) {
            appended += YString("<header1>");
            appended += name;
            appended += YString("</header1>");
        }
        appended += help.GetAttributeText("control");
        for (YElement* item = help.firstChild; item != nullptr; item = item->nextSibling)
            if (item->GetName() == YString("controlitem"))
                AppendHelpItem(appended, item->value.ToText());
    }
    // Added behind any info text already there, which stays untouched when no source contributes.
    if (!appended.IsEmpty())
        element.SetAttribute("info", YVariant(element.GetAttributeText("info") + appended));
}

void YGraphEditor::Reactivate()
{
    YControl::Reactivate();
    ControlEventArgs args;
    args.sender = this;
    // Handlers of the event run before the sources are reactivated.
    OnReactivate.ExecuteImmediately(args);
    for (int32_t i = 0; i < sources.GetCount(); ++i)
        sources[i]->Reactivate(*this);
}

void YGraphEditor::DocumentSubWindows(DocumentationContext& context)
{
    if (DocumentationMode.load() != 2) {
        // The deeper level holds only while the sources write; OnDocument handlers run at the
        // caller's level, and they run in every mode.
        ++context.level;
        for (int32_t i = 0; i < sources.GetCount(); ++i)
            sources[i]->Document(*this, context);
        --context.level;
    }
    GraphDocumentArgs args;
    args.sender = this;
    args.control = this;
    args.context = &context;
    OnDocument.ExecuteImmediately(args);
}

bool YGraphEditor::SaveWindowState(YElement& node)
{
    bool written = YControl::SaveWindowState(node);
    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        // The name carries the place in the list (graph0, graph1), so a saved state returns to the
        // right source only if the sources are added in the same order.
        YElement* child = node.GetOrAddSubItem(YString("graph") + YString::FromInteger(i));
        // SaveState stands left of the || so that it runs for every source; the other way round,
        // the first true would skip the rest.
        written = sources[i]->SaveState(*child) || written;
    }
    return written;
}

void YGraphEditor::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    // A source without a saved entry keeps its present state.
    for (int32_t i = 0; i < sources.GetCount(); ++i)
        if (YElement* child = node.FindSubItem(YString("graph") + YString::FromInteger(i)))
            sources[i]->LoadState(*child);
    // Fired last, so the view is taken from the zoomers as they stand after loading and the
    // sources are laid out with their loaded state.
    ControlEventArgs args;
    args.sender = this;
    OnZoomChanged.ExecuteImmediately(args);
}

YColor MakeContrastColor(YColor color)
{
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const uint32_t m = std::max({r, g, b});
    const YColor alpha = color & 0xFF000000u;
    // Black has no hue to scale, and the division below needs a nonzero m.
    if (m == 0)
        return alpha | 0x00FFFFFFu;
    // Scales the largest byte to 255 and the others in proportion: 0xFF402000 has m = 64 and
    // becomes 0xFFFF7F00. At 128 and above the result is black with the same alpha.
    if (m < 128)
        return alpha | ((r * 255 / m) << 16) | ((g * 255 / m) << 8) | (b * 255 / m);
    return alpha;
}
