// The person's check of the envelope menu's file tools by real input on the X11 window system of
// a private server: a CSV export under a typed non-ASCII name, checked on disk, and its import
// with "Replace existing points" on and off, the menu staying open throughout as it does in the
// program (shown modally over the editor); the level analyser loading a WAV file from a typed
// folder, its points checked on the envelope and its picture against its golden of the graphs
// area (QUARRIO_UPDATE_GOLDEN=1 rewrites it) and on the area's contact sheet. A CSV file dropped
// onto the import window by an XDND source; the step sequencer's preset and a formula through
// the CLIPBOARD of another client (xclip).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "windows/browser/YFileWindow.h"
#include "audio/AudioFileDialogBinding.h"
#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "audio/graphs/YStepSequence.h"
#include "graphs/tools/GraphExpressionDialog.h"
#include "testsupport/DisplayWait.h"
#include "windows/dialogs/EditDialogs.h"
#include "testsupport/AudioFixtures.h"
#include "windows/browser/LoadAudioFileDialog.h"
// The fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayFixture.h"
#include "platform/X11DragSourceTestSupport.h"

namespace {

class EnvelopeFilesDisplay : public EnvelopeToolWindowsDisplayTest {
protected:
    void SetUp() override
    {
        EnvelopeToolWindowsDisplayTest::SetUp();
        // Room for the whole menu beside the editor.
        screen.width = 1920;
        screen.height = 1080;
        savedLoader = GetAudioFileLoader();
        BindAudioFileDialogLoader();
    }
    void TearDown() override
    {
        EnvelopeToolWindowsDisplayTest::TearDown();
        BindAudioFileLoader(savedLoader);
    }
    // The menu is open and on the screen.
    void ExpectTheMenuOpen(const char* after)
    {
        EXPECT_TRUE(menu->TestFlag(ControlFlag::WindowOpen)) << after;
        EXPECT_TRUE(IsShown(*menu)) << after;
        EXPECT_EQ(FindNewestOpenDialog(), menu.get()) << after;
    }
    static std::vector<std::pair<double, double>> PairsOf(const YEnvelope& envelope)
    {
        std::vector<std::pair<double, double>> out;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            out.emplace_back(envelope.GetPoint(i).x, envelope.GetPoint(i).y);
        return out;
    }
    // The text handed to xclip, which then owns the clipboard.
    void GiveToClipboard(const std::string& text)
    {
        const std::string file = folder.Write("clip.txt", text);
        Xclip({"-i", file});
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return !x11->GetDisplay().OwnsClipboard(); }, [&](int32_t ms) { Take(ms); }));
    }

    AudioFileLoader savedLoader = nullptr;
};

using Pairs = std::vector<std::pair<double, double>>;

TEST_F(EnvelopeFilesDisplay, AnExportUnderATypedNameImportsBackWhileTheMenuStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu({EnvelopePoint(0, 0), EnvelopePoint(0.5, 1), EnvelopePoint(1, 0.25)}, false));
    const std::string name = "H\xC3\xBC"
                             "llkurve_\xC3\xBC.csv";  // "Hüllkurve_ü.csv"
    const Pairs exported{{0, 0}, {0.5, 1}, {1, 0.25}};
    const auto import = [this, &name](bool replace) { ImportFromMenu(folder.Path(), name, replace); };

    bool ran = false;
    WhenOpen(
        [&](YControl&) {
            ran = true;
            // The export: the folder and then the name typed, Ok.
            WhenOpen([&](YControl& window) {
                auto& files = dynamic_cast<YFileWindow&>(window);
                ASSERT_NE(files.fileNameField, nullptr);
                TypeFolder(files, folder.Path());
                Click(window, *files.fileNameField);
                Key(window, "ctrl+a");
                XdotoolLive({"type", "--delay", "150", name});
                EXPECT_EQ(files.fileNameField->GetText().ToUTF8StdString(), name);
                Click(window, *files.okButton);
            });
            Click(*menu, *menu->exportButton);
            EXPECT_EQ(testsupport::ReadFileBytes(folder / name),
                      "0.000000;0.000000\r\n0.500000;1.000000\r\n1.000000;0.250000\r\n");
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{name}) << "the name on disk in UTF-8, nothing else";
            ExpectTheMenuOpen("the export");

            // Mirrored, then the file imported over them with "Replace" on: the exported points.
            Click(*menu, *menu->mirrorYButton);
            EXPECT_EQ(PairsOf(Points()), (Pairs{{0, 1}, {0.5, 0}, {1, 0.75}}));
            import(true);
            EXPECT_EQ(PairsOf(Points()), exported);
            ExpectTheMenuOpen("the import");

            // "Replace" off: the file's points join the three already there.
            Click(*menu, *menu->mirrorYButton);
            import(false);
            Pairs joined = PairsOf(Points());
            ASSERT_EQ(joined.size(), 6u);
            for (const auto& pair : Pairs{{0, 1}, {0.5, 0}, {1, 0.75}, {0, 0}, {0.5, 1}, {1, 0.25}}) {
                bool found = false;
                for (const auto& point : joined)
                    found = found || (std::abs(point.first - pair.first) < 1e-9 && point.second == pair.second);
                EXPECT_TRUE(found) << pair.first << ";" << pair.second;
            }
            ExpectTheMenuOpen("the added import");
            menu->EndModal(ModalCancel);
        },
        nullptr, true);
    menu->ShowModal();
    EXPECT_TRUE(ran);
}

