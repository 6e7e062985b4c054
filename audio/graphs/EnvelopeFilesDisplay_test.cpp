// The person's check of the envelope menu's file tools by real input on the X11 window system of
// a private server: a CSV export under a typed non-ASCII name, checked on disk, and its import
// with "Replace existing points" on and off, the menu staying open throughout as it does in the
// program (shown modally over the editor).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "windows/browser/YFileWindow.h"
// The fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayFixture.h"

namespace {

class EnvelopeFilesDisplay : public EnvelopeToolWindowsDisplayTest {
protected:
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

}  // namespace
