// The person's check of the message boxes and edit dialogs in the built-in style: each kind of
// box and each form of the edit dialog, shown by its own show function over an owner window, is
// captured from inside its modal loop on the X11 system of a private server at scales 1, 1.5 and
// 2, compared with its golden under testdata/golden/windows/ and put on the windows' contact
// sheet; the same window painted headless gives the same pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/YButton.h"
#include "controls/ControlDialogs.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YKnob.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueEntryWindow.h"
#include "controls/values/YStringListValue.h"
#include "controls/values/YValueControl.h"
#include "testsupport/DisplayWait.h"
#include "core/testsupport/TextConversions.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "windows/dialogs/DialogBindings.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

constexpr double Dpis[] = {96, 144, 192};
// The result a dialog ends with when the check, not the input, ended it.
constexpr int32_t EndedByTheCheck = 7;

std::string Name(const char* what, double dpi)
{
    const double scale = dpi / 96.0;
    return std::string("dialogs-") + what + (scale == 1.0 ? "-1" : scale == 1.5 ? "-1.5" : "-2");
}

YTextPainterPtr Message(const char* text)
{
    return MakeTextPainter(testsupport::FromUtf8(text), TextLayout::SingleLineVCenter);
}

class DialogsDisplayTest : public testsupport::StyledDisplayTest {
protected:
    // The boxes and dialogs answer the control core and the value controls, as in the program.
    void SetUp() override
    {
        testsupport::StyledDisplayTest::SetUp();
        savedDialogs = GetControlDialogs();
        savedEntry = GetValueEntryDialogs();
        BindDialogWindows();
    }
    void TearDown() override
    {
        testsupport::StyledDisplayTest::TearDown();
        BindControlDialogs(savedDialogs);
        BindValueEntryDialogs(savedEntry);
    }
    // A knob of a frequency bound to hertz, filling the owner.
    YKnob* AddFrequencyKnob(double& hertz)
    {
        return AddKnob(YString("cutoff"), YString("Cutoff"), new YFrequencyValue(YValueBinding<double>(&hertz)));
    }
    // A knob of a time of 0.3 s (0 to 1 s), filling the owner.
    YKnob* AddTimeKnob()
    {
        auto* time = new YTimeMsValue();
        time->Binding.Assign(0.3);
        return AddKnob(YString("release"), YString("Release"), time);
    }
    YKnob* AddKnob(const YString& id, const YString& caption, YValueDescriptor* value)
    {
        auto* knob = new YKnob(owner.get(), id, caption, value, DescriptorOwnership::Owned);
        owner->SetClientControl(knob);
        owner->InvalidateWindow();
        Pump();
        return knob;
    }

