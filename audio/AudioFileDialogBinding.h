#pragma once
// Binds the load-audio dialog's loader (windows/browser/LoadAudioFileDialog.h) to the sample
// buffer's reader: the file is read by its extension (YSampleBuffer::LoadAudioFile), then the
// buffer is named with the path. A failed read throws the reader's YException and leaves the
// name as it was. InstallApplicationBindings calls it; binding again changes nothing.
void BindAudioFileDialogLoader();
