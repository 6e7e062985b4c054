#include "controls/lists/ListControlTypes.h"

#include "controls/lists/YCheckListBox.h"
#include "controls/lists/YMenuBar.h"
#include "controls/lists/YSplitter.h"
#include "controls/lists/YTabSet.h"
#include "controls/lists/YTreeControl.h"
#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"

namespace {

YControl* MakeTabSet(YControl& parent)
{
    return new YTabSet(&parent, YString(), false);
}

YControl* MakeListBox(YControl& parent)
{
    return new YCheckListBox(&parent, YString());
}

YControl* MakeTreeControl(YControl& parent)
{
    return new YElementTreeControl(&parent, YString());
}

YControl* MakeMenuBar(YControl& parent)
{
    return new YMenuBar(&parent, YString());
}

YControl* MakeSplitter(YControl& parent)
{
    return new YSplitter(&parent, YString(), SplitterBackground::None);
}

template <YControl* (*Make)(YControl& parent)>
constexpr ControlTypeFactory Factory = &MakeControlTypeCreator<MadeControlCreator<Make>>;

const ControlTypeProvision ListProvisions[] = {
    {"tabset", Factory<&MakeTabSet>},           {"listbox", Factory<&MakeListBox>},
    {"treecontrol", Factory<&MakeTreeControl>}, {"menubar", Factory<&MakeMenuBar>},
    {"splitter", Factory<&MakeSplitter>},
};

}  // namespace

std::span<const ControlTypeProvision> GetListControlTypeProvisions()
{
    return ListProvisions;
}

void BindListControlTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(GetListControlTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    bound = true;
}
