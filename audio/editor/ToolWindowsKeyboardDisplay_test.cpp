// The signal generator's four tool windows as a person reaches them without the mouse, on a small
// screen and through the clipboard shared with another X client: the real keyboard of a private
// X server (xdotool, through XTest) opens each window from the editor, walks its controls with
// Tab, changes a value with the keys and closes it again; on a screen whose work area leaves
// room below and right of the editor each window opens wholly inside that area; the windows'
// Copy and Paste go through CLIPBOARD (xclip), and text that holds no settings is refused with a
// message and changes nothing; a WAV dragged by another client onto the "Load sample" dialog
// becomes the custom sample. Each step is checked on the generator and on the window's pixels.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/AdvancedSettingsWindow.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/SignalGeneratorEditor.h"
#include "audio/editor/StepSequencerWindow.h"
#include "audio/generator/ShapeTables.h"
#include "controls/ControlDialogs.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControlAttachment.h"
#include "controls/standard/YButton.h"
#include "audio/AudioFileDialogBinding.h"
#include "testsupport/AudioFixtures.h"
#include "testsupport/TestData.h"
#include "windows/browser/LoadAudioFileDialog.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "platform/X11DragSourceTestSupport.h"

namespace {

constexpr const char* Area = "signalgen";

// The error boxes shown while a test runs, caught through the bound dialogs.
std::vector<std::string> errorsShown;

class ToolWindowsKeyboardDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        BuildShapeTables();
        errorsShown.clear();
        previousDialogs = GetControlDialogs();
        ControlDialogs dialogs = previousDialogs;
        dialogs.showErrorBox = [](YControl*, const YString& text, const YString&) {
            errorsShown.push_back(text.ToUTF8StdString());
        };
        BindControlDialogs(dialogs);
    }
    void TearDown() override
    {
        BindControlDialogs(previousDialogs);
        StyledDisplayTest::TearDown();
    }
    void ReleaseWindows() override { window.reset(); }

    // The editor in an 800 x 500 window at the point of a server at scale 1, shown, with the
    // keyboard's focus and the pointer away from every window.
    void ShowEditor(YPoint at = YPoint{20, 20})
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96, workArea));
        MakeBuiltInStyle();
        MakeEditor(at);
        Xdotool({"mousemove", std::to_string(screen.width - 1), std::to_string(screen.height - 1)});
        Xdotool({"windowfocus", "--sync", WindowId(*window)});
    }
    // The editor's window at the point, shown and painted.
    void MakeEditor(YPoint at)
    {
        window = MakeTestWindow(Root(), *style, YString("signalgen"), at, YPoint{800, 500}, YPoint{800, 500});
        editor = new SignalGeneratorEditor(window.get(), YString("editor"));
        window->SetClientControl(editor);
        editor->Actualise();
        window->ShowWindow();
        Pump();
    }
    YSignalGenerator& Generator() { return *editor->generator; }
    static std::string Id(const YControl* control)
    {
        return control == nullptr ? "(none)" : control->GetId().ToUTF8StdString();
    }

    // Tab pressed until the control has the focus of its window; false when the ring passes
    // it by.
    bool TabTo(YControl& control)
    {
        for (int32_t press = 0; press < 60; ++press) {
            if (control.GetWindow()->GetFocusedControl() == &control)
                return true;
            Xdotool({"key", "Tab"});
        }
        return false;
    }
    // The ids of the controls that Tab gives the focus to, from the window's focused one, until
    // the ring is back at it or count presses were made.
    std::vector<std::string> TabRing(YControl& shown, int32_t count)
    {
        std::vector<std::string> ids{Id(shown.GetFocusedControl())};
        YControl* first = shown.GetFocusedControl();
        for (int32_t press = 0; press < count; ++press) {
            Xdotool({"key", "Tab"});
            YControl* focused = shown.GetFocusedControl();
            EXPECT_TRUE(focused != nullptr && focused->IsShownInTree(true) && focused->IsEffectivelyEnabled())
                << Id(focused) << " after " << Id(first) << ": the focus rests on a control that is shown and usable";
            if (focused == first)
                break;
            ids.push_back(Id(focused));
        }
        return ids;
    }
    YControl& Find(YControl& in, const char* id)
    {
        YControl* found = in.FindById(YString::FromLatin1(id));
        if (found == nullptr)
            throw YException(YString::FromLatin1(id) + YString(" is missing"));
        return *found;
    }
    YControl* ItemButton(YControl& in, const char* id)
    {
        for (int32_t i = 0; i < in.GetControlAttachments().GetCount(); ++i)
            if (in.GetControlAttachments()[i]->id.ToUTF8StdString() == id)
                return in.GetControlAttachments()[i]->button;
        return nullptr;
    }
    // A left click in the middle of a control of a shown window.
    void Click(YControl& shown, YControl& control)
    {
        const YRect r = PixelRect(control);
        Xdotool({"mousemove", "--window", WindowId(shown), std::to_string((r.x0 + r.x1) / 2),
                 std::to_string((r.y0 + r.y1) / 2)});
        Xdotool({"click", "1"});
    }
    YBitmap Shown(YControl& shown, YControl& control) { return testsupport::Crop(Capture(shown), PixelRect(control)); }

    // Another client, xclip, offers the text on CLIPBOARD; returns once it owns the selection and
    // our loss of it was taken.
    void OfferOnClipboard(const std::string& text)
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "signalgen-offered.txt";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
        const Window before = XGetSelectionOwner(x, clipboard);
        Xclip({"-i", file.string()});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return XGetSelectionOwner(x, clipboard) != before; },
                                           [&](int32_t ms) { Take(ms); }));
        Pump();
        std::filesystem::remove(file);
    }

    ControlDialogs previousDialogs;
    std::unique_ptr<YControl> window;
    SignalGeneratorEditor* editor = nullptr;  // owned by the window
};

