/*
 * Binds a loader that reads the file first and names the buffer only after that succeeds.
 */
#include "audio/AudioFileDialogBinding.h"

#include "audio/YSampleBuffer.h"
#include "windows/browser/LoadAudioFileDialog.h"

namespace {

void LoadIntoBuffer(YSampleBuffer& buffer, const YString& path)
{
    buffer.LoadAudioFile(path);
    buffer.name = path;
}

}  // namespace

void BindAudioFileDialogLoader()
{
    BindAudioFileLoader(&LoadIntoBuffer);
}
