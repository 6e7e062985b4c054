#pragma once
// YWindowPainter: the object through which the control core's paint dispatch paints a window's
// controls, records their dirty rectangles and gets drawers for measuring. The software painter
// gives every control that paints itself and has children a layer bitmap (owned by its "YBCP"
// cell): a control is painted into its layer after the layer took the pixels of the nearest
// painting ancestor beneath it, and the painted rectangle is copied onto the window's drawer
// (the back buffer). A control without children needs no layer (no control reads it): the
// ancestor's pixels go straight to the window's drawer and the control paints over them there,
// with the same result. A control that gains children while it has no layer gets one from the
// first child's paint, which paints the part beneath that child into it first.
// A top-level window paints over its own layer (nothing clears it); when its paint begins with a
// fill that stores its background, that part cannot depend on the layer, and the window paints
// straight onto its drawer instead, leaving its layer out of date there: a child painted straight
// onto the drawer after it takes the window's pixels beneath it into the layer first, and any
// other part a child reads is painted into the layer when it reads it.
// Within one paint pass the software painter remembers what it put on the window's drawer: a
// control without children whose painting ancestor was copied out in this pass, over a rectangle
// nothing painted since has touched, finds its background on the drawer already and paints over
// it without copying it again.
// Dirty rectangles of controls that do not paint themselves go up to the nearest one that does.
// Both paint the window overlay over what they painted. GUI thread only; the painters catch no
// exceptions.

#include <cstdint>
#include <vector>

#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/DrawerStyleContext.h"
#include "gui/GuiControl.h"

class YBitmap;
class YDrawer;

constexpr uint32_t LayerBitmapTag = FourCharacterTag("YBCP");

class YWindowPainter {
public:
    virtual ~YWindowPainter() = default;

    // 0: a value nothing in this system reads.
    virtual void SetContext(uint64_t value) { context = value; }
    // 2: the end of a window's paint dispatch.
    virtual void FinishWindowPaint(GuiControl* window) = 0;
    // The start and the end of a window's paint pass (WindowPaintPass); a pass may nest.
    virtual void BeginWindowPaint(GuiControl*) {}
    virtual void EndWindowPaint(GuiControl*) {}
    // 3: adds the rectangle to the control's dirty rectangle; false when it lay inside already.
    virtual bool InvalidateRect(GuiControl* control, const YRect& rect) = 0;
    // 4: paints the part of the control.
    virtual void PaintControl(GuiControl* control, const YRect& rect) = 0;
    // A drawer for measuring (style services, no target) and its release.
    virtual YDrawer* CreateDrawer(GuiControl* control) = 0;
    virtual void ReleaseDrawer(GuiControl* control, YDrawer* drawer);
    // Drops the control's layer (the next paint makes a new one).
    virtual void DropLayer(GuiControl* control) = 0;

    // Draws the window's overlay over the rectangle (window coordinates); the window drawer's
    // clip is as before afterwards.
    void PaintControlOverlay(GuiControl* window, const YRect& rect);

    uint64_t context = 0;
    bool firstOption = false;
    bool clearWindows = false;

protected:
    // Steps 1 and 2 of every painter's InvalidateRect: the merge into the control's own rectangle.
    static bool MergeDirty(GuiControl* control, const YRect& rect);
};

// Brackets a window's paint pass: BeginWindowPaint at its start, EndWindowPaint however it ends.
class WindowPaintPass {
public:
    WindowPaintPass(YWindowPainter* painter, GuiControl* window) : painter(painter), window(window)
    {
        if (painter != nullptr)
            painter->BeginWindowPaint(window);
    }
    ~WindowPaintPass()
    {
        if (painter != nullptr)
            painter->EndWindowPaint(window);
    }
    WindowPaintPass(const WindowPaintPass&) = delete;
    WindowPaintPass& operator=(const WindowPaintPass&) = delete;

private:
    YWindowPainter* painter;
    GuiControl* window;
};

class YSoftwareWindowPainter : public YWindowPainter {
public:
    YSoftwareWindowPainter();

    // Whether a top-level window whose paint stores its background may paint straight onto its
    // drawer; false: it always paints into its layer, which is then copied out.
    bool windowsOntoDrawer = true;

    void FinishWindowPaint(GuiControl*) override {}
    void BeginWindowPaint(GuiControl* window) override;
    void EndWindowPaint(GuiControl* window) override;
    bool InvalidateRect(GuiControl* control, const YRect& rect) override;
    void PaintControl(GuiControl* control, const YRect& rect) override;
    YDrawer* CreateDrawer(GuiControl* control) override;
    void DropLayer(GuiControl* control) override;

private:
    // A rectangle of the window's drawer painted in this pass (window coordinates), by a control
    // or (control null) by the overlay, with the drawer's clip at the time.
    struct DrawerPaint {
        GuiControl* control;
        YRect rect;
        YRect clip;
    };

    YBitmap& PaintIntoLayer(GuiControl* control, const YRect& rect);
    bool PaintWindow(GuiControl* control, const YRect& rect, YDrawer* window);
    void RefreshLayer(GuiControl* control, const YRect& area);
    bool PaintStraightOntoWindow(GuiControl* control, const YRect& rect, YRect& windowRect, YDrawer& window);
    bool PaintOverAncestorLayer(GuiControl* control, const YRect& rect, YDrawer& window, YBitmap& windowBitmap,
                                const YBitmap& below, YPoint offset);
    static void PaintKeepingClip(GuiControl* control, YDrawer& drawer, YDrawer& window, const YRect& saved);
    bool AncestorPixelsOnDrawer(GuiControl* ancestor, const YRect& windowRect, YDrawer& window) const;
    void NoteDrawerPaint(GuiControl* control, const YRect& windowRect, YDrawer* window);
    // The cells a rectangle touches on the drawer; false when it lies off the drawer.
    bool CellsOf(const YRect& windowRect, YRect& cellRange) const;
    bool IsPassWindow(GuiControl* window) const;
    DrawerStyleContext ContextOf(GuiControl* control) const;

    std::vector<DrawerPaint> drawerPaints;  // in painting order
    // For each square cell of the drawer, the paints that touched it, oldest first.
    std::vector<std::vector<uint32_t>> cellPaints;
    YPoint drawerSize{0, 0};
    int32_t cellColumns = 0;
    YDrawer* passDrawer = nullptr;
    GuiControl* passWindow = nullptr;
    DrawerStyle* passStyle = nullptr;  // the pass window's, at its display scale
    int32_t passDepth = 0;
};

// The style context of the drawers the painters give a control: the control, its draw state and
// its window's style at the window's display scale.
DrawerStyleContext StyleContextOf(GuiControl* control);

// How the painters paint a control on its drawer: its background, then, when the background
// leaves it to the control and the control is not collapsed, the control's own paint.
void PaintWithBackground(GuiControl* control, YDrawer& drawer);

// The control's layer bitmap, made (opaque black) or re-sized to the control's size for painting.
YBitmap& EnsureLayerBitmap(GuiControl* control);

// The OpenGL painter: every control straight through the window's OpenGL drawer, shifted to the
// control's place; dirty rectangles also collected in the window's own (its first option).
class YOpenGLWindowPainter : public YWindowPainter {
public:
    YOpenGLWindowPainter();

    void FinishWindowPaint(GuiControl* window) override;
    bool InvalidateRect(GuiControl* control, const YRect& rect) override;
    void PaintControl(GuiControl* control, const YRect& rect) override;
    YDrawer* CreateDrawer(GuiControl* control) override;
    void DropLayer(GuiControl*) override {}
};
