#pragma once
// AnalysisBuffer: turns a stream of samples into overlapping Hann-windowed blocks of N and their
// spectra. For every full block it calls OnBlock (the raw block), OnWindowed and, after the
// forward FFT, OnSpectrum (the packed spectrum), then keeps the last `keep` samples for the next
// block. Samples may be fed in pieces of any size. A derived class sets `size` and calls
// SetSize; Process on an unprepared buffer (size below 1) does nothing.
//
// SmoothingFilter: a normalised Gaussian kernel of 2c + 1 taps (c = ceil(width)) with the FFT of
// the zero-padded taps, prepared once per transform length.

#include <cstdint>

#include "audio/SignalWindow.h"
#include "audio/YAlignedArray.h"
#include "audio/YFFT.h"

class AnalysisBuffer {
public:
    AnalysisBuffer() = default;
    virtual ~AnalysisBuffer() = default;
    AnalysisBuffer(const AnalysisBuffer&) = delete;
    AnalysisBuffer& operator=(const AnalysisBuffer&) = delete;

    // Prepares for the N stored in size (fill trimmed to N, window, keep, arrays grown).
    virtual void SetSize();
    // Clears the fill and both arrays.
    virtual void Reset();
    virtual void OnBlock(int32_t /*n*/, float* /*block*/) {}
    virtual void OnWindowed(int32_t /*n*/, float* /*windowed*/) {}
    virtual void OnSpectrum(int32_t /*n*/, float* /*spectrum*/) {}

    // Sets the overlap (by 1e-10 or more) and re-applies SetSize when prepared.
    void SetOverlap(double value);
    void Process(const float* samples, int32_t n);

    int32_t size = 0;
    double overlap = 0.875;
    double keepRatio = 0;
    double hopRatio = 0;
    int32_t keep = 0;
    YAlignedArray<float> input;
    YAlignedArray<float> output;
    int32_t fill = 0;
    SignalWindow window;
    YFFT fft;
};

// keep = min(N − 1, trunc(overlap · N)), at least 0.
int32_t AnalysisKeep(double overlap, int32_t n);

class SmoothingFilter {
public:
    explicit SmoothingFilter(double width);
    SmoothingFilter(const SmoothingFilter&) = delete;
    SmoothingFilter& operator=(const SmoothingFilter&) = delete;

    void SetWidth(double newWidth, double newMix);
    // n = length + 2c (a power of two with fftMode); with fftMode the kernel spectrum of n
    // points is made when n changed. Returns n.
    int32_t Prepare(int32_t length, bool fftMode);
    // Filters length samples circularly: out[j] = the sum over k = -c..c of tap (c + k) times
    // in[(j + k) mod length]. out may be in. Half-lengths of 1 or less copy; from 31 on, with
    // allowFft, the convolution runs through the FFT of the next power of two. The caller
    // serialises users of one filter.
    void Apply(float* out, const float* in, int32_t length, bool allowFft);
    // Its steps: padded[k] = in[(k - c) mod length] for k < n; the direct sum; the FFT product.
    void PadCircular(const float* in, int32_t length, int32_t n);
    void ConvolveDirect(float* out, int32_t length);
    void ConvolveFFT(float* out, int32_t length, int32_t n);

    int32_t halfLength = 0;
    double width = 0;
    double mix = 0;
    YAlignedArray<float> taps;
    YAlignedArray<float> padded;
    int32_t preparedLength = 0;
    YFFT fft;
    YAlignedArray<float> kernelSpectrum;
    double total = 0;
};
