/*
 * Turns the generator's settings into its wave. Edits collect in the edited copies, ApplySettings
 * moves them to the working copies, and Rebuild builds Wave from those, sets the guard samples and
 * posts WaveRebuilt. RenderPreview runs the same builders on the edited copies into the caller's
 * block. RegenerateHarmonics is shared by both paths: whichever runs first takes up the request
 * and generates the table of its own copy only.
 */
#include "audio/generator/YSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/generator/PastedSettings.h"
#include "audio/generator/ShapeTables.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"

std::atomic<bool> YSignalGenerator::ShowHighlightPosition{true};

void GeneratorSettings::SetStepPattern()
{
    for (int32_t i = 0; i < StepCapacity; ++i)
        Item[i] = (i & 1) ? -1.0 : 1.0;
}

bool GeneratorSettings::HasStepPattern() const
{
    // The test is negated so that a NaN level, for which every comparison is false, counts as a
    // difference. A level of 0.999 at index 0 is off by 0.001 and also ends the search.
    for (int32_t i = 0; i < StepCapacity; ++i)
        if (!(std::fabs(Item[i] - ((i & 1) ? -1.0 : 1.0)) < 1e-10))
            return false;
    return true;
}

void HarmonicsSettings::SetDefaultTables()
{
    std::fill(Magnitudes, Magnitudes + HarmonicCapacity, 0.0f);
    std::fill(Phases, Phases + HarmonicCapacity, 0.0f);
    Magnitudes[0] = 1;
}

// Wave starts one float into m_wave, so Wave[-1] is m_wave[0] and Wave[8193] is m_wave[8194],
// still inside the 8200 floats.
YSignalGenerator::YSignalGenerator()
    : Wave(m_wave + 1), CustomSample(m_customSample), CurrentPreset(Presets.ownPresetRecord)
{
    Presets.SetTarget(this, YString("YSignalGenerator"), nullptr, YString());
    Presets.RandomSettingsEvent.Connect(this, &YSignalGenerator::OnRandomized);
    std::fill(m_wave, m_wave + WaveLength + 8, 0.0f);
    std::fill(m_customSample, m_customSample + WaveLength, 0.0f);
    BuildShapeTables();
    // The first rebuild runs without locking: the lock pointer is still null.
    Reset(true);
    Lock = &m_lock;
}

YSignalGenerator::~YSignalGenerator() = default;

void YSignalGenerator::Reset(bool apply)
{
    Mode = ModeNormal;
    ResetShapeEnvelope(CustomShape);
    CustomSampleLoaded = false;
    std::fill(CustomSample, CustomSample + WaveLength, 0.0f);
    StepItemCount = 8;
    StepBaseLowest = true;
    StepQuantization = 1;
    std::fill(Types, Types + StepCapacity, 0);
    Fundamental = 1;
    TransformEnable = false;
    AmplitudeTransformEnable = false;
    Transform.DeleteAllPoints();
    Transform.BumpChangeCounter();
    Transform.Reset(0, 1);
    AmplitudeTransform.DeleteAllPoints();
    AmplitudeTransform.BumpChangeCounter();
    AmplitudeTransform.MinX = -1;
    AmplitudeTransform.MinY = -1;
    AmplitudeTransform.Reset(-1, 1);
    Working = GeneratorSettings();
    Edited = GeneratorSettings();
    Count = 32;
    const uint32_t v = FrameworkRandom::DrawUInt32();
    // The largest draw becomes 0, so Seed lies in 0..4294967294.
    Seed = v == 0xFFFFFFFFu ? 0 : int64_t(v);
    SamplePosition = 0.2;
    SampleAveraging = 1;
    DetectionMode = DetectionAccurateByPitch;
    SampleAvailable = false;
    AnalysisSample.Clear();
    PeriodSample.Clear();
    std::fill(SampleMagnitudes, SampleMagnitudes + HarmonicCapacity, 0.0f);
    std::fill(SamplePhases, SamplePhases + HarmonicCapacity, 0.0f);
    WorkingHarmonics = HarmonicsSettings();
    EditedHarmonics = HarmonicsSettings();
    // Without apply, Wave keeps the samples of the earlier settings, and a pending
    // RegenerateHarmonics survives; with it, the rebuild in Normal mode clears the request.
    if (apply) {
        ApplySettings();
        Rebuild();
    }
}

