#pragma once
// The sample root of the engine (app/engine/SampleRoot.h) bound to the GUI settings: the value is
// the "SampleRoot" global of GuiSettings.h, and saving it writes the whole of "GPU.xml" the way
// the GUI does (with the GPU switch the file gave at start, not the manager's running one).
//
//     BindGuiSampleRoot();     // at start-up, after InitGuiGlobals
//     UnbindGuiSampleRoot();   // at teardown

#include "app/engine/SampleRoot.h"

class GuiSampleRoot : public SampleRootSetting {
public:
    YString Get() override;
    void Set(const YString& folder) override;
    // Normalises the value and writes "GPU.xml"; throws YException when it cannot be written
    // (the value stays set).
    void Save() override;
};

void BindGuiSampleRoot();
void UnbindGuiSampleRoot();
