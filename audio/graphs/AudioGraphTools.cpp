/*
 * Hands the envelope menu two functions that open this layer's windows modally, so the menu
 * reaches them through pointers only.
 */
#include "audio/graphs/AudioGraphTools.h"

#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "audio/graphs/YStepSequence.h"
#include "graphs/tools/EnvelopeToolWindows.h"

namespace {

int32_t RunEnvelopeStepSequencer(YControl* menu, EnvelopeGraph*, int32_t& count, double* values, double minValue,
                                 double maxValue, double baseValue)
{
    YStepSequence window(menu, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"), count, values,
                         nullptr);
    // Set before ShowModal, which returns only once the window has ended.
    window.SetValueRange(minValue, maxValue, baseValue);
    return window.ShowModal();
}

// The modal result is dropped, so the caller cannot tell how the window was closed.
void RunEnvelopeLevelAnalyser(YControl* menu, EnvelopeGraph* graph)
{
    YSampleLevelAnalyzer window(menu, *graph);
    window.ShowModal();
}

}  // namespace

void BindAudioGraphTools()
{
    BindEnvelopeToolWindows(EnvelopeToolWindows{&RunEnvelopeStepSequencer, &RunEnvelopeLevelAnalyser});
}
