/*
 * Ties the name "grapheditor" to the creator of envelope editor controls and hands that table to
 * the process's control type registry, after binding the envelope graph menu.
 */
#include "graphs/GraphControlTypes.h"

#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/tools/EnvelopeGraphMenu.h"

namespace {

const ControlTypeProvision GraphProvisions[] = {
    {"grapheditor", &MakeControlTypeCreator<MadeControlCreator<MakeEnvelopeEditorControl>>},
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
    BindEnvelopeGraphMenu();
    GetControlTypeProvisions().Provide(GetGraphControlTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    // Set last, so that a call that throws can be repeated.
    bound = true;
}
