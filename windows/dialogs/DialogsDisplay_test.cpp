// The person's check of the message boxes and edit dialogs in the built-in style: each kind of
// box and each form of the edit dialog, shown by its own show function over an owner window, is
// captured from inside its modal loop on the X11 system of a private server at scales 1, 1.5 and
// 2, compared with its golden under testdata/golden/windows/ and put on the windows' contact
// sheet; the same window painted headless gives the same pixels.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/TextConversions.h"
#include "testsupport/StyledDisplayTest.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

constexpr double Dpis[] = {96, 144, 192};
constexpr uint8_t SingleLine = 24;
// The result a dialog ends with when the check, not the input, ended it.
constexpr int32_t EndedByTheCheck = 7;

std::string Name(const char* what, double dpi)
{
    const double scale = dpi / 96.0;
    return std::string("dialogs-") + what + (scale == 1.0 ? "-1" : scale == 1.5 ? "-1.5" : "-2");
}

YTextPainterPtr Message(const char* text)
{
    return MakeTextPainter(testsupport::FromUtf8(text), SingleLine);
}

class DialogsDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { owner.reset(); }
    // The headless screen is the private server's, so that a wide window is kept inside the same
    // work area.
    void PrepareHeadless(YHeadlessWindowSystem& system) override
    {
        platform::NativeMonitor monitor;
        monitor.bounds = platform::NativeRect{0, 0, screen.width, screen.height};
        monitor.workArea = monitor.bounds;
        monitor.primary = true;
        system.GetHeadlessDisplay().SetMonitors({monitor});
    }

    YNativeWindowSystem* System()
    {
        return x11 != nullptr ? static_cast<YNativeWindowSystem*>(x11) : static_cast<YNativeWindowSystem*>(headless);
    }

    // The owner window of the built-in style, shown, at the DPI's scale.
    void ShowOwner(double dpi)
    {
        const int32_t side = int32_t(300 * dpi / 96.0);
        owner =
            MakeTestWindow(Root(), *style, YString("owner"), YPoint{20, 20}, YPoint{side, side}, YPoint{side, side});
        owner->ShowWindow();
        if (x != nullptr) {
            // The pointer rests in the corner, away from every button: no hover in the captures.
            XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, 0, 0);
            XSync(x, False);
        }
        Pump();
    }

    // Runs show (which opens a modal box or dialog over the owner); once the dialog is on the
    // screen, inside runs with it from inside its loop; a dialog still open afterwards is ended.
    void RunOpen(const std::function<void()>& show, const std::function<void(YControl& dialog)>& inside)
    {
        YNativeWindowSystem* system = System();
        auto handle = std::make_shared<uint64_t>(0);
        *handle = system->StartTimer(0, 0, 1, [this, system, handle, inside] {
            system->StopTimer(*handle);
            YControl* dialog = FindNewestOpenDialog();
            if (dialog == nullptr) {
                ADD_FAILURE() << "no dialog opened";
                return;
            }
            if (x11 != nullptr) {
                const auto id = static_cast<unsigned long>(x11->GetNativeHandle(dialog));
                EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); },
                                                   [&](int32_t) { Pump(); }));
            }
            Pump();
            StillCursors(*dialog);
            inside(*dialog);
            if (dialog->TestFlag(ControlFlag::WindowOpen))
                dialog->EndModal(EndedByTheCheck);
        });
        show();
    }

    // The focused edit of the dialog shows its cursor and the others none, painted now: the blink timer follows the wall
    // clock, so a capture would otherwise catch either phase.
    void StillCursors(YControl& dialog)
    {
        std::vector<YControl*> pending{&dialog};
        while (!pending.empty()) {
            YControl* control = pending.back();
            pending.pop_back();
            if (auto* edit = dynamic_cast<YEdit*>(control))
                edit->BlinkPhase = edit == dialog.FocusedControl ? 1 : 0;
            for (int32_t i = 0; i < control->Children.GetCount(); ++i)
                pending.push_back(control->Children[i]);
        }
        dialog.InvalidateTree();
        dialog.UpdateWindow();
        if (x11 != nullptr) {
            XSync(x11->GetDisplay().GetXDisplay(), False);
            XSync(x, False);
        }
    }

    // The dialog that show opens, captured on X11 against its golden and on the sheet, and
    // painted headless to the same pixels.
    void ExpectTheDialogGolden(const std::function<void(YControl& owner)>& show, double dpi, const std::string& name)
    {
        YBitmap shown;
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        RunOpen([&] { show(*owner); }, [&](YControl& dialog) { shown = Capture(dialog); });
        testsupport::ContactSheet::For("windows").Add(name, shown);
        testsupport::CompareWithGolden(shown, "windows", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        YBitmap painted;
        RunOpen([&] { show(*owner); }, [&](YControl& dialog) { headless->TakeScreenshot(&dialog, painted); });
        const int64_t differing = testsupport::DifferingPixels(painted, shown);
        EXPECT_EQ(differing, 0) << name << ": headless differs from X11";
        if (differing != 0)
            SavePNGFile(painted, PathFromSystem(std::string(QUARRIO_BINARY_DIR) + "/test-output/windows/" + name +
                                                "-headless.png"));
        StopGui();
    }

    std::unique_ptr<YControl> owner;
};

