// Envelope point files on a real file system, with the boxes and the file window answered from
// inside their loops as a user would answer them.

#include "graphs/tools/EnvelopeCsvFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "core/PathCodec.h"
#include "core/YFileStream.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "testsupport/TestData.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
#include "graphs/tools/EnvelopeToolTestHelpers.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

namespace fs = std::filesystem;

using envelopetooltest::Point;

// Flags expected on a point made from coordinates alone. The 1 beside it in the expected points is
// such a point's type.
constexpr uint8_t New = EnvelopePoint::NewPointFlags;

// Each test works on a graph whose envelope has known ranges and two recognisable points, with a
// temporary folder for the files and a main window that owns the boxes.
class EnvelopeCsvTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
        ResetEnvelope();
    }
    void TearDown() override
    {
        // The window is a member and would outlive the base's tear-down, so it is released first,
        // in the reverse order of SetUp.
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    // Ranges 0..2 and -1..1, two old points with flags and types of their own.
    void ResetEnvelope()
    {
        YEnvelope& e = Envelope();
        e.DeleteAllPoints();
        // The clamping cases rest on these ranges: an infinite x comes in as 2, and -1e400 as y
        // comes in as -1.
        e.MinX = 0;
        e.MaxX = 2;
        e.MinY = -1;
        e.MaxY = 1;
        EnvelopePoint first(0.25, 0.75);
        // A comparison can tell this kept point from an imported one at the same place, because
        // flags and type are compared as well as coordinates.
        first.Flags = EnvelopePoint::EndPointFlags;
        first.Type = EnvelopeStairs;
        EnvelopePoint second(1.75, -0.5);
        second.Type = EnvelopeSines;
        e.AppendPoint(first);
        e.AppendPoint(second);
    }
    YEnvelope& Envelope() { return *graph.GetEnvelope(); }
    std::vector<Point> Points() { return envelopetooltest::PointsOf(Envelope()); }
    YString Path(const std::string& relative) { return PathFromSystem(dir / relative); }
    // Imports the file's bytes and answers the box that follows; returns its message.
    std::string Import(const std::string& bytes, ReplacePoints replace)
    {
        dir.Write("in.csv", bytes);
        const size_t before = Answered().size();
        // The answer is lined up before the call, since the box opens and is answered while
        // ImportEnvelopeCsvFrom is still running.
        AnswerNext(DialogAnswer::Press("Button0"));
        ImportEnvelopeCsvFrom(*owner, graph, Path("in.csv"), replace);
        // One more answered box is required: an import that stays silent or shows two boxes gives
        // "no box" and fails the caller's comparison.
        if (Answered().size() != before + 1)
            return "no box";
        return Answered().back().message.ToUTF8StdString();
    }
    // Makes count pairs with x rising in steps of 1/count from 0 and staying below 1, so that
    // nothing is clamped: Lines(20) runs from 0 over 0.05 to 0.95.
    static std::string Lines(int32_t count)
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += std::to_string(double(i) / count) + ";0.5\n";
        return text;
    }

    std::unique_ptr<YControl> owner;
    EnvelopeGraph graph;
    testsupport::TempFolder dir;
};

TEST_F(EnvelopeCsvTest, ExportWritesSixDecimalsAndCrLfWithoutAMinusOnZero)
{
    Envelope().DeleteAllPoints();
    Envelope().AppendPoint(EnvelopePoint(0, 0));
    Envelope().AppendPoint(EnvelopePoint(1, 0.5));
    ExportEnvelopeCsvTo(*owner, graph, Path("out.csv"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "out.csv"), "0.000000;0.000000\r\n1.000000;0.500000\r\n");

    YMemoryStream lines;
    Envelope().DeleteAllPoints();
    // With six decimals this y prints as "-0.000000" and must lose its sign.
    Envelope().AppendPoint(EnvelopePoint(0.275, -0.0000004));
    Envelope().AppendPoint(EnvelopePoint(0.5, -0.25));
    // This y sits at the edge of rounding: the double nearest to 0.0000005 is slightly smaller, so
    // it rounds to zero and not to 0.000001, and the sign goes as well.
    Envelope().AppendPoint(EnvelopePoint(0.75, -0.0000005));
    WriteEnvelopeCsv(Envelope(), lines);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines.GetData()), size_t(lines.GetLength())),
              "0.275000;0.000000\r\n0.500000;-0.250000\r\n0.750000;0.000000\r\n");
    EXPECT_TRUE(Answered().empty()) << "no box after a good export";

    Envelope().DeleteAllPoints();
    ExportEnvelopeCsvTo(*owner, graph, Path("empty.csv"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "empty.csv"), "") << "no points, an empty file";
}

