#pragma once
// YTexturedStyles: the style defined by the XML definition of a style package, the one style
// kind the program instantiates. Above its base (resources, settings, per-type tables) it holds
// the element records read from the definition, the name of the loaded style, the display
// scale its definition was read for, a copy of the settings of the last Load, and the derived
// styles that serve windows on displays of other scales.
//
//     auto style = std::make_unique<YTexturedStyles>();
//     style->ownerModule = &module;
//     style->Load(settings);             // chooses and loads the package ("Zazi" fallbacks)
//     style->ReadDefinition(&module);    // resources, records, tables
//
// A style owns its package unless the package is another style's fixed one (derived styles of
// a style whose package was handed in share it), and owns its derived styles. Reading throws
// the readers' errors ("Could not find required attribute (iconon)." for a definition without
// "controlcheckbox"); the style is then unusable and its creator releases it.
//
// Threads: the GUI thread only.

#include "core/YArray.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "styles/YTexturedStylesBase.h"
#include "styles/captions/CaptionFrame.h"
#include "styles/images/KnobRecord.h"
#include "styles/images/SelectorRecord.h"
#include "styles/images/StateImages.h"
#include "styles/images/StyleRecords.h"
#include "text/YElement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class YTexturedStyles : public YTexturedStylesBase {
public:
    YTexturedStyles();
    // Derived styles first (a shared package left to its owner), then the records, then the
    // base's package and resources.
    ~YTexturedStyles() override;

    // ----- loading and settings ----------------------------------------------------------
    // The base's, after the derived styles went: those of a fixed package share it.
    void LoadPackage(YStream& stream) override;
    void SetPackage(std::unique_ptr<YMemoryResourceLibrary> library) override;
    // The style for the window's display scale: this one at its own scale, else the derived
    // style of that scale, made on first use (on failure this one).
    YStyles* GetScaledStyle(YControl* window) override;
    // Chooses and loads the package for the settings and applies them; nothing when the package
    // is fixed. "No styles are available. Please reinstall the software." when the folder has
    // none to fall back to.
    void Load(YElement& settings) override;
    // The base's settings and "Style" (the loaded style's name).
    void StoreSettings(YElement& settings) override;
    // "Style" equal to the loaded style's name without case, then the base's comparison.
    bool MatchesSettings(YElement& settings) override;
    // A new, empty style of this kind (no package, no settings).
    GuiStyle* Clone() override;
    // The bound configuration window for the opener and this style (StyleConfigurationFactory.h),
    // which stays open when another window is activated; null while no factory is bound.
    YControl* CreateConfigurationWindow(YControl* opener) override;
    // Settles the scale (the derived styles go unless an explicit scale is set), reads the
    // resources (base), then every element record and the control type style table. The knob
    // strips that layers name inflate on worker threads meanwhile (ResourcePrefetch); the layers
    // take them, and a strip that fails there is read again by its layer, which meets the error.
    void ReadDefinition(YWindowsModule* module) override;
    // The base's answer, exclusive-or the type's "invertclicked" while pressed.
    bool IsInvertedWith(YControl& control, uint8_t state, bool contentInverted) override;
    // The artwork decoded by the reading of the element records in progress (null outside it).
    LayerArtCache* GetLayerArtCache() noexcept override { return readingArt; }

    // ----- geometry and shared painting services -----------------------------------------
    // (YTexturedStylesGeometry.cpp)
    // The caption variant of the type's caption frame (window, panel, control, display, editor,
    // edit, menu) for a small, normal or large caption; null for every other type or kind.
    const CaptionVariant* GetCaptionVariant(ControlKind kind, CaptionKind caption) const noexcept;
    int32_t GetCaptionHeight(ControlKind kind, CaptionKind caption, bool plain) override;
    void GetContentRects(YControl* control, YRect& frame, YRect& content) override;
    // With caption controls, the caption panel's minimal width (laid out first) is the width.
    YPoint GetCaptionSize(YControl* control) override;
    YPoint GetOuterSize(YControl* control, const YPoint& contentSize, bool borderVariant) override;
    void PaintCheckIcon(YControl* control, YDrawer& drawer, int32_t checkState, const YRect& rect) override;
    ItemPaint PaintListItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state) override;
    void PaintTreeExpander(YControl* control, YDrawer& drawer, const YRect& rect, int32_t crossX, int32_t crossY,
                           ElementState state) override;
    void PaintTreeLine(YControl* control, YDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    ItemPaint PaintTabItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state) override;
    ItemPaint PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect, ElementState state) override;
    void PaintSplitter(YControl* control, YDrawer& drawer, const YRect& rect, int32_t orientation,
                       ElementState state) override;

    // ----- caption controls (styles/captions/CaptionControls.cpp) -------------------------
    YControl* GetCaptionItemButton(YControlAttachment* item) override;
    bool CreateCaptionControls(YControl* control) override;
    void RemoveCaptionControls(YControl* control) override;

    // ----- painting by control type ------------------------------------------------------
    // (YTexturedStylesPainting.cpp)
    // The inversion the state image that paints the control's background gives its content (a
    // knob's value button by the panel it sits in); as the parent's without such an image.
    std::optional<bool> GetContentInversion(const ControlElement& element) override;
    // Paints the control's background or frame by its kind: a framed kind's caption by the
    // element's caption kind, a knob from the record its panel's kind chooses, a scroll bar's
    // thumb answered.
    ControlPaint PaintControl(YControl* control, const ControlElement& element, YDrawer& drawer) override;
    // Where the style paints the mark of a check box or radio button in its state 0..2, in the
    // control's coordinates: the record's mark centred in the mark's column and vertically.
    YRect GetCheckBoxMarkRect(const ControlElement& box, const YRect& rect);

    // ----- the horizontal tracker (YTexturedStylesTracker.cpp) ---------------------------
    // The tracker record's track over the control's extent: where a pointer means the track's
    // lowest and highest position.
    TrackSpan GetTrackerSpan(YControl* control) override;
    // The value box over the control's extent: empty unless the record enables one, the control
    // shows one (a value control's ShowsValueBox, or an interval's box) and the control is 1.3
    // times as wide as it.
    YRect GetTrackerRect(YControl* control) override;
    // Both rectangles are the value box when the tracker shows one; false otherwise.
    bool TrackerContentRects(YControl& control, YRect& frame, YRect& content);
    // The track, the fill up to the value (between the two values of a range), the value box,
    // the control's own painting (its value text), then the pointer of each value; true when
    // the control's painting still has to follow (no pointer painted).
    bool PaintTracker(YControl& control, const ControlElement& element, YDrawer& drawer, const YRect& rect);
    SelectorGeometryResult TrackerGeometry(YControl& control);
    // An interval's text ("a .. b") seldom fits between its handles, and over them it would hide
    // the handles and the range's bar: an interval tracker shows its text in the value box at the
    // right end, beside the track, as wide as the text (at least the record's box), when the
    // control is 1.3 times as wide as the box. The box's width, 0 for the record's own.
    int32_t TrackerBoxWidth(YControl& control);
    // ----- knobs, rotators and the vertical slider's value box ----------------------------
    // (YTexturedStylesKnobs.cpp)
    // Face, arc, pointer, value button, label and value text from the control's value.
    void PaintKnob(KnobRecord& record, YDrawer& drawer, YControl& control, const ControlElement& element);
    // Raises width and height to the label's size and, for a knob showing its value, the value
    // text's, each in the record's font.
    void MeasureKnobText(KnobRecord& record, YControl& control, int32_t& width, int32_t& height);
    // MeasureKnobText of the rotator record for rotators, else of the knob record.
    void GetKnobTextSize(YControl* control, int32_t& width, int32_t& height) override;
    // The value box of the vertical tracker record while the control shows it (its value-box
    // flag), else the empty rectangle.
    YRect GetVTrackerRect(YControl* control) override;
    // The track bottom (minimum) to top, the value box and the pointer, with the control's own
    // paint (its value text) before the pointer; false: the paint dispatch paints no more.
    bool PaintVTracker(YControl& control, const ControlElement& element, YDrawer& drawer);

    // ----- scroll bars -------------------------------------------------------------------
    // (YTexturedStylesScrollBars.cpp)
    // The part at the offset with the arrow length of the bar's orientation.
    ScrollBarHit HitTestScrollBar(const ScrollBarElement& bar, int64_t along) override;
    // The bar's track over the rectangle and its thumb, from the dark images over a dark parent;
    // the thumb's place (none for a control of the kind that is no scroll bar), which the bar
    // keeps for its hit tests.
    std::optional<ThumbSpan> PaintScrollBar(YControl& control, const ControlElement& element, YDrawer& drawer,
                                            const YRect& rect);

    // ----- the element records, in the definition's order --------------------------------
    CaptionFrame windowFrame;
    CaptionFrame panelFrame;
    CaptionFrame controlFrame;
    CaptionFrame menuFrame;
    CaptionFrame editFrame;
    CaptionFrame displayFrame;
    CaptionFrame editorFrame;
    StateImageSet valueImages;
    StateImageSet selectorImages;
    CaptionFrame* displayChoice = &controlFrame;        // "display", else the control frame
    CaptionFrame* editorChoice = &controlFrame;         // "editor", else the control frame
    StateImageSet* valueChoice = &editFrame.images;     // "value", else the edit frame's set
    StateImageSet* selectorChoice = &editFrame.images;  // "selector", else the edit frame's set
    ButtonRecord button;
    ButtonRecord captionButton;
    CheckBoxRecord checkBox;
    CheckBoxRecord radioButton;
    SelectorRecord tracker;
    SelectorRecord vTracker;  // its vertical flag set
    SelectorRecord progressBar;
    KnobRecord rotator;
    KnobRecord knob;
    // The records for rotators and knobs in control panels, displays and editors: a variant
    // whose element is enabled, else the plain rotator or knob.
    KnobRecord* rotatorInControlChoice = &rotator;
    KnobRecord* rotatorInDisplayChoice = &rotator;
    KnobRecord* rotatorInEditorChoice = &rotator;
    KnobRecord* knobInControlChoice = &knob;
    KnobRecord* knobInDisplayChoice = &knob;
    KnobRecord* knobInEditorChoice = &knob;
    KnobRecord rotatorInControl;
    KnobRecord rotatorInDisplay;
    KnobRecord rotatorInEditor;
    KnobRecord knobInControl;
    KnobRecord knobInDisplay;
    KnobRecord knobInEditor;
    ScrollBarRecord hScrollBar;
    ScrollBarRecord vScrollBar;
    ItemBarRecord tabSet;
    ItemBarRecord menuBar;
    // The window's "sizegrip" mask, scaled; empty when the definition names none.
    YAlphaMask sizeGrip;
    // "controlcheckbox": the list controls' check marks, scaled, and their alpha.
    YAlphaMask checkIconOn;
    YAlphaMask checkIconOff;
    YAlphaMask checkIconGrayed;
    uint8_t checkIconAlpha = 255;
    StateImageSet listSelector;
    StateImageSet listSelectedItem;
    StateImageSet menuSelector;
    StateImageSet menuSelectedItem;
    int32_t treeParentCrossOffset = 3;
    uint8_t treeInvertLineColor = 0;
    StateImageSet splitterVertical;    // "vimage"
    StateImageSet splitterHorizontal;  // "himage"

    // ----- loading state -----------------------------------------------------------------
    YString styleName;        // the style actually loaded
    double scale = 1.0;       // the display scale the definition was read for
    YElement storedSettings;  // a copy of the settings of the last Load
    std::vector<std::unique_ptr<YTexturedStyles>> derivedStyles;

private:
    LayerArtCache* readingArt = nullptr;

    void ReadRecords(YElement& root);
    void ReadFrameRecords(YElement& root);
    void ReadButtonRecords(YElement& root);
    void ReadTrackerRecords(YElement& root);
    void ReadKnobRecords(YElement& root);
    void ReadBarRecords(YElement& root);
    void ReadIconAndItemRecords(YElement& root);
    void ReadRecordsSharingArt(YElement& root);
    void FillControlTypeStyles();
    void AdjustFrameBordersForScale(ControlTypeStyle& entry, const StateImageSet& set);
    void DeleteDerivedStyles() noexcept;
};
