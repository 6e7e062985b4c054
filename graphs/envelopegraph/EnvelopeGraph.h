#pragma once
// EnvelopeGraph: the graph source that shows one YEnvelope in a graph editor and edits it with
// the mouse, touch and keys. The graph either owns its envelope (a new graph makes an empty one)
// or borrows one from the editor's owner:
//
//     EnvelopeGraph graph;                       // owns an empty envelope
//     graph.SetEnvelope(&shape, false);          // borrows; the own envelope goes
//     editor->AddGraph(&graph, GraphRange::Take);            // the editor takes the envelope's ranges
//
// Mapping: a value x lies on column mapX.ToPixel(x), a value y on row mapY.ToPixel(y); with
// FollowViewX (FollowViewY) the editor's zoom window picks the visible part of the envelope's
// range, else the whole range fills the plot. A plot one pixel wide or high maps every pixel to
// the window's start (units per pixel 0), so no edit or paint ever sees a value that is not
// finite.
//
// Grids: an envelope whose OverrideUnitsX (OverrideUnitsY) lies in 3..100 shows that many units
// on the axis instead of the editor's own grid. The graph lends the editor those grids and its
// grid lock; the editor forgets them when the graph leaves it, so nothing points into a deleted
// graph.
//
// Locks: every change of the envelope holds its ExternalLock exclusively (selection flags
// included), every read shared; a thread that compiles the envelope under the same lock sees
// whole editing steps. Changes are followed by OnChange (at once), OnChangeQueued (posted) and
// OnChangeDone (at once), each after a change-counter bump.
//
// Pointers: the mouse is pointer 0 (message pointer numbers 0 or less), touch contacts 1..15;
// messages of higher pointer numbers are not handled. Threads: GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/AlignedArray.h"
#include "core/YLock.h"
#include "dsp/envelope/EnvelopeCurve.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphics/base/BlendMode.h"
#include "graphics/base/DrawingTypes.h"
#include "graphs/editor/AxisMapping.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/GraphSource.h"

class YDrawer;

// The preset side of anything that holds an envelope: captions (thumbnails), saving and loading
// reach the envelope through the three operations, under its lock.
class EnvelopeHolder {
public:
    virtual YEnvelope* GetEnvelope() = 0;
    // The envelope's ExternalLock; null without an envelope (a null lock locks nothing).
    virtual YLock* GetEnvelopeLock() = 0;
    virtual void NotifyEnvelopeChanged() = 0;

    // A 48 × 48 (scaled) icon of the preset's curve drawn with the preset's stored ranges.
    bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* control);
    // The envelope with its ranges as "minx", "maxx", "miny", "maxy".
    bool SavePreset(YElement& preset);
    // Reads the envelope (it keeps its own ranges unless it stores them), then notifies.
    bool LoadPreset(YElement& preset);

protected:
    EnvelopeHolder() = default;
    ~EnvelopeHolder() = default;
};

// The curve of an envelope across a drawer of at least 3 × 3 pixels: columns 1 .. width − 2,
// the range's bottom on row height − 2; values are not clamped.
void PaintEnvelopeThumbnail(YDrawer& drawer, const YEnvelope& envelope, BlendMode mode);

// What a pointer drags.
enum class EnvelopeDrag : int32_t {
    Rectangle = 0,    // a selection rectangle
    Point = 1,        // one point
    Selection = 2,    // every selected point, held at one of them
    Curvature = 3,    // the curvature circle of a segment (hit index: its left point)
    Segment = 4,      // both ends of a segment vertically (hit index: its left point)
    SmoothLeft = 5,   // the left end of a smoothing bar
    SmoothRight = 6,  // the right end of a smoothing bar
};

struct EnvelopePointerState {
    int32_t hitIndex = -1;  // -1: idle
    EnvelopeDrag drag = EnvelopeDrag::Point;
    YPoint previous{0, 0};  // editor pixels
    bool fine = false;      // the last step was a fine drag (the pointer was put back)

    bool IsIdle() const { return hitIndex < 0; }
};