void YSignalGenerator::ApplySettings()
{
    Working = Edited;
    WorkingHarmonics = EditedHarmonics;
}

void YSignalGenerator::CopyHarmonicsToWorking()
{
    WorkingHarmonics = EditedHarmonics;
}

void YSignalGenerator::Rebuild()
{
    // Held to the end of the method, over the guards and the post. GenerateHarmonics takes the
    // same lock again below, which works because the lock is recursive for its owner.
    ScopedLock lock(Lock, LockMode{.wait = true, .exclusive = true});
    if (Mode == ModeNormal) {
        RegenerateHarmonics = false;
        BuildShapeWave(Wave, Working);
    } else if (Mode == ModeHarmonics) {
        if (RegenerateHarmonics) {
            RegenerateHarmonics = false;
            GenerateHarmonics(WorkingHarmonics);
        }
        SynthesizeHarmonics(Wave, WorkingHarmonics);
    }
    // Must follow the build, as the guards are copied from the new wave's two ends.
    SetGuards();
    EventArgument args;
    args.sender = this;
    WaveRebuilt.Post(&GetGlobalEventDispatcher(), args);
}

void YSignalGenerator::SetGuards()
{
    // A linear read at 8191.5 blends the last sample with Wave[8192]: the first sample when
    // periodic, otherwise the last one again, so the end is held.
    if (Interpolate10) {
        Wave[-1] = Wave[WaveLength - 1];
        Wave[WaveLength] = Wave[0];
        Wave[WaveLength + 1] = Wave[1];
    } else {
        Wave[-1] = Wave[0];
        Wave[WaveLength] = Wave[WaveLength - 1];
        Wave[WaveLength + 1] = Wave[WaveLength - 1];
    }
}

void YSignalGenerator::RenderPreview(float* block)
{
    if (Mode == ModeNormal) {
        BuildShapeWave(block, Edited);
    } else if (Mode == ModeHarmonics) {
        if (RegenerateHarmonics) {
            // The new table goes to the edited copy alone; a later Rebuild finds no request left
            // and uses it only after ApplySettings.
            RegenerateHarmonics = false;
            GenerateHarmonics(EditedHarmonics);
        }
        SynthesizeHarmonics(block, EditedHarmonics);
    }
}

void YSignalGenerator::PostSettingsChanged()
{
    GlobalLockScope global;
    if (SettingsChanged.GetHandlerCount() > 0 && SettingsChanged.GetPendingCount() == 0) {
        EventArgument args;
        args.sender = this;
        SettingsChanged.Post(&GetGlobalEventDispatcher(), args);
    }
}

bool YSignalGenerator::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    // When the base class declines, the settings are not written.
    if (!YPresetable::SavePreset(preset, count, window, quiet, name))
        return false;
    YElementIO io{YElementIO::WriteFlag, &preset};
    Serialize(io);
    return true;
}

bool YSignalGenerator::LoadPreset(YElement& preset, YControl* commandWindow)
{
    // A refused preset leaves the settings as they were, since nothing has been read yet.
    if (RefusePastedText(preset, commandWindow))
        return false;
    YElementIO io{0, &preset};
    Serialize(io);
    return true;
}

void YSignalGenerator::AfterRandomize()
{
    if (Mode != ModeHarmonics)
        return;
    RandomizeHarmonicsGenerator(1);
    // Generated before ApplySettings, so that the working copy receives the new table too; Wave
    // changes only at the next Rebuild.
    GenerateHarmonics(EditedHarmonics);
    ApplySettings();
}

void YSignalGenerator::OnRandomized(EventArgument&)
{
    RegenerateHarmonics = true;
    PostSettingsChanged();
}
