// The person's check of the progress window in the built-in style: one stage with its Cancel
// button in each look, and four stages with the statistics and a custom statistics text, at
// scales 1.0, 1.5 and 2.0 against their goldens.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/standard/YButton.h"
#include "windows/progress/ProgressDisplayTest.h"
#include "windows/progress/ProgressWindow.h"

namespace {

using namespace progressdisplay;

class ProgressWindowsDisplay : public ProgressDisplayTest {
protected:
    // Builds a window with the range 0 to 200 on the current owner, so MakeOwner must have run
    // first. The reference stays valid only as long as the fixture keeps the window.
    ProgressWindow& MakeProgress(int32_t stages, const char* caption)
    {
        auto made = std::make_unique<ProgressWindow>(
            owner.get(), MakeTextPainter("Copying the sample library...", TextLayout::SingleLineVCenter), 0, 200, 0,
            CancelButton::Shown, stages, YString::FromLatin1(caption));
        // Taken before the move, because the unique_ptr is empty afterwards.
        ProgressWindow* window = made.get();
        ShowMade(std::move(made));
        return *window;
    }
};

}  // namespace

TEST_F(ProgressWindowsDisplay, OneStageWithCancelInEachLookAtEachScale)
{
    for (double dpi : Dpis)
        for (const LookName& look : Looks)
            ExpectWindowGolden(
                [&]() -> YControl& {
                    MakeOwner(dpi);
                    ProgressWindow& window = MakeProgress(1, "Installing");
                    // The clock moves before the value is set, so the forced repaint sees 30
                    // seconds elapsed at 50 of 200, a quarter of the work.
                    clock.Advance(30000);
                    window.SetStageValue(50, 0, Repaint::Forced);
                    return ShowLook(window, *window.GetCancelButton(), look.look);
                },
                dpi, std::string("one-stage-") + look.name);
}

TEST_F(ProgressWindowsDisplay, FourStagesWithStatisticsAtEachScale)
{
    for (double dpi : Dpis)
        ExpectWindowGolden(
            [&]() -> YControl& {
                MakeOwner(dpi);
                ProgressWindow& window = MakeProgress(4, "");
                // Stages are filled from the top down, since a new value resets the deeper ones.
                // The fractions then add up from below: 5 + 0.5 is 5.5 of 10, 40 + 0.55 is 40.55
                // of 100, and the top bar stands at 2.4055 of 8.
                window.SetStage(MakeTextPainter("Package 3 of 8: Strings", TextLayout::SingleLineVCenter), 0, 8, 2, 0,
                                Repaint::Forced);
                window.SetStage(MakeTextPainter("Extracting samples", TextLayout::SingleLineVCenter), 0, 100, 40, 1,
                                Repaint::Forced);
                window.SetStage(MakeTextPainter("Violin C4.wav", TextLayout::SingleLineVCenter), 0, 10, 5, 2,
                                Repaint::Forced);
                window.SetStage(MakeTextPainter("Verifying", TextLayout::SingleLineVCenter), 0, 1, 0.5, 3,
                                Repaint::Forced);
                window.SetCustomStatistics(YString("Downloaded: 412 MB of 1.2 GB"));
                clock.Advance(95000);
                // The clock moved after the last stage was set, so the window needs this update to
                // show the 95 seconds.
                window.Update(Repaint::Forced);
                return Settle(window);
            },
            dpi, "four-stages");
}