    // The owner goes, and with it what waits for a later deletion (a value control's entry
    // window), while the style those windows use is still there.
    void ReleaseWindows() override
    {
        owner.reset();
        for (int32_t i = 0; i < 3; ++i)
            GetGlobalEventDispatcher().Drain();
    }
    // The headless screen is the private server's, so that a wide window is kept inside the same
    // work area.
    void PrepareHeadless(YHeadlessWindowSystem& system) override { UseScreenAsHeadlessMonitor(system); }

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
                edit->BlinkPhase = edit == dialog.GetFocusedControl() ? 1 : 0;
            for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
                pending.push_back(control->GetChildren()[i]);
        }
        Repaint(dialog);
    }
    // Paints the dialog now, on the server too.
    void Repaint(YControl& dialog)
    {
        dialog.InvalidateTree();
        dialog.UpdateWindow();
        if (x11 != nullptr) {
            XSync(x11->GetDisplay().GetXDisplay(), False);
            XSync(x, False);
        }
    }

    // The dialog that show opens, captured on X11 against its golden and on the sheet, and
    // painted headless to the same pixels.
    void ExpectTheDialogGolden(const std::function<void(YControl& owner)>& show, double dpi, const std::string& name,
                               const std::function<void(YControl& dialog)>& prepare = nullptr)
    {
        const auto ready = [&](YControl& dialog) {
            if (prepare) {
                prepare(dialog);
                Repaint(dialog);
            }
        };
        YBitmap shown;
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        RunOpen([&] { show(*owner); },
                [&](YControl& dialog) {
                    ready(dialog);
                    shown = Capture(dialog);
                });
        testsupport::ContactSheet::For("windows").Add(name, shown);
        testsupport::CompareWithGolden(shown, "windows", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        YBitmap painted;
        RunOpen([&] { show(*owner); },
                [&](YControl& dialog) {
                    ready(dialog);
                    headless->TakeScreenshot(&dialog, painted);
                });
        const int64_t differing = testsupport::DifferingPixels(painted, shown);
        EXPECT_EQ(differing, 0) << name << ": headless differs from X11";
        if (differing != 0)
            SavePNGFile(painted, PathFromSystem(std::string(QUARRIO_BINARY_DIR) + "/test-output/windows/" + name +
                                                "-headless.png"));
        StopGui();
    }

    // The modeless dialog that open shows over the owner, captured and painted as above.
    void ExpectTheModelessGolden(const std::function<void(YControl& owner)>& open, double dpi, const std::string& name)
    {
        YBitmap shown;
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        open(*owner);
        Pump();
        YControl* dialog = FindNewestOpenDialog();
        ASSERT_NE(dialog, nullptr);
        const auto id = static_cast<unsigned long>(x11->GetNativeHandle(dialog));
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); }));
        Pump();
        StillCursors(*dialog);
        shown = Capture(*dialog);
        testsupport::ContactSheet::For("windows").Add(name, shown);
        testsupport::CompareWithGolden(shown, "windows", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        open(*owner);
        Pump();
        dialog = FindNewestOpenDialog();
        ASSERT_NE(dialog, nullptr);
        StillCursors(*dialog);
        YBitmap painted;
        headless->TakeScreenshot(dialog, painted);
        EXPECT_EQ(testsupport::DifferingPixels(painted, shown), 0) << name << ": headless differs from X11";
        StopGui();
    }

    std::unique_ptr<YControl> owner;
    ControlDialogs savedDialogs;
    ValueEntryDialogs savedEntry;
};

struct BoxCase {
    const char* name;
    std::function<void(YControl& owner)> show;
};

// Shows a button of the box hovered, as the pointer over it would: the first one that is not the
// default (focused) button, else the default one.
void HoverOneButton(YControl& dialog)
{
    auto* box = dynamic_cast<MessageBoxWindow*>(&dialog);
    if (box == nullptr || box->GetButtonCount() == 0) {
        ADD_FAILURE() << "no box with buttons to hover";
        return;
    }
    YButton* hovered = box->GetButton(0);
    for (int32_t i = 0; i < box->GetButtonCount(); ++i)
        if (box->GetButton(i) != dialog.GetFocusedControl()) {
            hovered = box->GetButton(i);
            break;
        }
    hovered->SetFlag(ControlFlag::ShowsHoverState, true);
    hovered->SetFlag(ControlFlag::Hovered, true);
    hovered->Invalidate();
}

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

class DialogsDisplay : public DialogsDisplayTest {};

