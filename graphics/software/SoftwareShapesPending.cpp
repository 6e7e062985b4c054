// Temporary: the shape operations draw nothing until SoftwareShapes.cpp and SoftwareRounded.cpp
// define them; each definition leaves this file as its real one lands.
#include "graphics/software/YDrawerToYBitmap.h"

void YDrawerToYBitmap::Rectangle(YRect&, YColor, int32_t) {}
void YDrawerToYBitmap::FillRectangle(YRect&, YColor, int32_t) {}
void YDrawerToYBitmap::FillRectangleGradient(const YRect&, YColor, YColor, int32_t, int32_t) {}
void YDrawerToYBitmap::RoundRectangle(const YRect&, int32_t, YColor, int32_t) {}
void YDrawerToYBitmap::FillRoundRectangle(YRect&, int32_t, YColor, int32_t) {}
void YDrawerToYBitmap::Circle(const YPoint&, int32_t, YColor, int32_t) {}
void YDrawerToYBitmap::FillCircle(const YPoint&, int32_t, YColor, int32_t) {}
void YDrawerToYBitmap::PaintHorizontalGraph(YPointDArray&, int32_t, const GraphColorSource&, int32_t, const YPoint&) {}
void YDrawerToYBitmap::PaintHorizontalIntervalGraph(YPointDArray&, YPointDArray&, YColor, int32_t, const YPoint&) {}
void YDrawerToYBitmap::SetPixel(const YPoint&, YColor) {}
