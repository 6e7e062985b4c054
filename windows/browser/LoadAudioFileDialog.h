#pragma once
// LoadAudioFileDialog: the one call that lets the user pick an audio file and loads it into a
// sample buffer. It runs a file selection window in open mode over the "Audio files" types,
// loads the chosen file through the audio file loader, and reports a failed load in an error box.
//
//     YSampleBuffer sample;                 // audio/YSampleBuffer.h
//     if (LoadAudioFileDialog(*control, sample, YString(), YString(), nullptr, YString()))
//         Show(sample.name);                // the full path of the loaded file
//
// Rules:
// - An empty title gives "Load audio file", an empty name "LoadAudio": the window's id, which
//   keys its stored folder and file, is "File_" followed by the name.
// - Cancel, Esc or closing the window answers false and leaves the buffer untouched.
// - A load that throws a YException shows "Error loading file "{path}"." and answers false; the
//   buffer's name is left as it was. The exception's own message is not shown.
//
// The sample buffer lives in a layer above this one: the loader is a hook that the audio layer
// binds at start-up (BindAudioFileDialogLoader in audio/). Unbound, loading throws 'Service
// "load audio file" is not implemented.' (code 1), which takes the error box's path.
// GUI thread only.

#include "core/YString.h"

class YControl;
class YSampleBuffer;

// Loads the file into the buffer and names the buffer with the path; throws YException.
using AudioFileLoader = void (*)(YSampleBuffer& buffer, const YString& path);
void BindAudioFileLoader(AudioFileLoader loader);  // null unbinds
AudioFileLoader GetAudioFileLoader();

// True when a file was chosen and loaded. The chosen path (may be null) receives the full path
// of the chosen file, loaded or not; the root path is the tree's root (empty: the drive list).
bool LoadAudioFileDialog(YControl& parent, YSampleBuffer& buffer, const YString& title, const YString& name,
                         YString* chosenPath, const YString& rootPath);
