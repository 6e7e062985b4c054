/*
 * Pairs three control type names with small functions that build the control under a given parent,
 * and provides that table to the registry held in the library state. Each maker fixes the
 * constructor's options; MadeControlCreator and MakeControlTypeCreator turn it into the creator
 * form the registry's table takes.
 */
#include "windows/browser/BrowserControlTypes.h"

#include "controls/registry/ControlTypeRegistry.h"
#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"

namespace {

YControl* MakeDirectoryTree(YControl& parent)
{
    return new YDirectoryTree(&parent, YString(), YString(), {.loadSettings = true});
}

YControl* MakeFileListBox(YControl& parent)
{
    return new YFileListBox(&parent, YString(), {.showIcons = true});
}

YControl* MakeFileSelector(YControl& parent)
{
    return new YFileSelector(&parent, YString(), YString(), nullptr, YFileSelector::StandardFlags);
}

const ControlTypeProvision BrowserProvisions[] = {
    {"directorytree", &MakeControlTypeCreator<MadeControlCreator<&MakeDirectoryTree>>},
    {"filelistbox", &MakeControlTypeCreator<MadeControlCreator<&MakeFileListBox>>},
    {"fileselector", &MakeControlTypeCreator<MadeControlCreator<&MakeFileSelector>>},
};

}  // namespace

void BindBrowserControlTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(BrowserProvisions,
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    // Set only after Provide has returned: if it throws, the flag stays false and a later call
    // tries again.
    bound = true;
}