TEST_F(EnvelopeCsvTest, AFailedExportShowsTheErrorAndLeavesEverythingAsItWas)
{
    // Two ways to fail: the first target exists but is a folder with a file inside, the second
    // lies in a folder that does not exist.
    fs::create_directory(dir / "taken.csv");
    dir.Write("taken.csv/inside", "kept");
    const std::vector<Point> before = Points();
    for (const std::string& target : {std::string("taken.csv"), std::string("missing/out.csv")}) {
        // Each failing export opens a box of its own, so each round needs its own answer; the
        // count of 2 after the loop confirms it.
        AnswerNext(DialogAnswer::Press("Button0"));
        ExportEnvelopeCsvTo(*owner, graph, Path(target));
        ASSERT_FALSE(Answered().empty()) << target;
        EXPECT_EQ(Answered().back().title, YString("Error")) << target;
        EXPECT_FALSE(fs::exists(dir / (target + ".~tmp"))) << target;
    }
    EXPECT_EQ(Answered().size(), 2u);
    EXPECT_TRUE(fs::is_directory(dir / "taken.csv"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "taken.csv/inside"), "kept");
    EXPECT_FALSE(fs::exists(dir / "missing")) << "no folder is made";
    EXPECT_EQ(Points(), before);

    // A good export over an old file replaces it whole.
    dir.Write("old.csv", std::string(1000, 'z'));
    // The 1000 old bytes outnumber the 39 new ones, so writing over them without cutting the file
    // would leave a tail of z.
    ExportEnvelopeCsvTo(*owner, graph, Path("old.csv"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "old.csv"), "0.250000;0.750000\r\n1.750000;-0.500000\r\n");
}

// Two cases show how the separator is chosen. "0,5;0,7" splits at the ';' although a ',' comes
// earlier, and the commas then count as decimal points, giving 0.5 and 0.7. "0.5;0.7;9" splits at
// the first ';', so y is read from "0.7;9" and the number ends at the second one.
TEST_F(EnvelopeCsvTest, ImportReadsSeparatorsLineEndsAndClampsAndSkipsWhatHasNoPair)
{
    const std::vector<Point> old = Points();
    // These bytes contain line ends and zero bytes but no ';', ',' or tab, so no line yields a
    // pair. The string is built with the array's size less the closing zero, since a plain C
    // string would end at the first zero byte inside.
    const char binary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0\xff\xfe";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Point> expected;  // empty: the old points, unchanged
        int32_t count;
    } cases[] = {
        {"nan skipped", "nan;0.5\r\n0.5;0.5\r\n0.5;NaN\r\n", {{0.5, 0.5, New, 1}}, 1},
        {"only nan", "nan;0.5\r\n", {}, 0},
        {"inf", "inf;0.5", {{2, 0.5, New, 1}}, 1},
        {"-inf", "-infinity;0.25", {{0, 0.25, New, 1}}, 1},
        {"overflow", "1e400;-1e400", {{2, -1, New, 1}}, 1},
        {"decimal commas", "0,5;0,7", {{0.5, 0.7, New, 1}}, 1},
        {"third field", "0.5;0.7;9", {{0.5, 0.7, New, 1}}, 1},
        {"header", "x;y\n", {{0, 0, New, 1}}, 1},
        {"y clamped", "0.5;2\n", {{0.5, 1, New, 1}}, 1},
        {"comma, tab, none", "0.2,0.3\n0.4\t0.6\n0.7 0.8\n", {{0.2, 0.3, New, 1}, {0.4, 0.6, New, 1}}, 2},
        {"CR LF", "0.1;0.2\r\n0.3;0.4\r\n", {{0.1, 0.2, New, 1}, {0.3, 0.4, New, 1}}, 2},
        {"LF", "0.1;0.2\n0.3;0.4\n", {{0.1, 0.2, New, 1}, {0.3, 0.4, New, 1}}, 2},
        {"CR only", "0.1;0.2\r0.3;0.4\r", {{0.1, 0.2, New, 1}, {0.3, 0.4, New, 1}}, 2},
        {"no final end", "0.1;0.2\r\n0.3;0.4", {{0.1, 0.2, New, 1}, {0.3, 0.4, New, 1}}, 2},
        {"sorted", "0.3;0.4\n0.1;0.2\n", {{0.1, 0.2, New, 1}, {0.3, 0.4, New, 1}}, 2},
        {"blank lines", "\r\n\n\r\n", {}, 0},
        {"empty", "", {}, 0},
        {"binary", std::string(binary, sizeof(binary) - 1), {}, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the same two points, so an import in one case cannot hide a
        // failure in the next.
        ResetEnvelope();
        const int32_t counter = Envelope().ChangeCounter;
        const std::string message = Import(c.bytes, ReplacePoints::Yes);
        // The box appears even when nothing was read, and then reports 0 points.
        EXPECT_EQ(message, std::to_string(c.count) + " points have been imported.") << c.name;
        if (c.expected.empty()) {
            EXPECT_EQ(Points(), old) << c.name << ": nothing read, nothing replaced";
            // An import without pairs returns before it takes the exclusive lock, so not even the
            // change counter may move.
            EXPECT_EQ(Envelope().ChangeCounter, counter) << c.name;
        } else {
            EXPECT_EQ(Points(), c.expected) << c.name;
        }
    }
}