// A mono 32-bit float WAV of 3 s at 8 kHz: a 400 Hz tone whose level in the 10 ms window k of
// the first second is (k + 1) / 125 (a sample of each period at its crest), falling off after.
std::string RampingToneWav()
{
    constexpr int32_t Rate = 8000;
    std::vector<float> samples(3 * Rate);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int32_t window = int32_t(i / 80);
        const double level = window < 100 ? (window + 1) / 125.0 : 0.8 * std::exp(-(window - 100) / 60.0);
        samples[i] = float(level * std::sin(3.141592653589793 * double(i % 20) / 10));
    }
    std::string data(samples.size() * sizeof(float), '\0');
    std::memcpy(data.data(), samples.data(), data.size());
    return testsupport::WavFile({3, 1, Rate, 32}, data);
}

TEST_F(EnvelopeFilesDisplay, TheAnalyserLoadsAWavFromATypedFolderIntoThePoints)
{
    folder.Write("Audio/tone.wav", RampingToneWav());
    folder.Write("Audio/notes.txt", "not audio\n");
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    bool loaded = false;
    WhenOpen([&](YControl& window) {
        auto& analyser = dynamic_cast<YSampleLevelAnalyzer&>(window);
        EXPECT_FALSE(analyser.graphEditor->TestFlag(ControlFlag::Visible)) << "no audio yet";
        WhenOpen(
            [&](YControl& files) {
                auto& chooser = dynamic_cast<YFileWindow&>(files);
                TypeFolder(chooser, folder / "Audio");
                EXPECT_LT(chooser.selector->GetFileList()->FindByName(YString("notes.txt")), 0) << "audio files only";
                ASSERT_NO_FATAL_FAILURE(ClickFile(chooser, "tone.wav"));
                Click(files, *chooser.okButton);
            },
            &window);
        Click(window, *analyser.loadButton);
        loaded = analyser.sample.frames == 3 * 8000;
        ASSERT_TRUE(loaded) << analyser.sample.frames;
        EXPECT_TRUE(analyser.graphEditor->TestFlag(ControlFlag::Visible));
        // Start 0 and End 1 s in windows of 10 ms: 100 points over the envelope's x range, each at
        // its window's level against the loudest, which reaches the top.
        YEnvelope& points = Points();
        ASSERT_EQ(points.GetPointCount(), 100);
        for (int32_t k = 0; k < 100; ++k) {
            EXPECT_NEAR(points.GetPoint(k).x, k / 100.0, 1e-12) << k;
            EXPECT_NEAR(points.GetPoint(k).y, (k + 1) / 100.0, 1e-6) << k;
        }
        window.MoveNativeWindowTo(YPoint{20, 20});
        Settle(window);
        const YBitmap shown = Capture(window);
        testsupport::ContactSheet::For("graphs").Add("level-analyser-loaded-1", shown);
        testsupport::CompareWithGolden(shown, "graphs", "level-analyser-loaded-1");
        ClickOk(window);
    });
    Click(*menu, *menu->analyseButton);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Points().GetPointCount(), 100) << "Close keeps the points";
}

