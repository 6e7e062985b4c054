#pragma once
// The process-wide library of the signal generator: 16 basic one-cycle shapes of 8192 samples
// (values -1..1) that the "value" setting blends, the plain rectangle they are made from, 37 step
// shapes of 1024 samples (values 0..1) from which the steps of a step sequence take their form,
// and the one 8192-point real FFT that every generator shares.
//
// BuildShapeTables fills everything once (std::call_once: any number of threads may call it);
// afterwards the tables are read-only and readable from any thread. Every value is its formula
// computed in double through the C run-time and stored as float. The four named shape numbers
// hold -1 until the build.
//
// GeneratorFFT's set-up is shared; its transforms run with a work buffer from
// FFTWorkBufferPool, one per concurrent user (GeneratorForward and GeneratorInverse do that).

#include <atomic>
#include <cstdint>

#include "audio/YFFT.h"
#include "dsp/ShapeNames.h"

constexpr int32_t ShapeLength = 8192;
constexpr int32_t StepShapeLength = 1024;

alignas(32) extern float ShapeTables[BasicShapeCount][ShapeLength];
alignas(32) extern float PlainRectangleTable[ShapeLength];
alignas(32) extern float StepShapeTables[StepShapeCount][StepShapeLength];
extern std::atomic<bool> ShapeTablesBuilt;
extern double ShapeTriangle, ShapeSine, ShapeRectangle, ShapeSaw;

// 8192 points, divideInverse set, scale 1: forward unscaled into the packed spectrum, inverse
// divided by 8192.
extern YFFT GeneratorFFT;

void BuildShapeTables();

// A holder of one work buffer of GeneratorFFT's work size, allocated at its first use. Holders
// and their buffers live until the process ends.
struct FFTWorkBuffer {
    void* buffer = nullptr;
};

class FFTWorkBufferPool {
public:
    // A free holder, or a new one when none is free (under the pool's lock).
    static FFTWorkBuffer* Take();
    // Gives the holder back and clears the caller's pointer; nothing for null.
    static void Return(FFTWorkBuffer*& holder);
};

// GeneratorFFT's transforms in place, each with a pooled work buffer. BuildShapeTables must have
// run.
void GeneratorForward(float* data);
void GeneratorInverse(float* data);
// The inverse without the division by 8192.
void GeneratorInverseUndivided(float* data);
// The same for a spectrum of bins 1 ... count only (re/im pairs) into out, 8192 samples.
void GeneratorInverseBinsUndivided(const float* bins, int32_t count, float* out);
