#pragma once
// YGraphEditor: the control that shows graph sources (GraphSource) over one plot with axes,
// labels, grid lines and two zoomers ("ZoomerX" below the plot, "ZoomerY" on its right). It owns
// no data: sources are listed, laid out, painted, asked for help and cursors, and get the mouse
// messages the editor does not use for zooming and scrolling itself.
//
//     auto* editor = new YGraphEditor(window, "graph");
//     editor->gridBottom = &timeGrid;            // not owned
//     editor->AddGraph(&envelopeGraph, GraphRange::Take);    // takes the source's default range
//
// The view is a zoom window per axis: two fractions of the whole axis, 0..1 (viewMinX ..
// viewMaxY, which an owner may bind to its own storage). The zoomers show and change it: every
// zoomer change fires OnZoomChanged, which moves the zoom window, lays the sources out again and
// repaints.
//
// Mappings: x pixel = plotRect.left + (f - viewMinX) * (right - left) / (viewMaxX - viewMinX), and
// y pixel = plotRect.bottom - (f - viewMinY) * (bottom - top) / (viewMaxY - viewMinY); both come
// from AxisMapping (graphs/editor/AxisMapping.h), which takes a plot one pixel wide or high and a
// zero-width window without dividing by zero.
//
// Lent data: a source may lend the editor grids and a paint lock (LendAxisData); the editor drops
// them when that source leaves, so nothing points into a deleted source.
//
// Threads: GUI thread only; paintLock, when lent, guards the lender's data during axis painting.

#include <cstdint>
#include <functional>

#include "controls/YControl.h"
#include "controls/standard/YZoomer.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/GraphSource.h"

struct DocumentationContext;

// The argument of the editor's own events: the sender is the editor.
struct GraphEditorEventArgs : YEventArgs {
    YGraphEditor* editor = nullptr;
};

struct GraphDocumentArgs : YEventArgs {
    YControl* control = nullptr;
    DocumentationContext* context = nullptr;
};

// The control with the reactivation and documentation events every graph editor has.
class YGraphEditorBase : public YControl {
public:
    using YControl::YControl;
    ~YGraphEditorBase() override;

    YEvent<ControlEventArgs> OnReactivate;
    YEvent<GraphDocumentArgs> OnDocument;
};

// Whether AddGraph takes the source's default range as the editor's bottom and left ranges.
enum class GraphRange : bool { Keep = false, Take = true };

// Axis grids and a lock a source lends the editor; null members lend nothing for that axis.
struct LentAxisData {
    GraphGrid* bottom = nullptr;
    GraphGrid* left = nullptr;
    GraphGrid* right = nullptr;
    YLock* paintLock = nullptr;
};

// A sorted list of axis fractions for snapping, rebuilt by every paint.
struct SnapList {
    std::vector<double> values;
    bool prepared = false;
};

class YGraphEditor : public YGraphEditorBase {
public:
    // zoomFlags.
    static constexpr uint8_t DraggingZoomRect = 0x01;
    static constexpr uint8_t DraggingPan = 0x02;
    static constexpr uint8_t ZoomX = 0x04;
    static constexpr uint8_t ZoomY = 0x08;
    static constexpr uint8_t ShowZoomerX = 0x10;
    static constexpr uint8_t ShowZoomerY = 0x20;
    static constexpr uint8_t LabelsBottom = 0x40;
    static constexpr uint8_t LabelsLeft = 0x80;
    // axisFlags.
    static constexpr uint8_t LabelsRight = 0x01;
    static constexpr uint8_t ReadoutLeft = 0x02;
    static constexpr uint8_t ReadoutRight = 0x04;
    static constexpr uint8_t LeftFollowsZoom = 0x08;
    static constexpr uint8_t RightFollowsZoom = 0x10;
    static constexpr uint8_t GridX = 0x20;
    static constexpr uint8_t GridY = 0x40;
    static constexpr uint8_t AxisLines = 0x80;
    // overlayFlags.
    static constexpr uint8_t DiagonalUp = 0x01;
    static constexpr uint8_t DiagonalDown = 0x02;
    static constexpr uint8_t ReadoutMouse = 0x04;
    static constexpr uint8_t CrosshairX = 0x08;
    static constexpr uint8_t CrosshairY = 0x10;
    // positionPoint's value for "next to the mouse".
    static constexpr int32_t AtMouse = 0x7FFFFFFF;

    YGraphEditor(YControl* parent, const YString& id);
    // Every source still pointing here is left unattached; no source is deleted.
    ~YGraphEditor() override;

    void GetContentSize(int32_t& width, int32_t& height) override;
    int32_t GetResizableFlags() override { return 3; }
    void UpdateVisualState() override;
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    void BuildHelpText(YElement& element) override;
    void Reactivate() override;
    void DocumentSubWindows(DocumentationContext& context) override;
    int32_t OnMessage(ControlMessage& message) override;
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // Appends the source (not owned); with Take and as the only source its default range
    // becomes the editor's bottom and left ranges. An overlay is made for OwnLayer while the GUI
    // draws in software.
    void AddGraph(GraphSource* source, GraphRange range);
    // Takes the source out of the list with what it lent (called by the source's destructor).
    void RemoveGraph(GraphSource* source);
    int32_t GetGraphCount() const { return sources.GetCount(); }
    GraphSource* GetGraph(int32_t index) const { return sources[index]; }
    // Grids and a lock of the source for the axes; each wins over the owner's grid of its axis.
    void LendAxisData(GraphSource& lender, const LentAxisData& data);

