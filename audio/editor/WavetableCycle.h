#pragma once
// RenderWavetableCycle: samples of a one-period wavetable through the oscillator kernels, from a
// phase stepped by a fixed increment (both in periods). Shape type 0 runs the phase-accumulator
// oscillator straight into out; any other type ramps the phases first and hands them, with the
// warp amounts, to that shape's kernel (RenderShape of dsp/ShapeKernels.h; unknown types render
// nothing). Returns the phase that follows the last sample.
//
//     float cycle[300];
//     RenderWavetableCycle(&table, 0, cycle, 0.0, 1.0 / 300, 0, 0, 300, false);
//
// Amounts: with an amount increment below 1e-10 in size every sample takes the amount as it
// stands (one parameter for the block); otherwise sample i takes amount + i · increment, clamped
// to 0..1. The table needs its guards (dsp/Wavetable.h). Scratch blocks of up to 1024 floats stay
// on the stack, larger ones come from the block pool. Any thread; no state.

#include "dsp/Wavetable.h"

double RenderWavetableCycle(const Wavetable* table, int shapeType, float* out, double phase, double increment,
                            double amount, double amountIncrement, int count, bool cubic);
