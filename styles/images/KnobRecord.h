#pragma once
// The knob record of circular value controls (knobs and rotators, and the six variants of them
// that a style may give for knobs in control panels, displays and editors): the face, an
// optional face for a default value at the middle, the pointer mark, the value arc, the
// background, the value button, and the numbers and text settings of the label and value texts.
//
// The face, centre face and arc records are bound to the record's value and default positions
// when read (a face shows the frame or the turn of the value, an arc runs from the default to
// the value), so a KnobRecord stays where it was made: it is neither copied nor moved.
//
// Reading throws what the state image reader throws (a layer without "id", a missing alpha
// resource of a compressed strip). An "Oversampling" below 1 reads as 1 (ImageLayout), so no
// size is ever divided by 0 or less; "baseangle" and "selectorratio" are kept as read and go
// through the checked conversion where they become pixels.

#include "graphics/drawing/StyleVocabulary.h"
#include "styles/images/Colorization.h"
#include "styles/images/StateImages.h"

#include <cstdint>
#include <numbers>

class ImageStyleContext;
class YElement;

struct KnobRecord {
    KnobRecord() = default;
    KnobRecord(const KnobRecord&) = delete;
    KnobRecord& operator=(const KnobRecord&) = delete;

    uint8_t enabled = 0;                      // a variant element is used
    StateImageSet image;                      // the face
    StateImageSet centerImage;                // the face while the default value is at the middle
    StateImageSet pointer;                    // the mark that travels around the face
    StateImageSet arc;                        // the value arc
    StateImageSet background;                 // under the face
    StateImageSet valueButton;                // the box beside the knob
    double baseAngle = std::numbers::pi / 4;  // radians left out at each end of the value range
    double pointerRatio = 0.5;                // the pointer's distance from the centre, of half the face
    int32_t valueButtonOffsetX = 0;
    int32_t valueButtonOffsetY = 0;
    uint8_t hasCenterImage = 0;
    uint8_t hasArc = 0;
    uint8_t hasBackground = 0;
    uint8_t valueButtonOn = 0;
    uint8_t pointerOn = 0;
    uint8_t multiImage = 0;      // the face is a strip of frames (decides its resampling)
    uint8_t centerTexts = 1;     // label and value centred, else left-aligned
    uint8_t upperCaseLabel = 1;  // the label may be shown in upper case
    double valuePosition = 0;    // the control's value 0..1, stored by the painter
    double defaultPosition = 0;  // its default value 0..1
    StyleFont labelFont = StyleFont::Bold;
    StyleFont valueFont = StyleFont::Normal;
    ColorizationSettings labelColorization;
    ColorizationSettings valueColorization;
    uint8_t valueAlpha = 255;    // of the value text, relative to the label
    int32_t valueLightness = 0;  // added to the value text colour's brightness
};

enum class KnobKind { Knob = 0, Rotator = 1 };

// Clears the face, centre face, pointer and value button sets (the state alphas stay); the arc
// and background sets are left as they are.
void ResetKnobRecord(KnobRecord& record);

// Reads the record from a "knob" or "rotator" element (or one of their variants). The face and
// pointer are read unresampled and then fitted to the style scale here: a multi-image face is
// brought to its oversampling 1 when the style does not enlarge, any other face is resized to
// the display size; the arc and background are resampled by the set reader, the value button
// only where oversampled. The label font defaults to "bold" for knobs, "large1" for rotators.
void ReadKnobRecord(KnobRecord& record, YElement& element, ImageStyleContext& style, KnobKind kind);

// Brings every oversampled layer of the record to its display size: the bitmap resized to its
// size over the oversampling, corners and minimum sizes divided by it, the oversampling 1; the
// record's natural size shrinks with its first layer. Divisions truncate toward zero.
void DownsampleLayers(ImageRecord& record);
