#pragma once
// Binds the envelope menu's tool windows (graphs/tools/EnvelopeToolWindows.h) to the windows of
// the audio graphs layer: the step sequencer opens YStepSequence modally, without a generator,
// with the window id "EnvelopeStepSequencerEditor"; the level analyser opens YSampleLevelAnalyzer
// modally over the menu. InstallApplicationBindings and the tests call it; binding again changes
// nothing.
void BindAudioGraphTools();
