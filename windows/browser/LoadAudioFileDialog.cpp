/*
 * Joins the folder and name picked in a modal file window and hands the full path to whichever
 * loader is bound. The binding is one process-wide atomic pointer, and a missing loader and a
 * loader that throws YException end in the same catch block.
 */
#include "windows/browser/LoadAudioFileDialog.h"

#include <atomic>

#include "controls/standard/YButton.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YModule.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

std::atomic<AudioFileLoader> boundLoader{nullptr};

void LoadFile(YSampleBuffer& buffer, const YString& path)
{
    // Read once into a local, so that the null test and the call use the same pointer even if
    // another is bound in between.
    AudioFileLoader loader = boundLoader.load();
    if (loader == nullptr)
        ThrowException(YString("Service \"load audio file\" is not implemented."), ErrorCodeNotImplemented);
    loader(buffer, path);
}

}  // namespace

void BindAudioFileLoader(AudioFileLoader loader)
{
    boundLoader.store(loader);
}

AudioFileLoader GetAudioFileLoader()
{
    return boundLoader.load();
}

bool LoadAudioFileDialog(YControl& parent, YSampleBuffer& buffer, const YString& title, const YString& name,
                         YString* chosenPath, const YString& rootPath)
{
    YString fullPath;
    {
        YFileWindow window(parent, name.IsEmpty() ? YString("LoadAudio") : name, FileWindowMode::Open,
                           title.IsEmpty() ? YString("Load audio file") : title, &GetAudioFileTypes(), rootPath,
                           YFileSelector::StandardFlags);
        if (window.ShowModal() != ModalOk)
            return false;
        // Copied out because the window is destroyed at the end of this block, before the load
        // starts.
        fullPath = JoinPath(window.GetFolder(), window.GetFileName());
    }
    // Written before the load, so the caller has the path even when loading fails; a cancel leaves
    // it unchanged.
    if (chosenPath != nullptr)
        *chosenPath = fullPath;
    try {
        LoadFile(buffer, fullPath);
    } catch (const YException&) {
        ShowErrorBox(
            parent, MakeTextPainter(FormatText("Error loading file \"{0}\".", fullPath), TextLayout::SingleLineVCenter),
            YString());
        return false;
    }
    return true;
}
