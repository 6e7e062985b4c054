#pragma once
// YStyles: the style interface every control takes its look from. It continues the window
// system's GuiStyle (and through it the drawing part, DrawerStyle), so the operations those
// declare are the style's own and nothing forwards. The textured style of the styles layer is
// the one implementation; tests use the header-only TestStyle (controls/TestStyle.h).
//
// Pure operations have no answer here; every other one gives the base style's answer: nothing
// done, 0, false, the value or colour unchanged, a null object. Controls pass as YControl*,
// colours are 0xAARRGGBB with straight alpha, rectangles inclusive. Objects a style returns
// (icons, bitmaps, fonts, cursors, styles) stay owned by the style and are valid until its next
// ReadDefinition or its release.
//
// Threads: the GUI thread only; the use count (GuiStyle) changes atomically.

#include <cstdint>
#include <memory>
#include <optional>

#include "core/YArray.h"
#include "controls/StyleElements.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "gui/GuiStyle.h"

class YControl;
class YControlAttachment;
class YDrawer;
class YElement;
class YMemoryResourceLibrary;
class YStream;
struct ControlMessage;

// What GetDescription answers.
struct StyleDescription {
    int32_t kind = 0;
    bool available = false;
    YString name;
    YString description;
    YString author;
};

class YStyles : public GuiStyle {
public:
    ~YStyles() override = default;

    virtual StyleDescription GetDescription() = 0;
    virtual void LoadPackage(YStream& stream) = 0;
    // The style itself.
    YStyles* GetScaledStyle(YControl* window) override;
    // Takes the loaded library as the style's package (owned).
    virtual void SetPackage(std::unique_ptr<YMemoryResourceLibrary> library) = 0;
    virtual void SavePackage(YStream& stream) = 0;
    // The explicit styles folder when set, else "YTexturedStyles" in the machine-wide data
    // folder, then in the per-user one (the first that exists), else the program's folder.
    virtual YString GetStylesFolder();
    virtual void GetStyleNames(YStringArray& names);
    void Load(YElement& settings) override;
    void StoreSettings(YElement& settings) override;
    bool MatchesSettings(YElement& settings) override;
    // Throws 'Service "Clone style" is not implemented.' (code 1).
    GuiStyle* Clone() override;
    // Stores the owner module.
    void ReadDefinition(YWindowsModule* module) override;
    // The style's configuration window (owned by the caller), null when it has none.
    virtual YControl* CreateConfigurationWindow(YControl* opener);
    // GetStdIcon, GetStdBitmap, GetFont, GetCursor, GetColor: pure (DrawerStyle, GuiStyle).
    // GetInactiveOverlayColor answers 0, AdaptColor the colour, GetMetric is pure,
    // GetTextShadowAlpha answers 255 (DrawerStyle).

    // ----- control geometry --------------------------------------------------------------
    // Moves the rectangle's top below the control's caption.
    virtual void AdjustRectForCaption(YControl* control, YRect& rect) = 0;
    virtual int32_t AddBorders(YControl* control, bool vertical, int32_t length) = 0;
    virtual int32_t RemoveBorders(YControl* control, bool vertical, int32_t length) = 0;
    // The frame rectangle (where clicks count) and the content rectangle (where children go),
    // in the control's coordinates.
    virtual void GetContentRects(YControl* control, YRect& frame, YRect& content) = 0;
    virtual bool IsInCaption(YControl* control, const YPoint& point) = 0;
    virtual YPoint GetBorderOverhang(YControl* control) = 0;
    // (0, 0).
    virtual YPoint GetDefaultLayoutBorders(YControl* control);
    virtual YPoint GetCaptionSize(YControl* control) = 0;
    virtual void ResetWindowHeight(YControl* window) = 0;
    virtual YControl* GetCaptionItemButton(YControlAttachment* item) = 0;
    // ScaleX and ScaleY answer the length unchanged (DrawerStyle).
    // 1.0.
    virtual double GetScale();
    virtual YPoint GetOuterSize(YControl* control, const YPoint& contentSize, bool borderVariant) = 0;
    // Decorates the control for its caption kind; the answer is the caption buttons' update.
    virtual bool CreateCaptionControls(YControl* control) = 0;
    // A slot nothing calls; implementations answer 0.
    virtual int32_t ReservedQuery() = 0;
    // Whether the control's content is drawn inverted during its paint, from the fields of its
    // element that every control fills (YControl::DescribeCommon: the paint pass fills no
    // more); empty (the base's answer): as it is.
    virtual std::optional<bool> GetContentInversion(const ControlElement& element);
    // Paints the control's background or frame by the kind of its element (the control's
    // Described()); the answer says whether Paint follows and what the control keeps.
    virtual ControlPaint PaintControl(YControl* control, const ControlElement& element, YDrawer& drawer) = 0;
    virtual void RemoveCaptionControls(YControl* control) = 0;
    // A slot nothing calls; does nothing.
    virtual void ReservedNotify();

    // ----- value controls ----------------------------------------------------------------
    // Where the horizontal tracker's track runs along x; the tracker turns a pointer's x into
    // its value from it.
    virtual TrackSpan GetTrackerSpan(YControl* control) = 0;
    virtual YRect GetTrackerRect(YControl* control) = 0;
    virtual YRect GetVTrackerRect(YControl* control) = 0;
    // Both 0.
    virtual void GetKnobTextSize(YControl* control, int32_t& width, int32_t& height);
    // The three answer 0.
    virtual YColor GetValueControlColor(YControl* control);
    virtual YColor GetSelectorColor(YControl* control);
    virtual YColor GetBarMeterColor(YControl* control);
    // The part of the bar at the offset along its axis, as the style lays the bar out; the bar
    // decides what a pointer there does and which cursor it shows.
    virtual ScrollBarHit HitTestScrollBar(const ScrollBarElement& bar, int64_t along) = 0;

    // ----- shared painting services ------------------------------------------------------
    // The painters take the element's state (StyleElements.h) over the drawer's: a list row
    // Enabled, Selected and Current (the selector is painted behind the current row), a tree
    // node Open, a tab or menu bar item Selected (a menu bar item Enabled as well), a splitter
    // Pressed while it is dragged. A list row, tab or menu bar item answers the inversion of the
    // item's content, which the control takes for the item's text.
    virtual void PaintCheckIcon(YControl* control, YDrawer& drawer, int32_t checkState, const YRect& rect) = 0;
    virtual ItemPaint PaintListItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state) = 0;
    virtual void PaintTreeExpander(YControl* control, YDrawer& drawer, const YRect& rect, int32_t crossX,
                                   int32_t crossY, ElementState state) = 0;
    virtual void PaintTreeLine(YControl* control, YDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    virtual ItemPaint PaintTabItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state) = 0;
    virtual ItemPaint PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state) = 0;
    virtual void PaintSplitter(YControl* control, YDrawer& drawer, const YRect& rect, int32_t orientation,
                               ElementState state) = 0;

    // Empty unless set: GetStylesFolder answers it.
    YString stylesFolder;
};