// Four of the program's own messages as it shows them: one line, a question whose last line
// used to be cut, two paragraphs, and a long folder that breaks at its separators.
std::vector<BoxCase> ProgramBoxCases()
{
    return {
        {"program-finished",
         [](YControl& o) {
             ShowInformationOkBox(o, Message("Install/change of selected plugins finished successfully."), YString());
         }},
        {"program-reinstall",
         [](YControl& o) {
             ShowQuestionBox(
                 o,
                 Message("Do you want to reinstall the Basalt plugin, version 1.0.0?\n\nUse this if some of "
                         "its files were deleted or damaged. No other plugin is touched."),
                 BoxDefault::Yes, YString(), CloseWhenInactive::No);
         }},
        {"program-gpu-restart",
         [](YControl& o) {
             ShowQuestionBox(o,
                             Message("CorvantaManager has to be restarted for the change of GPU acceleration to take "
                                     "effect. Restart now?\n\nIf you choose No, the change is applied the next time "
                                     "you start CorvantaManager."),
                             BoxDefault::Yes, YString(), CloseWhenInactive::No);
         }},
        {"program-offline-incomplete",
         [](YControl& o) {
             ShowErrorBox(o,
                          Message("Offline installation data created at:\n/media/anna-maria/Studio-archive-2026/"
                                  "Corvanta/offline-installation-data/for-the-computer-in-the-recording-room/"
                                  "complete-set-with-installers\n\nSome parts are missing:\n- Aurora 1.0.0 (VST3)"
                                  "\n\nPlease create the offline installation data again to include them."),
                          YString());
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

// The buttons and fields in their states: focused (the default button), pressed and disabled;
// the box goldens show hover.
TEST_F(DialogsDisplay, ButtonAndFieldStatesAtEachScale)
{
    const auto button = [](YControl& dialog, const char* id) {
        return dynamic_cast<YButton*>(dialog.FindById(YString::FromLatin1(id)));
    };
    for (double dpi : Dpis) {
        ExpectTheDialogGolden([](YControl& o) { ShowYesNoCancelBox(o, Message("Save the changes?"), 0, YString()); },
                              dpi, Name("states-box", dpi),
                              [&](YControl& dialog) {
                                  button(dialog, "Button0")->ButtonFlags |=
                                      YButton::HeldByMouse;  // pressed; No is focused
                                  button(dialog, "Button2")->SetEnabled(false);
                              });
        ExpectTheDialogGolden(
            [](YControl& o) {
                YString text("Warm pad");
                ShowEditDialog(o, YString("Preset name"), text, WithCancel::Yes, nullptr, PasswordField::No);
            },
            dpi, Name("states-edit", dpi),
            [&](YControl& dialog) {
                button(dialog, "Cancel")->SetEnabled(false);
                dialog.FindById(YString("Editor"))->SetEnabled(false);
            });
    }
}

// The value controls' entry window, opened as Shift and a click open it, of a frequency knob
// (with the piano, the marked key of 440 Hz in view) and of a time knob (with "Sync" and "Tap").
TEST_F(DialogsDisplay, ValueByTextAtEachScale)
{
    for (double dpi : Dpis) {
        double hertz = 440.0;
        ExpectTheModelessGolden([&](YControl&) { AddFrequencyKnob(hertz)->EnterValueByText(ValueEnd::Value); }, dpi,
                                Name("value-by-text-frequency", dpi));
        ExpectTheModelessGolden([&](YControl&) { AddTimeKnob()->EnterValueByText(ValueEnd::Value); }, dpi,
                                Name("value-by-text-time", dpi));
    }
}

// Every kind of box, one of its buttons hovered (the pointer itself rests away from the boxes).
TEST_F(DialogsDisplay, MessageBoxesAtEachScale)
{
    for (double dpi : Dpis)
        for (const BoxCase& c : BoxCases()) {
            SCOPED_TRACE(c.name);
            ExpectTheDialogGolden(c.show, dpi, Name(c.name, dpi), &HoverOneButton);
        }
}

TEST_F(DialogsDisplay, ProgramMessagesAtEachScale)
{
    for (double dpi : Dpis)
        for (const BoxCase& c : ProgramBoxCases()) {
            SCOPED_TRACE(c.name);
            ExpectTheDialogGolden(c.show, dpi, Name(c.name, dpi));
        }
}

namespace {

// The live checks: the keys and text that xdotool sends to a dialog on the private server.
class DialogsInputDisplay : public DialogsDisplayTest {
protected:
    // A live owner at the DPI, on a server whose work area is given (none: the screen).
    void StartLive(double dpi, const std::vector<long>& area = {})
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, area));
        MakeBuiltInStyle();
        ShowOwner(dpi);
    }
    // The dialog has the keyboard focus; then the keys (xdotool's names) go to it in turn.
    void Keys(YControl& dialog, const std::vector<std::string>& keys)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(dialog)}));
        for (const std::string& key : keys)
            ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(dialog), key}));
    }
    // Types the text into the focused dialog, character by character as a user would. xdotool
    // types a character the keyboard map lacks by mapping it onto a spare key for the delay: a
    // short delay puts the map back before a busy client has read the key.
    void Type(YControl& dialog, const std::string& utf8)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(dialog)}));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"type", "--window", WindowId(dialog), "--delay", "150", utf8}));
    }
    // The open modeless dialog once it is on the screen.
    YControl* ShownModeless()
    {
        Pump();
        YControl* dialog = FindNewestOpenDialog();
        if (dialog == nullptr)
            return nullptr;
        const auto id = static_cast<unsigned long>(x11->GetNativeHandle(dialog));
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); }));
        return dialog;
    }
};

