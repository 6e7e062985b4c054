// Temporary: the stretched, rotated and arc blits draw nothing until SoftwareStretch.cpp defines them.
#include "graphics/software/YDrawerToYBitmap.h"

void YDrawerToYBitmap::StretchBlt(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::StretchBltH(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::StretchBltV(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::RotatedBlt(const YRect&, YBitmap&, const YRect&, float, uint8_t, int32_t) {}
void YDrawerToYBitmap::StretchBltArc(const YRect&, YBitmap&, const YRect&, double, double, uint8_t, int32_t) {}
