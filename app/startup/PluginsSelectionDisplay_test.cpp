// The person's check of the offline data plug-in selection in the built-in style: five plug-ins,
// two of them ticked, with "Select all" in each look, at scales 1.0, 1.5 and 2.0 against their
// goldens.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/startup/PluginsSelection.h"
#include "controls/lists/YListBox.h"
#include "windows/progress/ProgressDisplayTest.h"

namespace {

using namespace progressdisplay;

class PluginsSelectionDisplay : public ProgressDisplayTest {};

}  // namespace

TEST_F(PluginsSelectionDisplay, FivePluginsWithSelectAllInEachLookAtEachScale)
{
    for (double dpi : Dpis)
        for (const LookName& look : Looks)
            ExpectWindowGolden(
                [&]() -> YControl& {
                    MakeOwner(dpi);
                    auto made = std::make_unique<PluginsSelectionWindow>(*owner, YString("PluginsSelection"),
                                                                         YString("Select which plugins to download"));
                    for (const char* name :
                         {"Bass Station", "Chorus Ensemble", "Drum Machine", "Grand Piano", "Tape Echo"})
                        made->AddPlugin(YString::FromLatin1(name));
                    made->GetList().SetItemCheck(1, 1, false);
                    made->GetList().SetItemCheck(3, 1, false);
                    made->SetFlag(ControlFlag::autosavestate, false);
                    YControl& window = ShowMade(std::move(made));
                    return ShowLook(window, *window.FindById(YString("Select all")), look.look);
                },
                dpi, std::string("offline-") + look.name);
}