class DialogsClipboardDisplay : public DialogsInputDisplay {};

// One box over the owner, its answer as a number (0 for the boxes without one).
struct LiveBox {
    const char* name;
    std::function<int32_t(YControl& owner)> show;
};

std::vector<LiveBox> LiveBoxes()
{
    return {
        {"error", [](YControl& o) { return ShowErrorBox(o, Message("Disk full."), YString()), 0; }},
        {"information", [](YControl& o) { return ShowInformationBox(o, Message("Up to date."), YString()), 0; }},
        {"information-ok", [](YControl& o) { return ShowInformationOkBox(o, Message("Done."), YString()), 0; }},
        {"question",
         [](YControl& o) {
             return ShowQuestionBox(o, Message("Close?"), BoxDefault::No, YString(), CloseWhenInactive::No) ? 1 : 0;
         }},
        {"yes-no-ignore", [](YControl& o) { return ShowYesNoIgnoreBox(o, Message("Retry?"), 1, YString()); }},
        {"yes-no-cancel", [](YControl& o) { return ShowYesNoCancelBox(o, Message("Save?"), 1, YString()); }},
        {"choice",
         [](YControl& o) {
             return ShowChoiceBox(o, Message("Exists."), Message("Replace"), Message("Cancel"), Message("Both"), 2,
                                  YString());
         }},
    };
}

}  // namespace

// Enter presses the default button of every box; Esc closes the boxes that offer a way out and
// leaves the question and Yes/No/Ignore boxes open. Tab moves to the next button, which Enter
// then presses: the keyboard alone answers every box.
TEST_F(DialogsInputDisplay, EnterEscapeAndTabOnEveryBox)
{
    struct Case {
        const char* box;
        std::vector<std::string> keys;
        bool ends;
        int32_t answer;  // when it ends
    } cases[] = {
        {"error", {"Return"}, true, 0},
        {"error", {"Escape"}, true, 0},
        {"information", {"Escape"}, true, 0},
        {"information-ok", {"Return"}, true, 0},
        {"question", {"Return"}, true, 0},
        {"question", {"Escape"}, false, 0},
        {"question", {"Tab", "Return"}, true, 1},
        {"yes-no-ignore", {"Return"}, true, 0},
        {"yes-no-ignore", {"Escape"}, false, 0},
        {"yes-no-ignore", {"Tab", "Return"}, true, -1},
        {"yes-no-cancel", {"Return"}, true, 3},
        {"yes-no-cancel", {"Escape"}, true, 2},
        {"yes-no-cancel", {"Tab", "Return"}, true, 4},
        {"choice", {"Return"}, true, 3},
        {"choice", {"Escape"}, true, 2},
        {"choice", {"shift+Tab", "Return"}, true, 2},
    };
    for (double dpi : {96.0, 144.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << dpi << " " << c.box << " " << c.keys.front());
            const LiveBox* box = nullptr;
            const std::vector<LiveBox> boxes = LiveBoxes();
            for (const LiveBox& b : boxes)
                if (std::string(b.name) == c.box)
                    box = &b;
            ASSERT_NE(box, nullptr);
            ASSERT_NO_FATAL_FAILURE(StartLive(dpi));
            bool ended = false;
            int32_t answer = -99;
            RunOpen([&] { answer = box->show(*owner); },
                    [&](YControl& dialog) {
                        Keys(dialog, c.keys);
                        ended = testsupport::WaitUntil([&] { return dialog.IsModalEndRequested(); },
                                                       [&](int32_t ms) { Take(ms); }, c.ends ? 3000 : 300);
                    });
            EXPECT_EQ(ended, c.ends);
            if (c.ends) {
                EXPECT_EQ(answer, c.answer);
            }
            StopGui();
        }
}

