#pragma once
// The attributes that say how a style image is fitted into a target rectangle (ImageLayout, at
// the head of every image record and layer record) and the vector shape an image record paints
// over its layers (ShapeSettings). Each level of a state image set is read with the level above
// as its defaults: an absent attribute inherits, except "Oversampling", which is 1 unless given.
//
// Values that a style file may give out of range are mended when read: an "Oversampling" below 1
// (it divides sizes) reads as 1, a negative "hcorner", "vcorner", "cornersize" or "linewidth"
// as 0.

#include "styles/images/Colorization.h"

#include <cstdint>

class ImageStyleContext;
class YElement;

// How an edge strip or the centre of a nine-slice image reaches the target size.
enum FillMode : uint8_t {
    FillStretch = 0,
    FillHPattern = 1,
    FillVPattern = 2,
    FillPattern = 3,
    FillDisabled = 4,
};

struct ImageLayout {
    ColorizationSettings colorization;
    int32_t minWidth = 0;   // "minw": the smallest target width this layer serves
    int32_t minHeight = 0;  // "minh"
    int32_t hCorner = 0;    // "hcorner": the unstretched left and right strips
    int32_t vCorner = 0;    // "vcorner": the unstretched top and bottom strips
    int32_t oversampling = 1;
    uint8_t hFill = FillStretch;  // the top and bottom strips
    uint8_t vFill = FillStretch;  // the left and right strips
    uint8_t fill = FillStretch;   // the centre
};

// Directions of the shape's gradient (GradientDirectionNames).
enum GradientType : int32_t { GradientVerticalDouble = 2 };
// Corner shapes (CornerTypeNames).
enum CornerType : int32_t { CornerNormal = 0, CornerRound = 1 };
// Whether a control's texts are drawn inverted over the image (InversionNames).
enum InversionMode : int32_t {
    NotInverted = 0,
    Inverted = 1,
    InvertedByParent = 2,
    InvertedAutomatic = 3,
};

struct ShapeSettings {
    int32_t width = 0;  // the smallest size of the image record
    int32_t height = 0;
    uint8_t minimalSizeByCorners = 0;  // the size comes from the layers' "minw" / "minh"
    int32_t cornerSize = 0;
    int32_t lineWidth = 1;
    BlendMode blendMode = BlendMode::AlphaBlend;  // "op"
    uint8_t alpha = 255;                          // the layers' opacity
    YColor color = 0;                             // fill
    YColor rectangleColor = 0;                    // outline
    int32_t borderX = 0;                          // the shape is inset by these on each side
    int32_t borderY = 0;
    int32_t offsetX = 0;  // and then moved by these
    int32_t offsetY = 0;
    int32_t gradient = 16;  // above 0: the fill runs to a colour whose value differs by this much
    int32_t gradientType = GradientVerticalDouble;
    int32_t cornerType = CornerRound;
    int32_t inversion = InvertedAutomatic;
};

// The layout attributes and the colorization settings (empty prefix) of one element.
ImageLayout ReadImageLayout(const YElement& element, const ImageLayout& defaults);

// The shape attributes of one element. With the style's InvertColors on, a colour given by the
// element itself is value-inverted; an inherited colour was inverted when its element was read.
ShapeSettings ReadShapeSettings(const YElement& element, const ImageStyleContext& style, const ShapeSettings& defaults);