TEST_F(EnvelopeCsvTest, AddingKeepsTheOldPointsAndStopsAtTheMaximumCount)
{
    // The first line has no ';' and splits at its ',' into 1 and 0.5. The file lists x = 1 before
    // x = 0.5, so the result also shows the sorting between the old points.
    EXPECT_EQ(Import("1,0.5\n0.5;0.1\n", ReplacePoints::No), "2 points have been imported.");
    EXPECT_EQ(Points(), (std::vector<Point>{{0.25, 0.75, EnvelopePoint::EndPointFlags, EnvelopeStairs},
                                            {0.5, 0.1, New, 1},
                                            {1, 0.5, New, 1},
                                            {1.75, -0.5, New, EnvelopeSines}}));
    graph.maximumPoints = 10;
    // Four points are present and ten are allowed, so 10 - 4 = 6 of the twenty lines fit.
    EXPECT_EQ(Import(Lines(20), ReplacePoints::No), "6 points have been imported.");
    EXPECT_EQ(Envelope().GetPointCount(), 10);
    // With replace the old points are deleted before the room is worked out, so all ten places are
    // free.
    EXPECT_EQ(Import(Lines(20), ReplacePoints::Yes), "10 points have been imported.");
    EXPECT_EQ(Envelope().GetPointCount(), 10);
    // The tenth of the twenty lines has x = 9/20 = 0.45; taking the last ten would end at 0.95.
    EXPECT_EQ(Envelope().GetPoint(9).x, 0.45) << "the first pairs of the file";
}

TEST_F(EnvelopeCsvTest, FilesTooLargeAreRefusedBeforeTheEnvelopeIsTouched)
{
    const std::vector<Point> old = Points();
    {
        // The inner scope creates an empty file and closes it before it is resized.
        std::ofstream big(dir / "big.csv", std::ios::binary);
    }
    // One MiB above the 16 MiB limit, so the size check refuses the file before its content is
    // read.
    fs::resize_file(dir / "big.csv", 17u << 20);
    AnswerNext(DialogAnswer::Press("Button0"));
    ImportEnvelopeCsvFrom(*owner, graph, Path("big.csv"), ReplacePoints::Yes);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].title, YString("Error"));
    EXPECT_EQ(Answered()[0].message.ToUTF8StdString(),
              "The file \"" + (dir / "big.csv") + "\" is too large to import.");
    EXPECT_EQ(Points(), old);

    // At 13 bytes a line this file has about 852,000 bytes, far below the byte limit, so here the
    // number of pairs is what refuses it. The exception leaves the reader while pairs are still
    // being collected, before replace deletes a point.
    const std::string refused = Import(Lines(MaximumCsvPairs + 1), ReplacePoints::Yes);
    EXPECT_EQ(refused, "The file \"" + (dir / "in.csv") + "\" is too large to import.");
    EXPECT_EQ(Points(), old);

    // The limit itself is accepted, since only a pair after the 65536th is refused.
    EXPECT_EQ(Import(Lines(MaximumCsvPairs), ReplacePoints::Yes), "65536 points have been imported.");
    EXPECT_EQ(Envelope().GetPointCount(), MaximumCsvPairs);
}

