// The person's check of the envelope menu's file tools by real input on the X11 window system of
// a private server: a CSV export under a typed non-ASCII name, checked on disk, and its import
// with "Replace existing points" on and off, the menu staying open throughout as it does in the
// program (shown modally over the editor); the level analyser loading a WAV file from a typed
// folder, its points checked on the envelope and its picture against its golden of the graphs
// area (QUARRIO_UPDATE_GOLDEN=1 rewrites it) and on the area's contact sheet.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "windows/browser/YFileWindow.h"
#include "audio/AudioFileDialogBinding.h"
#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "testsupport/AudioFixtures.h"
#include "windows/browser/LoadAudioFileDialog.h"
// The fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayFixture.h"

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
    AudioFileLoader savedLoader = nullptr;

    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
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
            EXPECT_EQ(ReadBytes(folder / name), "0.000000;0.000000\r\n0.500000;1.000000\r\n1.000000;0.250000\r\n");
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
            menu->EndModal(2);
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

}  // namespace