// The edit dialog with the keyboard alone: typed text and Enter accept, Esc cancels, Shift+Tab
// reaches "Cancel", which Enter presses; the text typed keeps every character ("Grüße 音").
TEST_F(DialogsInputDisplay, TheEditDialogByTheKeyboardAlone)
{
    struct Case {
        const char* name;
        EditorForm form;
        const char* typed;
        std::vector<std::string> keys;
        bool accepted;
        const char* text;
    } cases[] = {
        {"unicode", EditorForm::SingleLine, "Grüße 音", {"Return"}, true, "Grüße 音"},
        {"escape", EditorForm::SingleLine, "Lead", {"Escape"}, false, "Bass"},
        {"shift-tab to cancel", EditorForm::SingleLine, "Lead", {"shift+Tab", "Return"}, false, "Bass"},
        // In the multi-line edit Enter starts a line; Shift+Tab twice reaches "Ok".
        {"multi-line",
         EditorForm::MultiLine,
         "Lead",
         {"Return", "x", "shift+Tab", "shift+Tab", "Return"},
         true,
         "Lead\nx"},
        {"multi-line escape", EditorForm::MultiLine, "Lead", {"Escape"}, false, "Bass"},
        {"two fields", EditorForm::WithInfo, "Lead", {"Return"}, true, "Lead"},
        {"two fields, cancel", EditorForm::WithInfo, "Lead", {"shift+Tab", "Return"}, false, "Bass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartLive(96));
        YString text("Bass");
        YString second("Notes");
        bool accepted = false;
        const YString title("Name");
        RunOpen(
            [&] {
                switch (c.form) {
                case EditorForm::SingleLine:
                    accepted = ShowEditDialog(*owner, title, text, WithCancel::Yes, nullptr, PasswordField::No);
                    break;
                case EditorForm::MultiLine:
                    accepted =
                        ShowMultiLineInputDialog(*owner, title, text, WithCancel::Yes, nullptr, PasswordField::No);
                    break;
                case EditorForm::WithInfo:
                    accepted = ShowEditDialogWithInfo(*owner, title, text, YString("Comment"), second, WithCancel::Yes,
                                                      nullptr, PasswordField::No);
                    break;
                }
            },
            [&](YControl& dialog) {
                Type(dialog, c.typed);
                Keys(dialog, c.keys);
                testsupport::WaitUntil([&] { return dialog.IsModalEndRequested(); }, [&](int32_t ms) { Take(ms); },
                                       3000);
            });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(text, testsupport::FromUtf8(c.text));
        EXPECT_EQ(second, YString("Notes"));
        StopGui();
    }
}

// "ValueByText" of a frequency knob takes "1,5 kHz" and Enter: 1500 Hz; a string-list value
// refuses a word that is none of its items ("Größe") and stays.
TEST_F(DialogsInputDisplay, AValueTypedIntoValueByText)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96));
    double hertz = 440.0;
    YKnob* knob = AddFrequencyKnob(hertz);
    knob->EnterValueByText(ValueEnd::Value);
    YControl* dialog = ShownModeless();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetId(), YString("ValueByText"));
    Type(*dialog, "1,5 kHz");
    Keys(*dialog, {"Return"});
    Pump();
    EXPECT_DOUBLE_EQ(hertz, 1500.0);

    static const char* const sizes[] = {"Small", "Large"};
    auto* list = new YValueControl(owner.get(), YString("size"), new YStringListValue(sizes, 2, 1),
                                   DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Owned);
    owner->SetClientControl(list);
    owner->InvalidateWindow();
    Pump();
    list->EnterValueByText(ValueEnd::Value);
    dialog = ShownModeless();
    ASSERT_NE(dialog, nullptr);
    Type(*dialog, "Größe");
    Keys(*dialog, {"Return"});
    Pump();
    EXPECT_EQ(list->GetValueDescriptor()->GetText(), YString("Large"));
}

