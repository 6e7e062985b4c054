#pragma once
// YSignalGenerator: the oscillator waveform engine. One object holds every setting of one
// generator, builds from them a one-period wavetable of 8192 samples (Wave, with one guard
// sample before and two after), and stores the settings as an element tree.
//
//     YSignalGenerator generator;            // Normal mode, a sine
//     generator.Edited.value = 5.25;         // edits change the edited copy ...
//     generator.ApplySettings();             // ... apply makes it the working copy ...
//     generator.Rebuild();                   // ... and the rebuild turns that into Wave
//
// Modes: Normal builds the wave from the settings block (shapes, custom shape, steps, custom
// sample, shape operations; WaveBuild.cpp); Harmonics synthesises it from the table of 256
// harmonics (Harmonics.cpp). Settings are named by their stored keys (GeneratorSettings.cpp).
//
// Rules:
// - The generator's lock (exclusive only, recursive for its owner) is taken by Rebuild,
//   GenerateHarmonics, AnalyseWave around its transform and AnalyzeHarmonicsSample; the preview,
//   ApplySettings, Reset and serialisation take none. The smoothing filter has its own lock.
// - Stored values never lead a read outside the tables: counts and indexes are limited when
//   read, numbers that are not finite read as their defaults, "Skew" and "Halve" are limited to
//   -1..1 by the build.
// - WaveRebuilt is posted by every rebuild, SettingsChanged at most once until its queued call
//   has run; both only when a handler is connected.

#include <atomic>
#include <cstdint>

#include "audio/AnalysisBuffer.h"
#include "audio/YSampleBuffer.h"
#include "controls/YPresetable.h"
#include "core/YEvent.h"
#include "core/YLock.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphs/GraphZoomState.h"
#include "presets/CurrentPresetInfo.h"
#include "presets/YPresetManager.h"

struct YElementIO;

constexpr int32_t WaveLength = 8192;
constexpr int32_t StepCapacity = 32;
constexpr int32_t HarmonicCapacity = 256;
constexpr int32_t AddedHarmonicCount = 7;  // harmonics 2 to 8

// The shape settings, held as an edited and a working copy. Fields carry their stored keys.
struct GeneratorSettings {
    double value = 5;  // the shape, 0..15
    double EnvelopeDepth = 0;
    double StepDepth = 0;
    double Smoothness = 0;
    double Depth = 0;  // custom sample depth
    double Phase = 0;
    double Skew = 0;
    double FullSkew = 0;
    double Halve = 0;
    double Harmonic[AddedHarmonicCount] = {};       // "Harmonic2" .. "Harmonic8"
    double HarmonicPhase[AddedHarmonicCount] = {};  // in periods
    double Item[StepCapacity];                      // step levels
    bool PostEnable = false;
    bool PostWrap = false;
    double PostScale = 1;
    double PostAdd = 0;

    GeneratorSettings() { SetStepPattern(); }
    // 1, -1, 1, -1 ... over all 32 levels.
    void SetStepPattern();
    bool HasStepPattern() const;
};

// The harmonics block, held as an edited and a working copy. Entry i is harmonic i + 1; a
// magnitude is the square root of the harmonic's amplitude, a phase is in periods.
struct HarmonicsSettings {
    float Magnitudes[HarmonicCapacity];
    float Phases[HarmonicCapacity];
    double Harmonicity = 0.5;
    double Slope = -0.5;
    double Fullness = 0.5;
    double FundamentalMinimum = 0.75;
    double SampleRatio = 1;
    double Sharpen = 0;    // "PostProcess.Sharpen"
    double Noise = 0;      // "PostProcess.Noise"
    double Clean = 0;      // "PostProcess.Clean"
    double Compress = 0;   // "PostProcess.Compress"
    double Harmonize = 0;  // "PostProcess.Harmonize"

    HarmonicsSettings() { SetDefaultTables(); }
    // Magnitudes 1, 0, 0 ... and phases 0.
    void SetDefaultTables();
};

class YSignalGenerator : public YPresetable {
public:
    static constexpr int32_t ModeNormal = 0;
    static constexpr int32_t ModeHarmonics = 1;
    static constexpr int32_t DetectionQuick = 0;
    static constexpr int32_t DetectionAccurateByDetection = 1;
    static constexpr int32_t DetectionAccurateByPitch = 2;

    // The editor shows the playback position in the shape; one switch for the whole process.
    static std::atomic<bool> ShowHighlightPosition;

    float* const Wave;  // Wave[-1] .. Wave[8193]
    bool Normalize = true;
    bool Invert = false;
    YLock* Lock = nullptr;  // null until the end of construction
    SmoothingFilter Smoothing{1};
    YCriticalSectionLock SmoothingLock;
    YEnvelope CustomShape;  // key "Envelope"
    bool CustomSampleLoaded = false;
    float* const CustomSample;  // 8192 floats
    int32_t StepItemCount = 8;
    int32_t Types[StepCapacity] = {};
    bool StepBaseLowest = true;
    int32_t StepQuantization = 1;
    double Fundamental = 1;
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;
    YEnvelope Transform;
    YEnvelope AmplitudeTransform;
    GeneratorSettings Working;
    GeneratorSettings Edited;
    int32_t Count = 32;  // harmonics the synthesis uses, 1..256
    int64_t Seed = 0;
    double SamplePosition = 0.2;
    double SampleAveraging = 1;
    int32_t DetectionMode = DetectionAccurateByPitch;
    YString SampleFilePath;
    bool SampleAvailable = false;
    YSampleBuffer AnalysisSample;
    YSampleBuffer PeriodSample;
    float SampleMagnitudes[HarmonicCapacity] = {};
    float SamplePhases[HarmonicCapacity] = {};
    YString AnalysisMessage;
    HarmonicsSettings WorkingHarmonics;
    HarmonicsSettings EditedHarmonics;
    GraphZoomState Zoom;
    // The generator's presets (type "YSignalGenerator"; an editor binds its window), and their
    // current preset, which the settings store as "CurrentPresetID".
    YPresetManager Presets;
    CurrentPresetInfo& CurrentPreset;

