// Temporary: the blits draw nothing until SoftwareBlits.cpp and SoftwareStretch.cpp define them.
#include "graphics/software/YDrawerToYBitmap.h"

void YDrawerToYBitmap::PatBlt(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::BitBlt(YRect&, YBitmap&, const YPoint&, uint8_t, int32_t) {}
void YDrawerToYBitmap::AlphaMask(YRect&, YAlphaMask&, const YPoint&, YColor, int32_t) {}
void YDrawerToYBitmap::StretchBlt(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::StretchBltH(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::StretchBltV(const YRect&, YBitmap&, const YRect&, uint8_t, int32_t) {}
void YDrawerToYBitmap::RotatedBlt(const YRect&, YBitmap&, const YRect&, float, uint8_t, int32_t) {}
void YDrawerToYBitmap::StretchBltArc(const YRect&, YBitmap&, const YRect&, double, double, uint8_t, int32_t) {}
int32_t YDrawerToYBitmap::AlignedTextOutDirect(YFont&, const YRect&, const YString&, uint8_t, YColor, int32_t)
{
    return 0;
}
