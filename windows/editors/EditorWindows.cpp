/*
 * Lets layouts create the three editor controls by name, through a table that pairs each name with
 * a creator function. BindEditorWindows hands this table to the process's control type registry.
 */
#include "windows/editors/EditorWindows.h"

#include <mutex>

#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"
#include "windows/editors/YColorEditor.h"
#include "windows/editors/YColorSelectButton.h"
#include "windows/editors/YVectorEditor.h"

namespace {

constexpr uint32_t White = 0xFFFFFFFFu;

YControl* MakeColorEditor(YControl& parent)
{
    return new YColorEditor(&parent, YString(), YValueBinding<uint32_t>(White));
}

YControl* MakeColorSelectButton(YControl& parent)
{
    return new YColorSelectButton(&parent, YString(), YValueBinding<uint32_t>(White), ColorButtonKind::Editor);
}

YControl* MakeVectorEditor(YControl& parent)
{
    return new YVectorEditor(&parent, YString(), YValueBinding<YPointD>(YPointD{0, 0}));
}

// Make is a template argument, so each maker gets a creator function of its own and the table
// needs no state beside the function's address.
template <YControl* (*Make)(YControl& parent)>
constexpr ControlTypeFactory Factory = &MakeControlTypeCreator<MadeControlCreator<Make>>;

const ControlTypeProvision EditorProvisions[] = {
    {"coloreditor", Factory<&MakeColorEditor>},
    {"colorselectbutton", Factory<&MakeColorSelectButton>},
    {"vector2deditor", Factory<&MakeVectorEditor>},
};

}  // namespace

// The span views a static table and stays valid after the call.
std::span<const ControlTypeProvision> GetEditorControlTypeProvisions()
{
    return EditorProvisions;
}

void BindEditorWindows()
{
    // If Provide throws, call_once leaves the flag unset and the next call tries again.
    static std::once_flag bound;
    std::call_once(bound, [] {
        GetControlTypeProvisions().Provide(GetEditorControlTypeProvisions(),
                                           static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    });
}
