// The person's check of the file selection window in the built-in style on the X11 window system
// of a private server (software painter): the window in open mode with one file type and in save
// mode with three (the filter button, the "Filename" row) over a fixture folder, with a folder
// current, a file selected, a per-folder font and the list's icons, at scales 1.0, 1.5 and 2.0.
// Each capture is compared with its golden under testdata/golden/browser/ (QUARRIO_UPDATE_GOLDEN=1
// rewrites them) and goes on test-output/browser/contact-sheet.png; the same window painted
// headless gives the same pixels. No shown text depends on the temporary folder: the tree's root
// row reads "Root" and the path field shows the folder relative to it. Then xdotool and the
// keyboard alone use a live window at scales 1.0 and 1.5.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/YFileListItem.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "gui/YClipboard.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "tests/controls/StandardControlsDisplayTest.h"
#include "platform/X11DragSourceTestSupport.h"

namespace {

using browsertest::FixtureTree;
using browsertest::SettingsForm;
using namespace controlsdisplay;

constexpr const char* Area = "browser";

class FileWindowDisplayBase : public StandardControlsDisplayTest {
protected:
    void SetUp() override
    {
        StandardControlsDisplayTest::SetUp();
        // "Library": "Keys" (bold, ranked first) holding "Pad" and the takes, "Drums" holding
        // "Kick.wav" and "Snare.wav", "FX" and a few files beside them.
        for (const char* folder : {"Keys/Pad", "Drums", "FX"})
            fixture.Folder(std::string("Library/") + folder);
        fixture.DirSettings("Library/Keys", SettingsForm::Xml, {{"priority", "-1"}, {"font", "BOLD"}});
        for (const char* file : {"Keys/Take 1.wav", "Keys/Take 2.wav", "Keys/Take 10.wav", "Keys/Notes.txt",
                                 "Keys/Cover.png", "Drums/Kick.wav", "Drums/Snare.wav", "Mix.wav"})
            fixture.File(std::string("Library/") + file, "RIFF");
        audio.Add(YString("Audio files"), YString("wav;flac"));
        three.Add(YString("Audio files"), YString("wav;flac"));
        three.Add(YString("Text files"), YString("txt"));
        three.Add(YString("All files"), YString());
        // The window at scale 2 is wider than the usual screen: the server gets room for it.
        screen.width = 2560;
        screen.height = 1600;
    }
    void ReleaseWindows() override
    {
        fileWindow.reset();
        StandardControlsDisplayTest::ReleaseWindows();
    }

    // The owner, then the file window over it in the mode, "Keys" current and "Take 2.wav"
    // selected, shown modelessly.
    YFileWindow& ShowFileWindow(double dpi, FileWindowMode mode, const NamedStringLists& types)
    {
        MakeWindow("owner", YPoint{200, 100}, dpi);
        Show();
        fileWindow = std::make_unique<YFileWindow>(*window, YString("Display"), mode, YString("Choose a take"), &types,
                                                   fixture.Path("Library"), YFileSelector::StandardFlags);
        fileWindow->SetFolder(YString("Keys"), true);
        fileWindow->SetFileName(YString("Take 2.wav"), true);
        fileWindow->ShowModeless();
        if (x != nullptr) {
            // The pointer rests in the screen's last pixel, away from every control: no hover.
            XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
            XSync(x, False);
        }
        Pump();
        StillCursors();
        return *fileWindow;
    }
    // The focused edit shows its cursor and the others none, painted now: the blink timer follows
    // the wall clock, so a capture would otherwise catch either phase. The capture follows at
    // once.
    void StillCursors()
    {
        std::vector<YControl*> pending{fileWindow.get()};
        while (!pending.empty()) {
            YControl* control = pending.back();
            pending.pop_back();
            if (auto* edit = dynamic_cast<YEdit*>(control))
                edit->BlinkPhase = edit == fileWindow->GetFocusedControl() ? 1 : 0;
            for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
                pending.push_back(control->GetChildren()[i]);
        }
        // Painted without taking messages: a blink tick taken now would change the phase again.
        fileWindow->InvalidateTree();
        fileWindow->UpdateWindow();
        if (x11 != nullptr) {
            XSync(x11->GetDisplay().GetXDisplay(), False);
            XSync(x, False);
        }
    }

