#pragma once
// The spectrogram of a sample: time along one axis, frequency on a log axis from 20 Hz to
// 20 kHz along the other, the level in dB as a five-colour gradient. The columns are split into
// ranges that run as tasks on the framework's general task queue (one task per worker, the
// calling thread helping and waiting). A target side of 0 or less throws "Bitmap is not
// initialized."; a sample without frames or channels, or with a rate below 1 Hz or not finite,
// gives an all-zero target.

#include <cstdint>

#include "audio/LogFrequencyMap.h"
#include "audio/SignalWindow.h"
#include "audio/YAlignedArray.h"
#include "audio/YFFT.h"
#include "core/YArray.h"
#include "core/YTaskQueue.h"

class YBitmap;
class YSampleBuffer;
class SpectrogramTask;

// Pixels in rows of 0xAARRGGBB (the bitmap layout), row 0 at the top.
struct SpectrogramTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The transform size for a sample rate: about 4096 per 48 kHz, a power of two, 16 … 65536.
int32_t SpectrogramFftSize(double sampleRate);

class SpectrogramSettings {
public:
    SpectrogramSettings() = default;
    ~SpectrogramSettings();
    SpectrogramSettings(const SpectrogramSettings&) = delete;
    SpectrogramSettings& operator=(const SpectrogramSettings&) = delete;

    bool vertical = false;
    int32_t startFrame = 0;
    int32_t endFrame = 2147483647;
    double displayLow = 0.0;
    double displayHigh = 1.0;
    double floorDb = -140.0;
    double ceilingDb = 0.0;
    uint32_t colours[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    // The render tasks, made on first use (one per worker) and kept; owned.
    PtrArray<SpectrogramTask> tasks;
};

// One column range of a render: its own transform, window, scratch and map, so that tasks run in
// parallel; they read the same sample and write disjoint columns (rows when vertical).
class SpectrogramTask : public YTask {
public:
    explicit SpectrogramTask(SpectrogramSettings* owner) : settings(owner) {}

    void Run(YTaskQueue*, YTaskWorker*) override;

    SpectrogramSettings* settings;
    const YSampleBuffer* sample = nullptr;
    SpectrogramTarget target;
    int32_t firstColumn = 0;
    int32_t endColumn = 0;
    float gain = 1.0f;
    YFFT fft;
    SignalWindow window;
    YAlignedArray<float> scratch;
    LogFrequencyMap map;
};

void RenderSpectrogram(SpectrogramSettings& settings, const YSampleBuffer& sample, const SpectrogramTarget& target,
                       bool normalize);
// The same into a bitmap's pixels (audio/Waveform.cpp): a bitmap without 32-bit pixels throws
// "Bitmap is not initialized."; the bitmap is marked modified.
void RenderSpectrogram(SpectrogramSettings& settings, const YSampleBuffer& sample, YBitmap& bitmap, bool normalize);
