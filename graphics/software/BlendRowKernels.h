#pragma once
// Row kernels of the blend rules: whole rows painted with the bytes of the scalar rules
// (BlendRules.h), in a baseline and an AVX2 form reached through a kernel cell.

#include "dsp/KernelSelect.h"

#include <cstdint>

// "AlphaBlend" of count source pixels over count target pixels with the global alpha (0 .. 255):
// BlendSourcePixel<1> on each pixel.
DSP_KERNEL(BlendRowAlphaBlend, Avx2AboveLevel8, void, uint32_t* target, const uint32_t* source, int32_t count,
           uint32_t globalAlpha);