    FixtureTree fixture;
    NamedStringLists audio;
    NamedStringLists three;
    std::unique_ptr<YFileWindow> fileWindow;
};

class FileWindowDisplay : public FileWindowDisplayBase {};

TEST_F(FileWindowDisplay, OpenAndSaveWindowsAtEachScale)
{
    for (double dpi : Dpis) {
        testsupport::StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& { return ShowFileWindow(dpi, FileWindowMode::Open, audio); }, dpi, Area,
            Name("file-open", dpi));
        testsupport::StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& { return ShowFileWindow(dpi, FileWindowMode::Save, three); }, dpi, Area,
            Name("file-save", dpi));
    }
}

class FileWindowInputDisplay : public FileWindowDisplayBase {
protected:
    void StartFileWindow(double dpi, FileWindowMode mode)
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowFileWindow(dpi, mode, audio);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*fileWindow)}));
        Pump();
    }
    YFileListBox& List() { return *fileWindow->selector->GetFileList(); }
    // xdotool's arguments that move to the middle of a row of the file list.
    std::vector<std::string> OnRow(int32_t index)
    {
        const YRect row = List().GetItemRect(index);
        const YPoint origin = List().GetWindowOrigin();
        return {"mousemove", "--window", WindowId(*fileWindow), std::to_string(origin.x + (row.x0 + row.x1) / 2),
                std::to_string(origin.y + (row.y0 + row.y1) / 2)};
    }
    std::vector<std::string> OnControl(YControl& control)
    {
        const YRect r = PixelRect(control);
        return {"mousemove", "--window", WindowId(*fileWindow), std::to_string((r.x0 + r.x1) / 2),
                std::to_string((r.y0 + r.y1) / 2)};
    }
    int32_t RowOf(const char* name) { return List().FindByName(YString::FromLatin1(name)); }
    void KeyInFileWindow(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(*fileWindow), name}));
    }
    bool Closed() { return !fileWindow->TestFlag(ControlFlag::WindowOpen); }
};

// A click on a file fills the name, a typed name replaces it, "Ok" closes with 1; a double click
// on a file in open mode closes at once.
TEST_F(FileWindowInputDisplay, ClicksTypingAndDoubleClicksByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartFileWindow(dpi, FileWindowMode::Save));
        const int32_t take10 = RowOf("Take 10.wav");
        ASSERT_GE(take10, 0);
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnRow(take10)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        Pump();
        EXPECT_EQ(fileWindow->fileNameField->GetText(), YString("Take 10.wav")) << "the click fills the name";
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*fileWindow->fileNameField)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("ctrl+a"));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--window", WindowId(*fileWindow), "Overdub"}));
        Pump();
        EXPECT_EQ(fileWindow->GetFileName(), YString("Overdub")) << "two extensions: none appended";
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*fileWindow->okButton)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        Pump();
        EXPECT_TRUE(Closed());
        EXPECT_EQ(fileWindow->GetModalResult(), ModalOk);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartFileWindow(dpi, FileWindowMode::Open));
        const int32_t take1 = RowOf("Take 1.wav");
        ASSERT_GE(take1, 0);
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnRow(take1)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        Pump();
        EXPECT_TRUE(Closed()) << "a double click on a file closes the window";
        EXPECT_EQ(fileWindow->GetModalResult(), ModalOk);
        EXPECT_EQ(fileWindow->GetFileName(), YString("Take 1.wav"));
        StopGui();
    }
}

// Keyboard only: the name typed into the focused "Filename" field and Enter save; in open mode
// the list's keys pick a file and Enter opens it; Esc cancels.
TEST_F(FileWindowInputDisplay, TheKeyboardAlone)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartFileWindow(dpi, FileWindowMode::Save));
        EXPECT_EQ(fileWindow->GetFocusedControl(), fileWindow->fileNameField) << "save mode starts in the name";
        // Tab from the path field reaches the tree, the list, the name and "Ok" in that order.
        fileWindow->pathField->SetFocus();
        Pump();
        const std::vector<YControl*> stops{fileWindow->pathField, fileWindow->selector->GetTree(), &List(),
                                           fileWindow->fileNameField, fileWindow->okButton};
        std::vector<int32_t> firstVisit(stops.size(), -1);
        for (int32_t press = 0; press < 30; ++press) {
            for (size_t i = 0; i < stops.size(); ++i)
                if (firstVisit[i] < 0 && fileWindow->GetFocusedControl() == stops[i])
                    firstVisit[i] = press;
            ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("Tab"));
            Pump();
        }
        for (size_t i = 0; i < stops.size(); ++i)
            EXPECT_GE(firstVisit[i], 0) << "stop " << i << " is reached";
        for (size_t i = 1; i < stops.size(); ++i)
            EXPECT_LT(firstVisit[i - 1], firstVisit[i]) << "stop " << i << " after stop " << i - 1;
        fileWindow->fileNameField->SetFocus();
        Pump();
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("ctrl+a"));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--window", WindowId(*fileWindow), "Bounce"}));
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("Return"));
        Pump();
        EXPECT_TRUE(Closed());
        EXPECT_EQ(fileWindow->GetModalResult(), ModalOk);
        EXPECT_EQ(fileWindow->GetFileName(), YString("Bounce"));
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartFileWindow(dpi, FileWindowMode::Open));
        EXPECT_EQ(fileWindow->GetFocusedControl(), &List()) << "open mode starts in the file list";
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("Home"));
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("Down"));
        Pump();
        EXPECT_EQ(fileWindow->GetFileName(), YString("Take 2.wav")) << "natural order: Take 1, Take 2, Take 10";
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("Return"));
        Pump();
        EXPECT_TRUE(Closed());
        EXPECT_EQ(fileWindow->GetModalResult(), ModalOk);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartFileWindow(dpi, FileWindowMode::Open));
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("Escape"));
        Pump();
        EXPECT_TRUE(Closed());
        EXPECT_EQ(fileWindow->GetModalResult(), ModalCancel);
        StopGui();
    }
}

