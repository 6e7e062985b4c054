#pragma once
// The selector record of linear value controls (trackers, vertical trackers, progress bars):
// a track, the filled part between the track start and the value, an optional value button at
// the end and an optional pointer that travels along the track. SelectorGeometry maps values to
// positions along the track; PaintSelector paints a control from its values, which the caller
// passes (the record knows no control).
//
// Plain shapes (sets without bitmap layers) are read at the display scale; bitmap sets keep their
// pixel sizes unless they are oversampled.
//
// Sizes from the style file that would divide by zero or turn a rectangle inside out are
// mended: negative insets read as 0, a pointer of height (width) 0 is not resized in proportion,
// an empty interval paints nothing, values that are not numbers or out of range go through the
// checked conversion (a NaN value counts as 0), and nothing is painted outside the rectangle.

#include "graphics/drawing/YDrawer.h"
#include "styles/images/StateImages.h"

#include <cstdint>
#include <functional>

class ImageStyleContext;
class YElement;

// The value that stands for "no value" in PaintSelector.
inline constexpr double NoSelectorValue = 1.7e308;

struct SelectorRecord {
    uint8_t vertical = 0;  // the track runs bottom to top
    StateImageSet image;   // the track
    StateImageSet selector;
    StateImageSet valueButton;
    StateImageSet pointer;
    int32_t selectorOverlay = 0;  // the track is drawn whole and the selector over it
    int32_t borderSize = 0;       // track inset at both ends
    int32_t valueBorderSize = 0;  // value range inset at both ends
    int32_t resizePointerX = 1;
    int32_t resizePointerY = 1;
    uint8_t valueButtonOn = 0;
    uint8_t pointerOn = 0;
};

// Clears the record's four sets; the vertical flag and the numbers stay.
void ResetSelectorRecord(SelectorRecord& record);

void ReadSelectorRecord(SelectorRecord& record, YElement& element, ImageStyleContext& style);

// A value button (of a selector or a knob) is at least 60 wide before scaling: its normal
// record's width and its first layer's minimum width.
void WidenValueButton(StateImageSet& valueButton, const ImageStyleContext& style);

struct SelectorGeometryResult {
    YRect rect;  // the track after the value button and the borders
    int32_t pointerWidth = 0;
    int32_t pointerHeight = 0;
    YRect valueButton = NoRect;
    int32_t start = 0;  // where the value 0 lies along the axis
    int32_t end = 0;    // and 1
};

// minButtonHeight: the least height of a vertical value button (the window's style's ScaleY(16));
// buttonWidth: the width of a horizontal value button, 0 for the record's own.
SelectorGeometryResult SelectorGeometry(const SelectorRecord& record, const YRect& rect, bool valueButtonAllowed,
                                        int32_t minButtonHeight, int32_t buttonWidth = 0);

// Where the value t (0..1) lies along the track: the centre of its pointer.
int32_t SelectorPosition(const SelectorGeometryResult& g, double t) noexcept;

struct SelectorPaint {
    double first = NoSelectorValue;  // u1: the first position, or no value
    double second = 0;               // u2: the display position (of the second value)
    uint8_t drawState = DrawState(DrawStateFlag::Enabled);
    bool valueButtonAllowed = true;
    bool pointerAllowed = true;  // false for progress bars
    bool twoValues = false;      // a range control: a second pointer
    int32_t minButtonHeight = 16;
    int32_t valueButtonWidth = 0;  // of a horizontal value button; 0: the record's
    YColor colorize = 0;
    std::function<void()> beforePointer;  // the control's own painting, before the pointer
};

void PaintSelector(SelectorRecord& record, YDrawer& drawer, const YRect& rect, const SelectorPaint& paint);
