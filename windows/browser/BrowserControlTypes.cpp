#include "windows/browser/BrowserControlTypes.h"

#include "controls/registry/ControlTypeRegistry.h"
#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"
#include "windows/browser/YDirectoryTree.h"

namespace {

YControl* MakeDirectoryTree(YControl& parent)
{
    return new YDirectoryTree(&parent, YString(), YString(), false, true);
}

const ControlTypeProvision BrowserProvisions[] = {
    {"directorytree", &MakeControlTypeCreator<MadeControlCreator<&MakeDirectoryTree>>},
};

}  // namespace

void BindBrowserControlTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(BrowserProvisions,
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    bound = true;
}
