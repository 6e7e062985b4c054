// Temporary: the shape operations draw nothing until SoftwareShapes.cpp and SoftwareRounded.cpp
// define them; each definition leaves this file as its real one lands.
#include "graphics/software/YDrawerToYBitmap.h"

void YDrawerToYBitmap::RoundRectangle(const YRect&, int32_t, YColor, int32_t) {}