    // Plot, frame and layer rectangles, zoomers shown and set, every source laid out.
    void UpdateLayout();
    // Sets or clears zoomFlags bits and lays out when they changed.
    void SetZoomFlags(uint8_t bits, bool on);
    // The margins around the plot (left, top, right, bottom).
    YRect GetMargins();
    // The layerRect of the current plot, client area and zoomers.
    YRect GetLayerRect();
    // The room in pixels the plot keeps on either side for markerSideReach, the axis labels lying
    // outside it; 0 without such markers.
    int32_t GetMarkerSideRoom();

    // Nearest grid fraction of the last paint (the upper one of two equally near); the value
    // itself while the list is empty.
    double SnapX(double value) { return Snap(snapX, value); }
    double SnapY(double value) { return Snap(snapY, value); }
    // A source's readout for the current paint, next to the mouse.
    void SetValueLabel(const YString& text, YColor textColor);
    YString FormatYValue(double value);
    YString FormatPosition(double x, double y);

    // The axis fractions under a point in control coordinates.
    double FractionX(int32_t x) const;
    double FractionY(int32_t y) const;
    // Zooms the zoomers at the point (control coordinates) on the axes asked (bit 1 x, 2 y).
    void ZoomInAt(const YPoint& point, uint8_t axes);
    void ZoomOutAt(const YPoint& point, uint8_t axes);
    // The handler of OnZoomChanged: the zoom window follows the zoomers.
    void OnZoomerChanged(ControlEventArgs& args);

    PtrArray<GraphSource> sources;
    YRect plotRect = NoRect;
    YRect plotFrame = NoRect;
    // Where sources draw their markers, and the rectangle of every own-layer child: from the
    // client top to the client right, grown so that a marker of markerReach centred on any edge
    // of the plot shows whole, and kept off the zoomers and inside the control.
    YRect layerRect = NoRect;
    DoubleBinding viewMinX{0};
    DoubleBinding viewMaxX{1};
    DoubleBinding viewMinY{0};
    DoubleBinding viewMaxY{1};
    std::function<YString(double)> formatBottom;
    std::function<YString(double)> formatLeft;
    std::function<YString(double)> formatRight;
    std::function<YString(double, double)> formatPosition;
    YZoomer* zoomerX = nullptr;
    YZoomer* zoomerY = nullptr;
    SnapList snapX;
    SnapList snapY;
    double dragFromX = 0;
    double dragFromY = 0;
    double dragToX = 0;
    double dragToY = 0;
    int32_t bandGap = 5;
    int32_t bandHeight = 12;
    int32_t bandWidth = 36;
    // Unscaled: how far the largest marker a source centres on a point of the plot reaches from
    // that point (the envelope graph's smoothing-bar ticks; its curvature circles reach 4).
    int32_t markerReach = 5;
    // Unscaled: how far the widest marker a source centres on a point reaches sideways (the
    // envelope graph's smoothing bar with its end ticks); the plot keeps that much room on either
    // side, beside the zoomer and the labels, so that such a marker on a point at either end of
    // the range shows whole and clear of the labels. 0: none.
    int32_t markerSideReach = 0;
    YEvent<GraphEditorEventArgs> OnBeforePaint;
    YEvent<ControlEventArgs> OnZoomChanged;
    uint8_t zoomFlags = 0xFC;
    uint8_t axisFlags = 0xFA;
    uint8_t overlayFlags = 0;
    double rangeMinX = 0;
    double rangeMaxX = 1;
    double rangeMinY = 0;
    double rangeMaxY = 1;
    double rangeMinR = 0;
    double rangeMaxR = 1;
    YPoint mousePos;
    GraphGrid* gridBottom = nullptr;
    GraphGrid* gridLeft = nullptr;
    GraphGrid* gridRight = nullptr;
    GraphGrid* sourceGridBottom = nullptr;
    GraphGrid* sourceGridLeft = nullptr;
    GraphGrid* sourceGridRight = nullptr;
    YLock* paintLock = nullptr;
    int32_t minLabelSpacingX = 60;
    int32_t minLabelSpacingY = 30;
    int32_t gridStepsX = 4;
    int32_t gridStepsY = 4;
    YColor axisColor = 0;
    YColor gridColor = 0;
    YString positionText;
    YColor positionColor = 0xFFFFFFFF;
    YPoint positionPoint{AtMouse, AtMouse};

private:
    double Snap(SnapList& list, double value);
    void ZoomAt(const YPoint& point, uint8_t axes, bool in);
    int32_t OnZoomMessage(ControlMessage& message, const YPoint& local);
    int32_t OnScrollMessage(ControlMessage& message, const YPoint& local);
    void ForwardZoomerChange(ControlEventArgs& args);

    const GraphSource* lender = nullptr;  // the source whose grids and lock are lent
    // The pointer's last position over the editor (control coordinates), which paints take as
    // mousePos; NoMouse once it left.
    static constexpr YPoint NoMouse{-1073741824, -1073741824};
    YPoint trackedMouse = NoMouse;
    friend class GraphEditorPainter;
};

// The contrast colour of a colour, alpha kept: white for black, the brightest colour of the same
// hue for a dark colour (largest byte below 128), black otherwise.
YColor MakeContrastColor(YColor color);
