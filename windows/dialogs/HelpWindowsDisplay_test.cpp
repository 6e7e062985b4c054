// The person's check of the help windows in the built-in style: the control help with "Display in
// web browser", "Interactive tour" and "Close", its first button in each look, and the text help
// window with "Ok" and "Cancel", at scales 1.0, 1.5 and 2.0 against their goldens.

#include <gtest/gtest.h>

#include <string>

#include "controls/standard/YButton.h"
#include "windows/dialogs/HelpWindows.h"
#include "windows/progress/ProgressDisplayTest.h"

namespace {

using namespace progressdisplay;

class HelpWindowsDisplay : public ProgressDisplayTest {
protected:
    static YTextPainterPtr Page()
    {
        YTextPainterPtr page;
        page.Edit().SetStmlText(
            YString("<b>Level</b> knob sets the output level of the channel. Turn it with the mouse or the wheel; "
                    "Shift and click types a value."));
        return page;
    }
};

}  // namespace

TEST_F(HelpWindowsDisplay, ControlHelpWithTheTourInEachLookAtEachScale)
{
    for (double dpi : Dpis)
        for (const LookName& look : Looks)
            ExpectWindowGolden(
                [&]() -> YControl& {
                    MakeOwner(dpi);
                    YControl& window = ShowMade(MakeControlHelpWindow(*owner, Page(), YString("Help"),
                                                                      HelpCaptionButtons::Full, TourButton::Offered));
                    return ShowLook(window, *window.FindById(YString("Generate")), look.look);
                },
                dpi, std::string("help-") + look.name);
}

TEST_F(HelpWindowsDisplay, TextHelpWithOkAndCancelAtEachScale)
{
    for (double dpi : Dpis)
        ExpectWindowGolden(
            [&]() -> YControl& {
                MakeOwner(dpi);
                YControl& window = ShowMade(MakeTextHelpWindow(
                    *owner,
                    MakeTextPainter("The installation needs 1.2 GB on the drive of the content folder. Continue?",
                                    TextLayout::SingleLineVCenter),
                    YString("Install"), ViewerButtons::OkCancel, YTextPainterPtr(), YTextPainterPtr()));
                return Settle(window);
            },
            dpi, "help-text");
}
