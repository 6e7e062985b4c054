#include "graphs/GraphControlTypes.h"

#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"
#include "graphs/editor/YGraphEditor.h"

namespace {

const ControlTypeProvision GraphProvisions[] = {
    {"grapheditor", &MakeControlTypeCreator<ControlCreatorFor<YGraphEditor, YGraphEditor::GraphEditorType>>},
};

}  // namespace

std::span<const ControlTypeProvision> GetGraphControlTypeProvisions()
{
    return GraphProvisions;
}

void BindGraphControlTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(GetGraphControlTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    bound = true;
}
