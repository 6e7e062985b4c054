#pragma once
// YShape: the style's record of a frame or background, painted by YDrawer::PaintShape. A colour
// with alpha 0 means no border or no fill; a fill whose second colour differs from the first
// is a gradient of the gradient type (see YDrawer::FillGradientByType).
//
// Corner types: 0 plain, 1 rounded (radius = corner size), 2 round outer corners of the border
// width, 3 left border only, 4 right, 5 left and right, 6 top, 7 bottom, 8 top and bottom,
// 9 chamfered (by the corner size), 10 bevelled.

#include "graphics/base/DrawingTypes.h"

#include <cstdint>

struct YShape {
    YRect rect;
    BlendMode borderMode = BlendMode::None;
    BlendMode fillMode = BlendMode::None;
    int32_t borderWidth = 0;
    int32_t cornerSize = 0;
    YColor borderColor = 0;
    YColor fillColor = 0;
    YColor fillColor2 = 0;
    int32_t gradientType = 0;
    int32_t cornerType = 0;
};