// The drag source connects to the private server named by DISPLAY.
class DisplayFor {
public:
    explicit DisplayFor(const std::string& name)
    {
        if (const char* previous = std::getenv("DISPLAY"))
            saved = previous;
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~DisplayFor()
    {
        if (saved.has_value())
            setenv("DISPLAY", saved->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> saved;
};

class EnvelopeCsvDropDisplay : public EnvelopeFilesDisplay {};

// A CSV file dropped onto the import window's file list is chosen as a double click chooses it:
// the window ends with Ok and the file's points replace the three. An audio file dropped by
// mistake, which the list does not show, is refused: the file selected before (the last import's)
// is not taken for it, the window stays open, and Cancel leaves the points.
TEST_F(EnvelopeCsvDropDisplay, AFileDroppedOnTheImportWindowIsImported)
{
    struct Case {
        const char* file;
        std::string bytes;
        bool chosen;
        Pairs expected;
    };
    const Case cases[] = {
        {"Ramp.csv", "0;0.25\r\n0.5;0.75\r\n1;0.5\r\n", true, {{0, 0.25}, {0.5, 0.75}, {1, 0.5}}},
        {"Take.wav", RampingToneWav().substr(0, 400), false, {{0, 0.5}, {0.5, 0.5}, {1, 0.5}}},
    };
    folder.Write("Drops/Other.csv", "0;1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dropped = folder.Write(std::string("Drops/") + c.file, c.bytes);
        StopGui();
        ASSERT_NO_FATAL_FAILURE(ShowMenu());
        int32_t result = -1;
        WhenOpen([&](YControl& window) {
            auto& files = dynamic_cast<YFileWindow&>(window);
            YControl& list = *files.selector->GetFileList();
            const YRect screen = System()->GetWindowRect(&window);
            const YPoint origin = list.GetWindowOrigin();
            const YPoint at{origin.x + list.GetSize().x / 2, origin.y + list.GetSize().y / 2};
            DisplayFor display(server->GetDisplayName());
            platform::DragSource source("file://" + dropped + "\r\n");
            const auto serve = [&](int32_t) {
                Pump();
                while (source.Handle()) {
                }
            };
            const auto handle = static_cast<Window>(x11->GetNativeHandle(&window));
            source.Send(handle, "XdndEnter", 5l << 24, static_cast<long>(source.Atom("text/uri-list")), 0, 0);
            source.Send(handle, "XdndPosition", 0, (long(screen.x0 + at.x) << 16) | long(screen.y0 + at.y), CurrentTime,
                        static_cast<long>(source.Atom("XdndActionCopy")));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return source.status.has_value(); }, serve));
            EXPECT_EQ(source.status.value_or(false), true) << "the list takes files";
            // The information box of the import that follows is closed from inside its loop.
            if (c.chosen)
                WhenOpen([this](YControl& box) { ClickOk(box, ModalButton(box, 1) != nullptr ? 1 : 0); }, &window);
            source.Send(handle, "XdndDrop", 0, CurrentTime, 0, 0);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return source.finished.has_value(); }, serve));
            EXPECT_EQ(source.finished.value_or(!c.chosen), c.chosen) << "the selector took the file";
            Pump();
            EXPECT_EQ(window.IsModalEndRequested(), c.chosen) << "the window ends";
            if (!c.chosen)
                ClickOk(window, 2);
            result = window.GetModalResult();
        });
        Click(*menu, *menu->importButton);
        EXPECT_EQ(result, c.chosen ? 1 : 2);
        EXPECT_EQ(PairsOf(Points()), c.expected);
    }
}

class EnvelopeToolsClipboardDisplay : public EnvelopeFilesDisplay {};

// The step sequencer's Copy (with Alt: as XML) puts its preset on the clipboard, where another
// client reads it; the text changed there and pasted back sets the steps, which Ok turns into points.
TEST_F(EnvelopeToolsClipboardDisplay, TheStepSequencersPresetGoesOutAndComesBackChanged)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    std::string copied;
    WhenOpen([&](YControl& window) {
        auto& sequencer = dynamic_cast<YStepSequence&>(window);
        // Alt held: the preset as XML, which the other client can change.
        Xdotool({"keydown", "alt"});
        ClickItem(window, "Copy");
        Xdotool({"keyup", "alt"});
        copied = Xclip({"-o"});
        std::string changed = copied;
        // Four steps, the first and the last of them set (the steps at 0 are left out).
        const std::string count = "Count=\"8\"";
        const size_t at = changed.find(count);
        ASSERT_NE(at, std::string::npos) << copied;
        changed.replace(at, count.size(), "Count=\"4\" Item0=\"0.125\" Item3=\"0,875\"");
        ASSERT_NO_FATAL_FAILURE(GiveToClipboard(changed));
        ASSERT_NO_FATAL_FAILURE(ClickItem(window, "Paste"));
        EXPECT_EQ(sequencer.countValue.GetValue(), 4);
        ClickOk(window);
    });
    Click(*menu, *menu->stepSequencerButton);
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(PairsOf(Points()), (Pairs{{0, 0.125}, {0.25, 0}, {0.5, 0}, {0.75, 0.875}, {1, 0.875}}));
}

// A formula given to the clipboard by another client and pasted into the expression tool's edit
// with Ctrl+V replaces the points; Ok keeps them.
TEST_F(EnvelopeToolsClipboardDisplay, AFormulaPastedIntoTheExpressionToolReplacesThePoints)
{
    ASSERT_NO_FATAL_FAILURE(ShowMenu());
    ASSERT_NO_FATAL_FAILURE(GiveToClipboard("1-x*x"));
    WhenOpen([&](YControl& window) {
        auto& dialog = dynamic_cast<EditorDialog&>(window);
        Click(window, *dialog.Edit);
        Xdotool({"keydown", "ctrl"});
        Key(window, "v");
        Xdotool({"keyup", "ctrl"});
        Take(50);
        EXPECT_EQ(dialog.Edit->GetText().ToUTF8StdString(), "1-x*x");
        ClickOk(window);
    });
    Click(*menu, *menu->expressionButton);
    YEnvelope& points = Points();
    ASSERT_EQ(points.GetPointCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(points.GetPoint(i).y, 1 - (i / 15.0) * (i / 15.0), 1e-9) << i;
}

}  // namespace
