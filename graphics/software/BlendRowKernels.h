#pragma once
// Row kernels of the blend rules: whole rows painted with the bytes of the scalar rules
// (BlendRules.h), in a baseline (SSE2) and an AVX2 form reached through a kernel cell.

#include "dsp/KernelSelect.h"

#include <cstdint>

// "AlphaBlend" of count source pixels over count target pixels with the global alpha (0 .. 255):
// BlendSourcePixel<1> on each pixel. It also has an AVX-512 form, which takes the AVX2 form on a
// processor without AVX512BW.
void BlendRowAlphaBlendBaseline(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha);
void BlendRowAlphaBlendAvx2(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha);
void BlendRowAlphaBlendAvx512(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha);
using BlendRowAlphaBlendCell = KernelCell<void(uint32_t*, const uint32_t*, int32_t, uint32_t)>;
inline constexpr KernelRow BlendRowAlphaBlendRow = KernelRow::Standard;
inline constexpr BlendRowAlphaBlendCell::Forms BlendRowAlphaBlendForms{
    &BlendRowAlphaBlendBaseline, &BlendRowAlphaBlendAvx2, &BlendRowAlphaBlendAvx512};
extern BlendRowAlphaBlendCell BlendRowAlphaBlend;

// "AlphaBlend" of one colour at the effective alpha a (0 .. 255) over count target pixels:
// BlendPixel<1> (pixel, color, a) on each.
DSP_KERNEL(FillRowAlphaBlend, Avx2AboveLevel8, void, uint32_t* target, int32_t count, uint32_t color, uint32_t a);

// Stores the colour into count target pixels; also in an AVX-512 form (AVX512F).
void FillRowCopyBaseline(uint32_t* target, int32_t count, uint32_t color);
void FillRowCopyAvx2(uint32_t* target, int32_t count, uint32_t color);
void FillRowCopyAvx512(uint32_t* target, int32_t count, uint32_t color);
using FillRowCopyCell = KernelCell<void(uint32_t*, int32_t, uint32_t)>;
inline constexpr KernelRow FillRowCopyRow = KernelRow::Standard;
inline constexpr FillRowCopyCell::Forms FillRowCopyForms{&FillRowCopyBaseline, &FillRowCopyAvx2, &FillRowCopyAvx512};
extern FillRowCopyCell FillRowCopy;