// A folder pasted into the path field with Ctrl+V and taken with Enter is opened; Ctrl+A, Ctrl+C
// in the name field puts the name on the clipboard.
TEST_F(FileWindowInputDisplay, PathsAndNamesThroughTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(StartFileWindow(96, FileWindowMode::Save));
    YClipboard::SetText(fixture.Path("Library/Drums"));
    ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*fileWindow->pathField)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    for (const char* key : {"ctrl+a", "ctrl+v", "Return"})
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow(key));
    Pump();
    EXPECT_EQ(fileWindow->GetFolder(), fixture.Path("Library/Drums")) << "the pasted folder is opened";
    EXPECT_EQ(fileWindow->pathField->GetText(), YString("Drums")) << "and shown relative to the root";
    EXPECT_FALSE(Closed()) << "Enter in the path field is no Ok";

    ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*fileWindow->fileNameField)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    ASSERT_NO_FATAL_FAILURE(KeyInFileWindow("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--window", WindowId(*fileWindow), "Groove"}));
    for (const char* key : {"ctrl+a", "ctrl+c"})
        ASSERT_NO_FATAL_FAILURE(KeyInFileWindow(key));
    Pump();
    EXPECT_EQ(YClipboard::GetText(), YString("Groove"));
    StopGui();
}

// Two files dropped onto the selector by an XDND source on the server: the first is selected in
// its folder and chosen, which closes the window with 1.
TEST_F(FileWindowInputDisplay, DroppedFilesChooseTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartFileWindow(96, FileWindowMode::Open));
    const YRect screenRect = System()->GetWindowRect(fileWindow.get());
    const YRect row = List().GetItemRect(0);
    const YPoint origin = List().GetWindowOrigin();
    const int32_t px = origin.x + (row.x0 + row.x1) / 2, py = origin.y + (row.y0 + row.y1) / 2;
    ASSERT_NO_FATAL_FAILURE(Xdotool(OnRow(0)));
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", server->GetDisplayName().c_str(), 1);
    {
        platform::DragSource source("file://" + fixture.Sys("Library/Drums/Snare.wav") + "\r\nfile://" +
                                    fixture.Sys("Library/Drums/Kick.wav") + "\r\n");
        const auto serve = [&](int32_t) {
            Pump();
            while (source.Handle()) {
            }
        };
        const auto handle = static_cast<Window>(NativeId(*fileWindow));
        source.Send(handle, "XdndEnter", 5l << 24, static_cast<long>(source.Atom("text/uri-list")), 0, 0);
        source.Send(handle, "XdndPosition", 0, (long(screenRect.x0 + px) << 16) | long(screenRect.y0 + py), CurrentTime,
                    static_cast<long>(source.Atom("XdndActionCopy")));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return source.status.has_value(); }, serve));
        source.Send(handle, "XdndDrop", 0, CurrentTime, 0, 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return source.finished.has_value(); }, serve));
        EXPECT_EQ(source.finished.value_or(false), true) << "the selector took the files";
        Pump();
    }
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(fileWindow->GetModalResult(), ModalOk);
    EXPECT_EQ(fileWindow->GetFolder(), fixture.Path("Library/Drums"));
    EXPECT_EQ(fileWindow->GetFileName(), YString("Snare.wav"));
    StopGui();
}

}  // namespace