// The bits of a point type's editing flags.
enum EnvelopeCurvatureBits : uint8_t {
    CurvatureX = 0x01,         // cx is adjustable
    CurvatureC = 0x02,         // c is adjustable
    CurvatureRelative = 0x04,  // the circle sits on the curve and follows the mouse's movement
};
// The editing flags of a point type; 0 outside the known types.
uint8_t GetCurvatureBits(int32_t type);
// Whether a span of the type has a curvature circle.
inline bool HasCurvatureCircle(int32_t type)
{
    return (GetCurvatureBits(type) & (CurvatureX | CurvatureC)) != 0;
}
// The curvature circle of the segment from point index to index + 1, in envelope units.
void GetCurvatureHandle(const YEnvelope& envelope, EnvelopeCurve& curve, int32_t index, double& x, double& y);

class EnvelopeGraph : public GraphSource, public EnvelopeHolder {
public:
    static constexpr int32_t PointerCount = 16;
    // The menu the right button opens (the menu window binds it): the pointer position in the
    // editor, the target points and whether "Insert points" is offered.
    using MenuHandler = std::function<void(YGraphEditor&, const YPoint&, std::vector<int32_t>&, bool)>;
    using PointLabelFormatter = std::function<void(YString&, EnvelopeGraph&, int32_t)>;
    // Builds the envelope menu window for the editor, the graph, the pointer position, the
    // target points and the insert offer. The menu lives in a layer above this one, which binds
    // its builder once at start-up; until then the graph offers no menu.
    using MenuWindowBuilder = std::function<std::unique_ptr<YControl>(YGraphEditor&, EnvelopeGraph&, const YPoint&,
                                                                      std::vector<int32_t>&, bool)>;
    static void SetMenuWindowBuilder(MenuWindowBuilder builder);

    EnvelopeGraph();
    ~EnvelopeGraph() override;

    // ----- YPresetable --------------------------------------------------------------------
    bool NeedsUnpackedCaption() const override { return true; }
    bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* window) override;
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    bool LoadPreset(YElement& preset, YControl* window) override;

    // ----- GraphSource --------------------------------------------------------------------
    void GetDefaultRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnMessage(YGraphEditor& editor, ControlMessage& message) override;
    int32_t GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*& cursor) override;
    void BuildHelpText(YElement& help, int32_t index) override;
    // The menu window over every target (CollectTargets) with "Insert points" offered, written
    // into the documentation; nothing in documentation mode 2 or without a menu builder.
    void Document(YGraphEditor& editor, DocumentationContext& context) override;
    void UpdateLayout(YGraphEditor& editor) override;
    bool SaveState(YElement& state) override;
    void LoadState(YElement& state) override;
    // Invalidates the editor, then recomputes the mapping.
    virtual void UpdateMapping(YGraphEditor& editor);

    // ----- EnvelopeHolder -----------------------------------------------------------------
    YEnvelope* GetEnvelope() override { return envelope; }
    YLock* GetEnvelopeLock() override { return envelope != nullptr ? envelope->ExternalLock : nullptr; }
    void NotifyEnvelopeChanged() override { NotifyChanged(); }

    // Deletes an owned envelope and makes a new empty one, owned.
    YEnvelope* CreateOwnEnvelope();
    // Deletes an owned envelope and binds this one (owned when owns).
    void SetEnvelope(YEnvelope* envelope, bool owns);
    bool OwnsEnvelope() const { return ownsEnvelope; }
    // Lends the editor the unit grids of OverrideUnitsX and OverrideUnitsY (3..100), or none.
    void UpdateGrids(YGraphEditor& editor);

    void NotifyChanged() { Notify(-1); }
    void NotifyPointChanged(int32_t index) { Notify(index); }
    // After an editing step: every selected point when two or more are selected (except for a
    // segment drag), else the hit point, and for a segment drag its right end as well.
    void NotifyDrag(const EnvelopePointerState& state);

    // ----- geometry, hit tests (editor pixels) -------------------------------------------
    double Column(double x) const { return mapX.ToPixel(x); }
    double Row(double y) const { return mapY.ToPixel(y); }
    double PixelToX(YGraphEditor& editor, double column, bool snap) const;
    double PixelToY(YGraphEditor& editor, double row, bool snap) const;
    // The visible part of the envelope's ranges.
    void GetVisibleRect(YGraphEditor& editor, double& x0, double& y0, double& x1, double& y1) const;
    int32_t HitPoint(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitCurvatureHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitSegment(YGraphEditor& editor, bool touch, int32_t x, int32_t y);
    int32_t HitSmoothingHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y, bool& leftSide);
    // The selected points, or every point when none is selected.
    void CollectTargets(std::vector<int32_t>& out) const;
    // The right button's menu: showMenu when set, else the bound menu window, shown modally
    // and destroyed when it returns.
    void ShowMenu(YGraphEditor& editor, const YPoint& position, std::vector<int32_t>& targets, bool offerInsert);

    // ----- editing steps ------------------------------------------------------------------
    void AddPoint(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t y, int32_t direction,
                  bool onCurve);
    bool DeletePointAt(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t y);
    void DrawStroke(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t y, int32_t previousX);
    void ErasePoints(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t previousX);

    // The pointer state of a message's pointer number (0 or less: the mouse); null from 16 on.
    EnvelopePointerState* PointerState(int32_t pointer);

    YEnvelope* envelope = nullptr;
    AxisMapping mapX;
    AxisMapping mapY;
    double reciprocalWidthX = 1;
    double reciprocalWidthY = 1;
    double usedMinX = 0, usedMaxX = 1, usedMinY = 0, usedMaxY = 1;
    EnvelopePointerState pointers[PointerCount];
    double selectX1 = 0, selectY1 = 0, selectX2 = 0, selectY2 = 0;
    int32_t minimumPoints = 0;
    int32_t maximumPoints = 2147483647;
    PointLabelFormatter pointLabel;
    MenuHandler showMenu;
    EnvelopeCurve curve;
    YEnvelope paintCopy;
    int32_t hoveredPoint = -1;
    YCriticalSectionLock gridLock;
    GraphGrid gridX;
    GraphGrid gridY;
    YPointDArray fillPolygon;
    int32_t stepCount = -1;
    double steps[32];