// Each window: its opener reached by Tab and pressed with Return, the focus ring walked through
// its usable controls only (disabled ones are passed by), a value changed with the keys and the
// window closed with Escape or its own button, the focus back on the opener.
TEST_F(ToolWindowsKeyboardDisplay, EachToolWindowOpensWalksChangesAndClosesByTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    try {
        struct Case {
            const char* name;
            std::function<YControl&()> opener;
            std::function<YControl*()> opened;
            // The ring from the focus the window opens with (the Close button has no id), whole
            // or its start only.
            std::vector<std::string> ring;
            bool wholeRing;
            // Changes a value by the keys and checks it on the generator.
            std::function<void(YControl& shown)> change;
            bool kept;  // the same window comes back after closing
        };
        const std::vector<Case> cases = {
            {"advanced",
             [&]() -> YControl& { return *Find(*editor, "Advanced").GetClientControl(); },
             [&] { return editor->advancedWindow; },
             // The caption buttons that take clicks are stops too: each group's Help, the
             // envelope's Wrap and Enable, and the preset bar's buttons in the window's caption.
             {"",         "Normalize", "Invert",   "Crossfading", "Interpolate10",
              "Help",     "Load",      "Help",     "Phase",       "Skew",
              "FullSkew", "Halve",     "Help",     "F",           "1",
              "1phase",   "2",         "2phase",   "3",           "3phase",
              "4",        "4phase",    "5",        "5phase",      "6",
              "6phase",   "7",         "7phase",   "Help",        "Wrap",
              "Enable",   "Help",      "Enable",   "Help",        "Enable",
              "Help",     "Help",      "Previous", "Next",        "Random",
              "Create",   "Copy",      "Paste",    "Random",      "Help"},
             true,
             [&](YControl& shown) {
                 const float sample = Generator().Wave[1000];
                 ASSERT_TRUE(TabTo(Find(shown, "Invert")));
                 const YBitmap box = Shown(shown, Find(shown, "Invert"));
                 Xdotool({"key", "Return"});
                 EXPECT_TRUE(Generator().Invert) << "Enter toggles the focused switch";
                 EXPECT_FLOAT_EQ(Generator().Wave[1000], -sample) << "rebuilt inverted";
                 EXPECT_GT(testsupport::DifferingPixels(Shown(shown, Find(shown, "Invert")), box), 0);
                 ASSERT_TRUE(TabTo(Find(shown, "Skew")));
                 Xdotool({"key", "Up"});
                 EXPECT_GT(Generator().Edited.Skew, 0.0) << "Up turns the focused knob";
                 EXPECT_EQ(Generator().Working.Skew, Generator().Edited.Skew) << "applied";
                 Xdotool({"key", "End"});
                 EXPECT_EQ(Generator().Edited.Skew, 1.0);
                 Xdotool({"key", "Home"});
                 EXPECT_EQ(Generator().Working.Skew, -1.0);
             },
             true},
            {"custom shape",
             [&]() -> YControl& { return Find(Find(*editor, "Custom"), "edit"); },
             [&] { return editor->customShapeWindow; },
             {"EnvelopeEditorGraph", "Ok", "Cancel", "Previous", "Next", "Random", "Create", "Copy", "Paste", "Help"},
             true,
             [&](YControl& shown) {
                 // Ok closes the window keeping the shape (the window edits it in place).
                 const double depth = Generator().Edited.EnvelopeDepth;
                 ASSERT_TRUE(TabTo(Find(shown, "Ok")));
                 Xdotool({"key", "Return"});
                 EXPECT_FALSE(shown.IsShownInTree(true)) << "Ok closes it";
                 EXPECT_EQ(Generator().Edited.EnvelopeDepth, depth);
                 EXPECT_EQ(editor->customShapeWindow, &shown) << "kept until the button's next press";
                 Xdotool({"key", "Return"});  // the focus is back on "edit": a fresh window
                 ASSERT_NE(editor->customShapeWindow, nullptr);
                 EXPECT_TRUE(editor->customShapeWindow->IsShownInTree(true));
             },
             false},
            {"step sequencer",
             [&]() -> YControl& { return Find(Find(*editor, "Step"), "edit"); },
             [&]() -> YControl* { return editor->stepSequencerWindow.get(); },
             {"graph", "", "", "Type0", "Type1", "Type2"},
             false,  // on over its 37 step types
             [&](YControl& shown) {
                 // Shift+Tab from the first stop closes the ring at the last one, the caption's
                 // Help; going on back it reaches "RandomShapes", whose Enter draws new step
                 // shapes.
                 ASSERT_TRUE(TabTo(Find(shown, "graph")));
                 Xdotool({"key", "shift+Tab"});
                 EXPECT_EQ(Id(shown.GetFocusedControl()), "Help");
                 for (int32_t press = 0; press < 12 && Id(shown.GetFocusedControl()) != "RandomShapes"; ++press)
                     Xdotool({"key", "shift+Tab"});
                 EXPECT_EQ(Id(shown.GetFocusedControl()), "RandomShapes");
                 const std::vector<int32_t> types(Generator().Types, Generator().Types + StepCapacity);
                 Xdotool({"key", "Return"});
                 EXPECT_NE(std::vector<int32_t>(Generator().Types, Generator().Types + StepCapacity), types);
             },
             false},
            {"harmonics generator",
             [&]() -> YControl& { return *editor->harmonics->generatorButton; },
             [&] { return editor->harmonicsWindow; },
             {"",         "Harmonicity", "Slope",   "Fullness", "FundamentalMinimum",
              "NewSeed",  "Help",        "Sharpen", "Noise",    "Clean",
              "Compress", "Harmonize",   "Help",    "File",     "Help",
              "Previous", "Next",        "Random",  "Create",   "Copy",
              "Paste",    "Random",      "Help"},
             true,
             [&](YControl& shown) {
                 const auto levels = [&] {
                     const float* m = Generator().EditedHarmonics.Magnitudes;
                     return std::vector<float>(m, m + HarmonicCapacity);
                 };
                 const std::vector<float> before = levels();
                 ASSERT_TRUE(TabTo(Find(shown, "Slope")));
                 Xdotool({"key", "Up"});
                 EXPECT_GT(Generator().EditedHarmonics.Slope, -0.5);
                 EXPECT_EQ(Generator().WorkingHarmonics.Slope, Generator().EditedHarmonics.Slope) << "applied";
                 EXPECT_NE(levels(), before) << "the harmonics follow";
                 const int64_t seed = Generator().Seed;
                 ASSERT_TRUE(TabTo(Find(shown, "NewSeed")));
                 Xdotool({"key", "Return"});
                 EXPECT_NE(Generator().Seed, seed) << "Enter presses \"Random seed\"";
             },
             true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.opened() == nullptr && &c.opener() == editor->harmonics->generatorButton) {
                // The generator's button is on the Harmonics page: its mode button first.
                ASSERT_TRUE(TabTo(*editor->harmonicsModeButton));
                Xdotool({"key", "Return"});
                ASSERT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
            }
            YControl& opener = c.opener();
            ASSERT_TRUE(TabTo(opener));
            Xdotool({"key", "Return"});
            YControl* shown = c.opened();
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(shown->IsShownInTree(true));
            const YBitmap opened = Capture(*shown);
            YControl* first = shown->GetFocusedControl();
            EXPECT_EQ(TabRing(*shown, int32_t(c.ring.size()) - (c.wholeRing ? 0 : 1)), c.ring);
            if (c.wholeRing) {
                EXPECT_EQ(shown->GetFocusedControl(), first) << "the ring closes after its last stop";
            }
            // One press on, the focus ring shows on the next stop.
            Xdotool({"key", "Tab"});
            YControl* next = shown->GetFocusedControl();
            ASSERT_NE(next, nullptr);
            const YRect ring = PixelRect(*next);
            EXPECT_GT(
                testsupport::DifferingPixels(testsupport::Crop(Capture(*shown), ring), testsupport::Crop(opened, ring)),
                0)
                << Id(next) << " shows the focus ring";

            ASSERT_NO_FATAL_FAILURE(c.change(*shown));
            shown = c.opened();
            ASSERT_NE(shown, nullptr);
            Xdotool({"key", "Escape"});
            EXPECT_FALSE(shown->IsShownInTree(true)) << "Escape closes it";
            EXPECT_EQ(window->GetFocusedControl(), &opener) << "the focus is back on the opener";
            if (c.kept) {
                Xdotool({"key", "Return"});
                EXPECT_EQ(c.opened(), shown) << "the same window again";
                EXPECT_TRUE(shown->IsShownInTree(true));
                // Its own Close button, reached by Tab and pressed with Return.
                YControl* close = nullptr;
                for (int32_t press = 0; press < 40 && close == nullptr; ++press) {
                    Xdotool({"key", "Tab"});
                    YControl* focused = shown->GetFocusedControl();
                    if (focused != nullptr && focused->GetId().IsEmpty() && focused->GetParent() == shown)
                        close = focused;
                }
                ASSERT_NE(close, nullptr);
                Xdotool({"key", "Return"});
                EXPECT_FALSE(shown->IsShownInTree(true)) << "Close closes it";
                EXPECT_EQ(window->GetFocusedControl(), &opener);
            } else {
                Xdotool({"key", "Return"});
                YControl* fresh = c.opened();
                ASSERT_NE(fresh, nullptr);
                EXPECT_TRUE(fresh->IsShownInTree(true)) << "a press after Escape opens a new one";
                EXPECT_NE(fresh->GetFocusedControl(), nullptr) << "with the keyboard's focus";
                Xdotool({"key", "Escape"});
                EXPECT_FALSE(fresh->IsShownInTree(true));
            }
        }
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

// The two windows' Copy and Paste through CLIPBOARD, shared with another client (xclip): Copy
// with Alt gives the readable text, a changed text pasted changes the generator and the knob;
// text that holds no settings, pasted into either window or the editor, is refused with a
// message and changes nothing.
TEST_F(ToolWindowsKeyboardDisplay, TheWindowsCopyAndPasteThroughTheClipboardAndRefuseForeignText)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    try {
        struct Case {
            const char* name;
            std::function<YControl*()> open;
            const char* knob;
            double* edited;
            double* working;
            const char* copied;  // the attribute as copied, then as another client changes it
            const char* changed;
            double pasted;
            const char* broken;
        };
        ControlEventArgs args;
        const Case cases[] = {
            {"advanced",
             [&] {
                 editor->OpenAdvancedSettings(args);
                 return editor->advancedWindow;
             },
             "Skew", &Generator().Edited.Skew, &Generator().Working.Skew, "Skew=\"0.25\"", "Skew=\"-0.5\"", -0.5,
             "<YOscillator_AdvancedSettings Skew=\"0.9\""},
            {"harmonics generator",
             [&] {
                 editor->OpenHarmonicsGenerator(args);
                 return editor->harmonicsWindow;
             },
             "Slope", &Generator().EditedHarmonics.Slope, &Generator().WorkingHarmonics.Slope, "Slope=\"0.25\"",
             "Slope=\"0.75\"", 0.75, "Slope=0.9"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            YControl* shown = c.open();
            ASSERT_NE(shown, nullptr);
            Pump();
            *c.edited = 0.25;
            Generator().ApplySettings();
            shown->Actualise();
            YControl* copy = ItemButton(*shown, "Copy");
            YControl* paste = ItemButton(*shown, "Paste");
            ASSERT_NE(copy, nullptr);
            ASSERT_NE(paste, nullptr);
            Xdotool({"keydown", "alt"});
            Click(*shown, *copy);
            Xdotool({"keyup", "alt"});
            const std::string text = Xclip({"-o"});
            const size_t at = text.find(c.copied);
            ASSERT_NE(at, std::string::npos) << text;

            std::string changed = text;
            changed.replace(at, std::strlen(c.copied), c.changed);
            ASSERT_NO_FATAL_FAILURE(OfferOnClipboard(changed));
            const YBitmap knob = Shown(*shown, Find(*shown, c.knob));
            Click(*shown, *paste);
            EXPECT_EQ(*c.edited, c.pasted);
            EXPECT_EQ(*c.working, c.pasted) << "applied";
            EXPECT_GT(testsupport::DifferingPixels(Shown(*shown, Find(*shown, c.knob)), knob), 0) << "the knob turned";
            EXPECT_TRUE(errorsShown.empty());

            ASSERT_NO_FATAL_FAILURE(OfferOnClipboard(c.broken));
            const YBitmap before = Capture(*shown);
            Click(*shown, *paste);
            EXPECT_EQ(*c.edited, c.pasted) << "nothing changed";
            EXPECT_EQ(*c.working, c.pasted);
            EXPECT_EQ(testsupport::DifferingPixels(Capture(*shown), before), 0);
            ASSERT_EQ(errorsShown.size(), 1u) << "a clear refusal";
            EXPECT_NE(errorsShown[0].find("Nothing was changed"), std::string::npos) << errorsShown[0];
            errorsShown.clear();
            shown->CloseWindow();
        }

        // The editor's own paste: the generator refuses the text in the same way.
        Generator().Edited.value = 3;
        Generator().Edited.Smoothness = 0.5;
        Generator().ApplySettings();
        ASSERT_NO_FATAL_FAILURE(OfferOnClipboard("value=11"));
        EXPECT_FALSE(Generator().Presets.ClipboardPaste(window.get()));
        EXPECT_EQ(errorsShown.size(), 1u);
        EXPECT_EQ(Generator().Edited.value, 3.0);
        EXPECT_EQ(Generator().Edited.Smoothness, 0.5);
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

// A WAV file dragged by another client (XDND) onto the file list of the "Load sample" dialog
// becomes the custom sample: the dialog takes the first file dropped, closes, and "Depth" and
// "Clear sample" are usable.
TEST_F(ToolWindowsKeyboardDisplay, AWavDroppedOnTheLoadSampleDialogBecomesTheCustomSample)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    const AudioFileLoader savedLoader = GetAudioFileLoader();
    BindAudioFileDialogLoader();
    testsupport::TempFolder folder;
    folder.Write("Klang_\xC3\xB6.wav", testsupport::WavFile({}, testsupport::SeededSampleBytes(16, false, 4800, 7)));
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", server->GetDisplayName().c_str(), 1);
    try {
        ControlEventArgs args;
        editor->OpenAdvancedSettings(args);
        YControl& shown = *editor->advancedWindow;
        Pump();
        const YBitmap before = Capture(shown);
        ASSERT_FALSE(Find(shown, "Depth").IsEffectivelyEnabled());

        // The drag runs from a timer while the dialog's own loop takes the events.
        platform::DragSource source("file://" + folder.Path() + "/Klang_%C3%B6.wav\r\n");
        YFileWindow* dialog = nullptr;
        bool entered = false, dropped = false;
        int32_t settled = 0;  // ticks with the dialog shown, so that it is laid out
        uint64_t timer = 0;
        timer = x11->StartTimer(0, 0, 10, [&] {
            while (source.Handle()) {
            }
            if (source.finished.has_value()) {
                // The dialog's choice arrives through the event queue, which the program's
                // event timer empties; here this timer does.
                GetGlobalEventDispatcher().Drain();
                return;
            }
            if (dialog == nullptr) {
                dialog = dynamic_cast<YFileWindow*>(shown.FindOpenDialog());
                if (dialog == nullptr)
                    return;
            }
            const auto handle = static_cast<Window>(x11->GetNativeHandle(dialog));
            if (!dialog->IsShownInTree(true) || ++settled < 5)
                return;
            if (!entered) {
                YFileListBox& list = *dialog->selector->GetFileList();
                const YRect screenRect = System()->GetWindowRect(dialog);
                const YPoint at = list.GetWindowOrigin();
                const long px = screenRect.x0 + at.x + list.GetSize().x / 2,
                           py = screenRect.y0 + at.y + list.GetSize().y / 2;
                // The pointer carries the drag: the window takes the files where it is.
                XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, int(px), int(py));
                XSync(x, False);
                source.Send(handle, "XdndEnter", 5l << 24, static_cast<long>(source.Atom("text/uri-list")), 0, 0);
                source.Send(handle, "XdndPosition", 0, (px << 16) | py, CurrentTime,
                            static_cast<long>(source.Atom("XdndActionCopy")));
                entered = true;
            } else if (!dropped && source.status.has_value()) {
                source.Send(handle, "XdndDrop", 0, CurrentTime, 0, 0);
                dropped = true;
            }
        });
        Click(shown, Find(shown, "Load"));  // returns when the dialog has ended
        Pump();
        x11->StopTimer(timer);
        EXPECT_NE(dialog, nullptr) << "the dialog opened";
        EXPECT_TRUE(dropped);
        EXPECT_EQ(source.finished.value_or(false), true) << "the dialog took the file";
        EXPECT_TRUE(Generator().CustomSampleLoaded);
        EXPECT_TRUE(Find(shown, "Depth").IsEffectivelyEnabled());
        EXPECT_TRUE(Find(shown, "Clear").IsEffectivelyEnabled());
        EXPECT_GT(testsupport::DifferingPixels(Capture(shown), before), 0) << "drawn enabled";
    } catch (const YException& e) {
        ADD_FAILURE() << e.message.ToUTF8StdString();
    }
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    BindAudioFileLoader(savedLoader);
}

// A work area that leaves a panel right of and below the screen (1024 x 768), the editor in its
// bottom right corner: each tool window opens over the editor and wholly inside the work area.
class ToolWindowsInASmallWorkArea : public ToolWindowsKeyboardDisplay {
protected:
    void SetUp() override
    {
        ToolWindowsKeyboardDisplay::SetUp();
        screen.width = 1024;
        screen.height = 768;
        workArea = {0, 0, 984, 728};
    }
    static constexpr YPoint Corner{184, 228};  // the editor's window ends at the work area's corner
    const YRect inside{0, 0, 983, 727};
};

TEST_F(ToolWindowsInASmallWorkArea, EachToolWindowOpensInsideIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor(Corner));
    try {
        const YRect editorRect = System()->GetWindowRect(window.get());
        ASSERT_EQ(editorRect.x1, inside.x1);
        ASSERT_EQ(editorRect.y1, inside.y1);
        struct Case {
            const char* name;
            std::function<YControl&()> opener;
            std::function<YControl*()> opened;
        } cases[] = {
            {"advanced", [&]() -> YControl& { return *Find(*editor, "Advanced").GetClientControl(); },
             [&] { return editor->advancedWindow; }},
            {"custom shape", [&]() -> YControl& { return Find(Find(*editor, "Custom"), "edit"); },
             [&] { return editor->customShapeWindow; }},
            {"step sequencer", [&]() -> YControl& { return Find(Find(*editor, "Step"), "edit"); },
             [&]() -> YControl* { return editor->stepSequencerWindow.get(); }},
            {"mode", [&]() -> YControl& { return *editor->harmonicsModeButton; }, [] { return nullptr; }},
            {"harmonics generator", [&]() -> YControl& { return *editor->harmonics->generatorButton; },
             [&] { return editor->harmonicsWindow; }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.opener().SetFocus();
            Pump();
            Xdotool({"key", "Return"});
            YControl* shown = c.opened();
            if (shown == nullptr)
                continue;
            ASSERT_TRUE(shown->IsShownInTree(true));
            const YRect r = System()->GetWindowRect(shown);
            EXPECT_TRUE(r.x0 >= inside.x0 && r.y0 >= inside.y0 && r.x1 <= inside.x1 && r.y1 <= inside.y1)
                << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1;
            EXPECT_TRUE(r.x0 < editorRect.x1 && r.x1 > editorRect.x0 && r.y0 < editorRect.y1 && r.y1 > editorRect.y0)
                << "over its editor";
            const YBitmap pixels = Capture(*shown);
            EXPECT_EQ(pixels.width, r.x1 - r.x0 + 1) << "wholly shown";
            Xdotool({"key", "Escape"});
        }
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

// The picture a person sees: the editor in the corner with the advanced settings over it, moved
// in from the screen's edges.
TEST_F(ToolWindowsInASmallWorkArea, TheAdvancedSettingsOverTheEditorInTheCorner)
{
    ExpectTheGoldenOfWindows(
        [this]() -> std::vector<YControl*> {
            MakeEditor(Corner);
            ControlEventArgs args;
            editor->OpenAdvancedSettings(args);
            Pump();
            return {window.get(), editor->advancedWindow};
        },
        96, Area, "workarea-advanced-1");
}

}  // namespace
