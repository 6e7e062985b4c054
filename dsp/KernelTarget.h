#pragma once
// The instruction sets of the kernel forms above the baseline. No dsp file is compiled with
// -mavx2 or -march: every AVX2 function, and every helper it calls with vector types, carries
// DSP_AVX2 (every AVX-512 function DSP_AVX512), so the rest of the library stays SSE2 and a
// shared inline function can never reach a baseline caller in a wider-compiled copy.

#define DSP_AVX2 __attribute__((target("avx2,fma,bmi,bmi2")))
#define DSP_AVX512 __attribute__((target("avx512f,avx512bw,avx2,fma,bmi,bmi2")))
