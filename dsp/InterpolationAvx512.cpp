// The AVX-512 form of CubicInterpolateBuffer. It keeps the AVX2 form's schedule and arithmetic
// (groups of 8 positions in 256-bit registers, one group of 4, then single positions with the
// fused element path): the work is bound by the gathers and the position list, which 16 lanes do
// not speed up, and its outputs are the AVX2 form's bit for bit. So its per-position routine is
// the AVX2 one, and it shares the driver of every form (chunks of 1024 positions on the stack,
// FillPositionList through its cell, zeros beyond the source).

#include "dsp/Interpolation.h"
#include "dsp/InterpolationForms.h"

void CubicInterpolateBufferAvx512(float* out, int outCount, const float* src, int srcCount, double start, double step)
{
    InterpolateInChunks(out, outCount, src, srcCount, start, step, &InterpolateAtPositionsAvx2);
}
