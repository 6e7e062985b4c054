#pragma once
// Row kernels of the bilinear scaled copy (YBitmapStretch.cpp), in a baseline (SSE2) and an
// AVX2 form reached through kernel cells. Both give BitmapSamplers::Lerp's bytes: each channel
// (a * (255 - w) + b * w) >> 8, and w = 0 and w = 255 exactly a and b.

#include "dsp/KernelSelect.h"

#include <cstdint>

// One source row blended across at the columns' cells: out[i] = Lerp (row[index[i]],
// row[index[i] + 1], weight[i]); every index + 1 lies inside the row, every weight is 0 .. 255.
DSP_KERNEL(BlendBilinearColumns, Avx2AboveLevel8, void, const uint32_t* row, const int32_t* index,
           const uint32_t* weight, int32_t count, uint32_t* out);

// Two blended rows mixed down: out[i] = Lerp (top[i], bottom[i], w), w 0 .. 255.
DSP_KERNEL(BlendBilinearRows, Avx2AboveLevel8, void, const uint32_t* top, const uint32_t* bottom, uint32_t w,
           int32_t count, uint32_t* out);