    // Events 1 to 34 of the editor windows (edits of one setting, refreshes), in their order.
    YEvent<EventArgument> SettingEvents[12];            // 1..12
    YEvent<EnvelopeChangeArgs> IndexedEvents[4];        // 13..16, with the step or harmonic index
    YEvent<EventArgument> HarmonicsEvents[10];          // 17..26
    YEvent<EnvelopeChangeArgs> HarmonicTableEvents[2];  // 27, 28
    YEvent<EventArgument> RefreshEvents[6];             // 29..34
    YEvent<EventArgument> SettingsChanged;              // 35
    YEvent<EventArgument> WaveRebuilt;                  // 36

    int32_t Mode = ModeNormal;
    bool InterpolateShapeChanges = true;
    double HighlightPosition = -1;  // in periods
    bool Interpolate10 = true;      // the wave is periodic for interpolation
    bool Assignable = true;
    bool RegenerateHarmonics = false;

    YSignalGenerator();
    ~YSignalGenerator() override;
    YSignalGenerator(const YSignalGenerator&) = delete;
    YSignalGenerator& operator=(const YSignalGenerator&) = delete;

    // Every setting to its default (not Normalize, Invert, InterpolateShapeChanges,
    // Interpolate10, Assignable, SampleFilePath or the zoom); with apply, ApplySettings and
    // Rebuild after.
    void Reset(bool apply);
    // The edited copies become the working copies.
    void ApplySettings();
    void Rebuild();
    // The wave of the edited copies into a block of 8192 floats, without guards; Wave stays.
    void RenderPreview(float* block);

    // Normal mode (WaveBuild.cpp). BuildShapeWave writes back "value" limited to 0..15 and
    // "Depth" 0 without a custom sample.
    void BuildShapeWave(float* out, GeneratorSettings& settings);
    void RenderSteps(const GeneratorSettings& settings, float* out, double depth) const;

    // Harmonics mode (Harmonics.cpp).
    void SynthesizeHarmonics(float* out, const HarmonicsSettings& harmonics);
    // Analyses 8192 samples into 256 magnitudes and phases, then switches to the Harmonics mode
    // with 256 harmonics, applies and rebuilds.
    void AnalyseWave(const float* wave, float* magnitudes, float* phases);
    // Normal mode only: the current wave into the edited harmonics block, then Harmonics mode.
    void ConvertToHarmonics();
    void GenerateHarmonics(HarmonicsSettings& harmonics);
    void RandomizeHarmonicsGenerator(double amount);

    // The custom sample and the sample analyser (SampleAnalysis.cpp). SetCustomSample resamples
    // the caller's buffer to 8192 frames; an empty one throws "The specified sample is empty.".
    void SetCustomSample(YSampleBuffer& sample);
    void ClearCustomSample();
    void AnalyzeHarmonicsSample();

    // Settings as an element tree, both directions (GeneratorSettings.cpp). Writing leaves what
    // the element already holds: pass a new or emptied one. Reading resets first and ends with
    // apply and rebuild.
    void Serialize(YElementIO& io);
    void SerializeOperations(YElementIO& io);
    void SerializeHarmonicsTables(YElementIO& io);
    void SerializeHarmonicsGenerator(YElementIO& io);
    static void ResetShapeEnvelope(YEnvelope& envelope);

    // YPresetable.
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    bool LoadPreset(YElement& preset, YControl* window) override;
    // In the Harmonics mode: new generator parameters, a new edited table, apply.
    void AfterRandomize() override;
    // The handler of the preset manager's randomize event (connected by the constructor): asks
    // for new harmonics and posts SettingsChanged.
    void OnRandomized(EventArgument& args);

private:
    alignas(32) float m_wave[WaveLength + 8];
    alignas(32) float m_customSample[WaveLength];
    YReadWriteLock m_lock;

    void SetGuards();
    void PostSettingsChanged();
    void CopyHarmonicsToWorking();
    // The stages of BuildShapeWave around its shaping steps: the shape tables, the custom shape,
    // the steps and the custom sample layered by their depths (writing back "value" and
    // "Depth"); the transform curve's reading of the wave; the smoothing, the normalisation,
    // the amplitude transform, the post scale and wrap, and the inversion into out.
    void LayerShapeWave(GeneratorSettings& settings, float* w, float* g, float* h);
    void TransformShapeWave(float* w, float* g, float* h);
    void FinishShapeWave(float* out, float* w, const GeneratorSettings& settings);
};

// One period of n samples (n at most 8192) in block stretched in place to 8192 points, linearly.
void StretchPeriodLinear(float* block, int32_t n);
// 8192 points of the n-sample period at source, read circularly at positions i · step, cubic.
void StretchPeriodCubic(const float* source, int32_t n, float* destination, double step);
