#pragma once
// PitchDetector: tracks the fundamental frequency of a signal from its overlapping spectra. Per
// block: an estimate of the fundamental's bin from the block's autocorrelation, the true
// frequency of every searched bin from its phase advance since the previous block, a bin picked
// by one of three searches (0 automatic, 1 harmonic search, 2 strongest bin), the frequency
// range and an optional hold, then the commit, optionally refined by the median of its
// harmonics and rate-limited in the log domain. The result is detectedFrequency (−1 until a
// commit). PitchAnalysisBuffer is the analysis buffer that drives it.

#include <cstdint>

#include "audio/AnalysisBuffer.h"
#include "audio/YAlignedArray.h"
#include "audio/YFFT.h"

class PitchDetector {
public:
    PitchDetector() = default;
    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    void Configure(double newOverlap, double rate, int32_t n);
    void AnalyzeSpectrum(const float* spectrum, int32_t firstBin, int32_t endBin);
    void Detect();
    int32_t FindPeakNear(int32_t lo, int32_t hi);
    int32_t HarmonicSearch();
    void Commit(int32_t bin);
    void Release();

    int32_t size = 0;
    double overlap = 0.875;
    double keepRatio = 0;
    double hopRatio = 0;
    int32_t keep = 0;
    double sampleRate = 0;
    int32_t minBin = 0, maxBin = 0;
    double phaseAdvance = 0;
    double binWidth = 0;
    double binsPerHz = 0;
    int32_t estimate = 0;
    YFFT fft;
    bool estimateValid = false;
    YAlignedArray<float> magnitudes;
    YAlignedArray<float> phases;
    YAlignedArray<float> product;
    YAlignedArray<double> frequencies;
    YAlignedArray<double> previousPhases;
    float maxMagnitude = 0;
    double candidate = 0;
    double holdTime = 0;
    int32_t holdCount = 0;
    int32_t holdCountdown = 0;
    double smoothing = 1.0;
    double maxLogStep = 0;
    bool smoothingEnabled = false;
    int32_t mode = 0;
    double levelThreshold = -1.0;
    double minFrequency = 20.0;
    double maxFrequency = 1000.0;
    int32_t detectedBin = -1;
    double detectedFrequency = -1.0;
    int32_t harmonicCount = 0;
    int32_t productPasses = 0;

private:
    int32_t Climb(int32_t k, int32_t lo, int32_t hi) const;
};

// The lag of the strongest autocorrelation peak after the first zero crossings of n samples
// (−1 for a silent block); binOut receives n / lag, or −1.
int32_t AutocorrelationPeriod(int32_t n, const float* samples, int32_t& binOut, YFFT& fft);

class PitchAnalysisBuffer : public AnalysisBuffer {
public:
    PitchAnalysisBuffer();
    ~PitchAnalysisBuffer() override { detector.Release(); }

    void SetSize() override;
    void OnBlock(int32_t n, float* block) override;
    void OnSpectrum(int32_t n, float* spectrum) override;

    PitchDetector detector;
};
