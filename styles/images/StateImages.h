#pragma once
// State images: how a style paints one stylable area of a control (a frame, a button face, a
// check mark, a groove) in each of its seven visual states.
//
// A StateImageSet holds seven ImageRecords (normal, focused, highlighted, focused and
// highlighted, pressed, pressed and highlighted, disabled), the state alphas and a few borders
// that the controls use around their content. An ImageRecord paints its layers (bitmaps of the
// style package, filtered once when read) and then an optional vector shape over them. Sets own
// their records, records own their layers, layers own their bitmap and their cache of colorized
// copies; copies are deep.
//
// Reading throws what the definition's errors throw (a layer without "id", a missing alpha
// resource); painting never throws, and a record whose numbers are out of range (a zero-wide
// frame strip, corners larger than the bitmap, an inside-out shape, a NaN value) draws what is
// sound of it and nothing outside its rectangle.

#include "styles/images/ImageLayers.h"
#include "styles/images/ImageLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DrawerStyle;
class ImageStyleContext;
class YControl;
class YDrawer;
class YElement;

struct ImageRecord {
    ImageLayout layout;
    ShapeSettings shape;
    int32_t defined = 0;
    LayerArray layers;
    int32_t naturalWidth = 1;
    int32_t naturalHeight = 1;
    // Value-driven drawing (knobs): the value 0..1 chooses a frame, an angle or an arc end.
    const double* value = nullptr;
    const double* startValue = nullptr;
    uint8_t arc = 0;
    uint8_t rotate = 0;
    double angleMargin = 0;  // radians left out at each end of the value range
};

// How a layer's bitmap is placed by PaintImageRecord.
enum class LayerDrawing { Fitted = 0, Layout = 1 };

// Which layers ReadImageRecord resamples to display size.
enum ResampleForce : int32_t {
    ResampleNever = -1,       // sizes scaled, bitmaps kept
    ResampleOversampled = 0,  // only layers with an oversampling of 2 or more
    ResampleAlways = 1,
};

enum StateIndex : int32_t {
    StateNormal = 0,
    StateFocused = 1,
    StateHighlighted = 2,
    StateFocusedHighlighted = 3,
    StatePressed = 4,
    StatePressedHighlighted = 5,
    StateDisabled = 6,
    StateCount = 7,
};

class StateImageSet {
public:
    ImageRecord images[StateCount];
    uint8_t alphas[StateCount] = {255, 255, 255, 255, 255, 255, 255};
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t contentOffsetX = 0;
    int32_t contentOffsetY = 0;
    int32_t defLayoutBorderX = 0;
    int32_t defLayoutBorderY = 0;
    uint8_t invertClicked = 0;

    // Fills the set from a definition element: its own attributes are the defaults of every
    // state, the "normal" state is always read, absent states are cleared.
    void Read(YElement& element, ImageStyleContext& style, int32_t force);
    // Paints the record of the draw state (DrawState* bits) with that state's alpha.
    void Paint(YColor colorize, YDrawer& drawer, const YRect& rect, uint8_t drawState, LayerDrawing drawing);
    void Paint(YControl& control, YDrawer& drawer, const YRect& rect, uint8_t drawState, LayerDrawing drawing);
    // The record Paint uses for the draw state, and that state's alpha.
    ImageRecord& Choose(uint8_t drawState, uint8_t& alpha);
    // Turns every layer's bitmap by 90 degrees and swaps every horizontal value with its
    // vertical counterpart (a vertical control drawn from a horizontal definition).
    void Rotate90();
    // Clears the seven records and zeroes the borders, offsets and the invert flag.
    void Reset();
};

// Fills one state's record; answers the oversampling factor of the last resampled layer, 1 when
// none was resampled.
int32_t ReadImageRecord(ImageRecord& record, const YElement& element, ImageStyleContext& style,
                        const ImageRecord& defaults, int32_t force);

// Completes a record whose layers are read and scaled: natural and final size, the defined
// flag, the main-colour tints of its colours, the nearest-pixel mark.
void FinishImageRecord(ImageRecord& record, const ImageStyleContext& style);

// Releases the record's layers; defined becomes 0.
void ClearImageRecord(ImageRecord& record);

// Whether content over the record is drawn inverted, by the record's inversion mode: never,
// always, as its surroundings (`around`: the parent's inversion, for an item its control's own),
// or when the record's colour recoloured by `colorize` is at least as light as the style's
// "AutoColorInvertLimit" (lightness by "AutoColorInvertPhysical"); empty for a mode outside
// those four.
std::optional<bool> ContentInversion(const ImageRecord& record, YColor colorize, bool around, DrawerStyle& style);

// The record's two colours (fill, outline) recoloured by a control's colorize colour.
void ColorizeImageColors(const ImageRecord& record, YColor colorize, YColor& color, YColor& rectangleColor);

// Paints the record into rect (inclusive corners) at the alpha, clipped to rect.
void PaintImageRecord(ImageRecord& record, YColor colorize, YDrawer& drawer, const YRect& rect, uint8_t alpha,
                      LayerDrawing drawing);

// The second colour of a shape's gradient: the colour's value moved by gradient (down from 128
// up, else up), the channels scaled to it; alpha kept.
YColor GradientEndColor(YColor color, int32_t gradient) noexcept;