private:
    void Notify(int32_t index);
    void ResetPointers();
    int32_t OnMessageAt(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state, bool touch);
    int32_t OnLeftDown(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state, bool touch,
                       const YPoint& at);
    int32_t OnLeftUp(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state);
    int32_t OnRightUp(YGraphEditor& editor, ControlMessage& message, bool touch, const YPoint& at);
    int32_t OnDoubleClick(YGraphEditor& editor, EnvelopePointerState& state, bool touch, const YPoint& at);
    int32_t OnWheel(YGraphEditor& editor, ControlMessage& message, bool touch, const YPoint& at);
    int32_t OnKeyUp(YGraphEditor& editor, ControlMessage& message);
    int32_t OnMove(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state, bool touch,
                   const YPoint& at);
    void DragCurvature(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at, uint8_t keys);
    void DragSegment(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at, uint8_t keys);
    void DragSmoothing(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at);
    void DragPoints(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at, uint8_t keys);
    void GetBarEnds(const YEnvelope& source, int32_t index, double& left, double& right) const;
    YString PointText(YGraphEditor& editor, int32_t index);
    // The parts of Paint, in the order it paints them.
    struct PaintFrame;
    void PaintFill(YDrawer& drawer, const PaintFrame& frame, const RealArray& values);
    void PaintCurve(YGraphEditor& editor, YDrawer& drawer, const PaintFrame& frame, const RealArray& values);
    bool PaintSelectionRectangle(YDrawer& drawer);
    bool InSelectionRectangle(const EnvelopePoint& p) const;
    bool PaintPoints(YGraphEditor& editor, YDrawer& drawer, const PaintFrame& frame, int32_t paintMode, bool rectangle);
    void PaintCurvatureCircles(YGraphEditor& editor, YDrawer& drawer, const PaintFrame& frame);
    void ShowValueLabel(YGraphEditor& editor, const PaintFrame& frame);
    static YRect LayerOf(YGraphEditor& editor, const PaintFrame& frame);

    bool ownsEnvelope = false;
};
