/*
 * Pairs a control type name with a creator function and hands that table to the process-wide
 * registry; the returned span views the static array, so it outlives each caller.
 */
#include "audio/editor/SignalGeneratorControlTypes.h"

#include "audio/editor/SignalGeneratorEditor.h"
#include "controls/registry/CoreControlTypes.h"
#include "core/YModule.h"

namespace {

YControl* MakeSignalGeneratorEditor(YControl& parent)
{
    return new SignalGeneratorEditor(&parent, YString());
}

const ControlTypeProvision SignalGeneratorProvisions[] = {
    {"signalgeneratoreditor", &MakeControlTypeCreator<MadeControlCreator<MakeSignalGeneratorEditor>>},
};

}  // namespace

std::span<const ControlTypeProvision> GetSignalGeneratorControlTypeProvisions()
{
    return SignalGeneratorProvisions;
}

void BindSignalGeneratorControlTypes()
{
    static bool bound = false;
    if (bound)
        return;
    GetControlTypeProvisions().Provide(GetSignalGeneratorControlTypeProvisions(),
                                       static_cast<ControlTypeRegistry*>(GetLibraryState().controlTypeRegistry));
    // Set only after Provide returns, so a call that throws leaves the next one free to retry.
    bound = true;
}