TEST_F(EnvelopeCsvTest, ImportedPointsReachTheChangeEventOnce)
{
    struct Seen : YEventReceiver {
        int32_t changes = 0;
        void On(EnvelopeChangeArgs&) { ++changes; }
    } seen;
    Envelope().OnChange.Connect(&seen, &Seen::On);
    Import("0.5;0.5\n", ReplacePoints::Yes);
    // Deleting, appending and sorting all happen under one lock, and the graph is told once after
    // its release.
    EXPECT_EQ(seen.changes, 1);
    Import("", ReplacePoints::Yes);
    EXPECT_EQ(seen.changes, 1) << "nothing read, nothing told";
    // The receiver is a local and dies before the fixture's graph, so it leaves the event first.
    Envelope().OnChange.Disconnect(&seen);
}

TEST_F(EnvelopeCsvTest, TheFileWindowsExportAndImportWithReplaceOnAndOff)
{
    // Export: the typed name gets ".csv".
    InspectThenAnswer<YFileWindow>(
        [this](YFileWindow& window) {
            // Both modes build the window under the same name, so the export window has this id
            // too.
            EXPECT_EQ(window.GetId(), YString("File_ImportCSV"));
            EXPECT_EQ(window.GetCaptionText(), YString("Export a CSV file"));
            window.selector->SelectPath(Path(""));
            // The umlauts take the name through the conversion between YString and the file
            // system's paths, and the file is then looked up by its UTF-8 name.
            window.fileNameField->SetText(YString(u"Hüllkurve_ü"));
        },
        DialogAnswer::Press("ok"));
    RunEnvelopeCsvExport(*owner, graph);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "Hüllkurve_ü.csv"), "0.250000;0.750000\r\n1.750000;-0.500000\r\n");

    // Import with "Replace" switched off: the points come twice.
    Envelope().DeleteAllPoints();
    // Its x lies between the two exported points, so the merged result must hold it in the middle.
    Envelope().AppendPoint(EnvelopePoint(1, 1));
    // -1 is not a state read from the box, so the later check for 1 also fails when the step below
    // never reaches it.
    int8_t shown = -1;
    // This runs while RunEnvelopeCsvImport waits in its file window. The locals captured by
    // reference are still alive then, and a failing ASSERT leaves just the lambda, not the test.
    RunSoon([&] {
        auto* window = dynamic_cast<YFileWindow*>(FindOpenDialog());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetCaptionText(), YString("Import a CSV file"));
        auto* box = dynamic_cast<YCheckBox*>(window->customPanel->FindById(YString("Replace")));
        ASSERT_NE(box, nullptr);
        shown = box->GetState();
        box->Toggle();
        window->selector->SelectPath(Path("Hüllkurve_ü.csv"));
        // The information box opens after the file window has closed, so its answer must be
        // waiting before Ok is pressed.
        AnswerNext(DialogAnswer::Press("Button0"));
        ControlEventArgs args;
        args.sender = window->okButton;
        window->okButton->ClickEvent.ExecuteImmediately(args);
    });
    RunEnvelopeCsvImport(*owner, graph);
    EXPECT_EQ(shown, 1) << "on by default";
    // The file carries coordinates alone, so the points that went out and came back have a new
    // point's flags and type.
    EXPECT_EQ(Points(), (std::vector<Point>{{0.25, 0.75, New, 1}, {1, 1, New, 1}, {1.75, -0.5, New, 1}}));
    EXPECT_EQ(Answered().back().message, YString("2 points have been imported."));

    // Cancel changes nothing.
    const std::vector<Point> before = Points();
    AnswerNext(DialogAnswer::Escape());
    RunEnvelopeCsvImport(*owner, graph);
    EXPECT_EQ(Points(), before);
}

}  // namespace