struct BoxCase {
    const char* name;
    std::function<void(YControl& owner)> show;
};

std::vector<BoxCase> BoxCases()
{
    return {
        {"error",
         [](YControl& o) {
             ShowErrorBox(o, Message("The preset file could not be written: the disk is full."), YString());
         }},
        {"information",
         [](YControl& o) { ShowInformationBox(o, Message("All 12 plug-ins are up to date."), YString()); }},
        {"information-ok",
         [](YControl& o) {
             ShowInformationOkBox(o, Message("The download finished. Restart to use the new version."),
                                  YString("Update"));
         }},
        {"question",
         [](YControl& o) {
             ShowQuestionBox(o, Message("Are you sure you want to close the application?"), BoxDefault::No, YString(),
                             CloseWhenInactive::No);
         }},
        {"yes-no-ignore",
         [](YControl& o) {
             ShowYesNoIgnoreBox(o, Message("The folder is read-only. Try to make it writable?"), 1, YString());
         }},
        {"yes-no-cancel",
         [](YControl& o) {
             ShowYesNoCancelBox(o, Message("Save the changes to \"Warm pad\" before closing?"), 1, YString());
         }},
        {"choice",
         [](YControl& o) {
             ShowChoiceBox(o, Message("A preset named \"Bass\" exists already."), Message("Replace"), Message("Cancel"),
                           Message("Keep both"), 2, YString("Preset exists"));
         }},
        {"long",
         [](YControl& o) {
             std::string text;
             for (int32_t i = 0; i < 6; ++i)
                 text += "This message is longer than a box is wide, so it wraps onto several lines. ";
             ShowInformationBox(o, Message(text.c_str()), YString());
         }},
    };
}

std::vector<BoxCase> EditCases()
{
    return {
        {"edit",
         [](YControl& o) {
             YString text("Warm pad");
             ShowEditDialog(o, YString("Preset name"), text, WithCancel::Yes, nullptr, PasswordField::No);
         }},
        {"edit-multiline",
         [](YControl& o) {
             YString text("Soft attack.\nLong release, a little chorus.");
             ShowMultiLineInputDialog(o, YString("Notes"), text, WithCancel::Yes, nullptr, PasswordField::No);
         }},
        {"edit-with-info",
         [](YControl& o) {
             YString text("Warm pad");
             YString second("Soft attack, long release.");
             ShowEditDialogWithInfo(o, YString("Save preset"), text, YString("Comment"), second, WithCancel::Yes,
                                    nullptr, PasswordField::No);
         }},
        {"edit-read-only",
         [](YControl& o) {
             ShowEditDialogMultiLine(o, YString("Install log"),
                                     YString("Downloaded Quarrio Synth 2.1 (48 MB).\nVerified the signature.\n"
                                             "Installed into ~/.vst3.\nDone."));
         }},
    };
}

}  // namespace

TEST_F(DialogsDisplay, EditDialogsAtEachScale)
{
    for (double dpi : Dpis)
        for (const BoxCase& c : EditCases()) {
            SCOPED_TRACE(c.name);
            ExpectTheDialogGolden(c.show, dpi, Name(c.name, dpi));
        }
}

TEST_F(DialogsDisplay, MessageBoxesAtEachScale)
{
    for (double dpi : Dpis)
        for (const BoxCase& c : BoxCases()) {
            SCOPED_TRACE(c.name);
            ExpectTheDialogGolden(c.show, dpi, Name(c.name, dpi));
        }
}
