#pragma once
// Binds the envelope menu's tool windows (graphs/tools/EnvelopeToolWindows.h) to the windows of
// the audio graphs layer: the step sequencer opens YStepSequence modally, without a generator,
// with the window id "EnvelopeStepSequencerEditor". The level analyser stays unbound (it logs and
// changes nothing) until it is built. InstallApplicationBindings and the tests call it; binding
// again changes nothing.
void BindAudioGraphTools();