// "440" put on the clipboard by another program and pasted with Ctrl+V into "ValueByText" sets
// 440 Hz.
TEST_F(DialogsClipboardDisplay, AValuePastedIntoValueByText)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96));
    const std::string file = std::string(QUARRIO_BINARY_DIR) + "/test-output/windows/clipboard-440.txt";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << "440";
    ASSERT_EQ(testsupport::RunProgram({"xclip", "-selection", "clipboard", "-i", file},
                                      {"DISPLAY=" + server->GetDisplayName()}),
              0);
    double hertz = 1000.0;
    YKnob* knob = AddFrequencyKnob(hertz);
    knob->EnterValueByText(ValueEnd::Value);
    YControl* dialog = ShownModeless();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*dialog)}));
    ASSERT_NO_FATAL_FAILURE(XdotoolLive({"key", "--window", WindowId(*dialog), "ctrl+a", "ctrl+v"}));
    for (int32_t i = 0; i < 20; ++i)
        Take(20);  // the clipboard's answer
    Keys(*dialog, {"Return"});
    Pump();
    EXPECT_DOUBLE_EQ(hertz, 440.0);
}

// Ctrl+A and Ctrl+C in the read-only window give its text to another program.
TEST_F(DialogsClipboardDisplay, TheReadOnlyWindowsTextIsCopied)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96));
    const std::string shown = "Installed into ~/.vst3.\nDone.";
    std::string pasted;
    RunOpen([&] { ShowEditDialogMultiLine(*owner, YString("Log"), testsupport::FromUtf8(shown)); },
            [&](YControl& dialog) {
                ASSERT_NO_FATAL_FAILURE(Keys(dialog, {"ctrl+a", "ctrl+c"}));
                const auto take = [&](int32_t ms) { Take(ms); };
                EXPECT_EQ(testsupport::RunProgramWhile({"xclip", "-selection", "clipboard", "-o"},
                                                       {"DISPLAY=" + server->GetDisplayName()}, take, 10000, &pasted),
                          0);
                Keys(dialog, {"Escape"});
            });
    EXPECT_EQ(pasted, shown);
}

// With a work area smaller than the screen, an edit dialog opened from a control at the area's
// corner stays inside the area; at scale 1.5 a long message starts its box at 1,200 pixels.
TEST_F(DialogsInputDisplay, TheWorkAreaAndTheScaleBoundTheWindows)
{
    const std::vector<long> area = {100, 50, 900, 600};  // x, y, width, height
    ASSERT_NO_FATAL_FAILURE(StartLive(96, area));
    owner->MoveWindowTo(YPoint{700, 450});
    auto* field = new YControl(owner.get(), YString("field"));
    owner->SetClientControl(field);
    owner->InvalidateWindow();
    Pump();
    EditorDialogOptions options;
    options.windowId = YString("placed");
    options.title = YString("Placed");
    std::unique_ptr<EditorDialog> dialog = BuildEditorDialog(*field, options);
    dialog->ShowModeless();
    ASSERT_NE(ShownModeless(), nullptr);
    const YRect placed = x11->GetWindowRect(dialog.get());
    EXPECT_GE(placed.x0, 100);
    EXPECT_GE(placed.y0, 50);
    EXPECT_LE(placed.x1, 100 + 900 - 1);
    EXPECT_LE(placed.y1, 50 + 600 - 1);
    dialog.reset();
    StopGui();

    ASSERT_NO_FATAL_FAILURE(StartLive(144));
    std::string text;
    for (int32_t i = 0; i < 30; ++i)
        text += "A long message that a box cannot show on one line. ";
    int32_t width = 0;
    RunOpen([&] { ShowInformationBox(*owner, Message(text.c_str()), YString()); },
            [&](YControl& box) { width = x11->GetWindowRect(&box).x1 - x11->GetWindowRect(&box).x0 + 1; });
    EXPECT_EQ(width, 1200);
    StopGui();
}
