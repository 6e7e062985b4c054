// The signal-generator editor's Harmonics zoom and its tool windows driven by the real pointer
// and keyboard of a private X server (xdotool, through XTest), at scale 1: the lower zoomer of
// the Harmonics page moving both bar graphs; "Klang_ö.wav" loaded through the file window, in the
// list of a typed folder by the harmonics generator and the advanced settings, and dropped by
// another client on the advanced settings' one; the analysis marker dragged; a point drawn in
// the custom shape window that Cancel takes back and Ok keeps; and every tool window opened
// inside a work area smaller than the screen. Each step is checked on the generator and on the
// windows' pixels, several pictures against their goldens of the "signalgen" area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioFileDialogBinding.h"
#include "audio/editor/CustomShapeWindow.h"
#include "audio/editor/EditorWindowTestSupport.h"
#include "audio/editor/HarmonicBarGraph.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/ShapeView.h"
#include "audio/editor/SignalGeneratorEditor.h"
#include "audio/editor/StepSequencerWindow.h"
#include "audio/generator/ShapeTables.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YScrollBar.h"
#include "controls/standard/YZoomer.h"
#include "core/testsupport/TextConversions.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "graphs/editor/YGraphEditor.h"
#include "testsupport/AudioFixtures.h"
#include "testsupport/TestData.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"
#include "windows/browser/LoadAudioFileDialog.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/browser/YFileWindow.h"
// The display fixture and the drag source last: they bring Xlib, whose macros would break the
// headers above.
#include "platform/X11DragSourceTestSupport.h"
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

constexpr const char* Area = "signalgen";

// A saw tooth of 200 Hz at 48 kHz, 0.2 s, as a 16-bit WAV file.
std::string SawToothWav()
{
    std::string data;
    for (int32_t i = 0; i < 9600; ++i)
        data += testsupport::Le16(uint16_t(int16_t(std::lrint(((i % 240) / 120.0 - 1.0) * 0.8 * 32767))));
    return testsupport::WavFile({}, data);
}

class ToolWindowsInputDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        BuildShapeTables();
        screen.width = 1600;
        screen.height = 1000;
        savedLoader = GetAudioFileLoader();
        BindAudioFileDialogLoader();
    }
    void TearDown() override
    {
        StyledDisplayTest::TearDown();
        BindAudioFileLoader(savedLoader);
    }
    void ReleaseWindows() override
    {
        harmonicsWindow.reset();
        window.reset();
    }

    // The editor in its 800 x 500 window, shown and painted, the pointer away; the server's
    // root names the work area when the test gives one.
    void ShowEditor()
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96, workArea));
        MakeBuiltInStyle();
        window = MakeEditorWindow(Root(), *style, YPoint{800, 500}, editor);
        window->ShowWindow();
        ParkPointer();
    }
    // The harmonics generator window of the editor at 860, 20, beside the editor's window.
    HarmonicsGeneratorWindow& ShowHarmonicsWindow()
    {
        harmonicsWindow = std::make_unique<HarmonicsGeneratorWindow>(Generator(), *editor);
        harmonicsWindow->SetFlag(ControlFlag::autosavestate, false);
        harmonicsWindow->ShowWindow();
        harmonicsWindow->MoveNativeWindowTo(YPoint{860, 20});
        ParkPointer();
        return *harmonicsWindow;
    }
    YSignalGenerator& Generator() { return *editor->generator; }
    // The pointer in the screen's last pixel, away from every window, so no control shows hover.
    void ParkPointer() { Xdotool({"mousemove", std::to_string(screen.width - 1), std::to_string(screen.height - 1)}); }

    // The real pointer over a point of a control (its own pixels; its middle by default).
    void MoveTo(YControl& control, YPoint at = YPoint{-1, -1})
    {
        if (at.x < 0)
            at = YPoint{control.GetSize().x / 2, control.GetSize().y / 2};
        const YPoint origin = control.GetWindowOrigin();
        Xdotool({"mousemove", "--window", WindowId(*control.GetWindow()), std::to_string(origin.x + at.x),
                 std::to_string(origin.y + at.y)});
    }
    void Click(YControl& control, YPoint at = YPoint{-1, -1}, int32_t repeat = 1)
    {
        MoveTo(control, at);
        Xdotool({"click", "--repeat", std::to_string(repeat), "--delay", "60", "1"});
    }
    // A left-button drag from a point of the control by dx, dy pixels in steps.
    void Drag(YControl& control, YPoint from, int32_t dx, int32_t dy, int32_t steps)
    {
        MoveTo(control, from);
        Xdotool({"mousedown", "1"});
        for (int32_t i = 0; i < steps; ++i)
            Xdotool({"mousemove_relative", "--", std::to_string(dx / steps), std::to_string(dy / steps)});
        Xdotool({"mouseup", "1"});
    }
    // The pixels of a control as its window shows them now.
    YBitmap Shown(YControl& control) { return testsupport::Crop(Capture(*control.GetWindow()), PixelRect(control)); }
    YControl& Find(YControl& window, const char* id)
    {
        YControl* found = window.FindById(YString::FromLatin1(id));
        if (found == nullptr)
            throw YException(YString::FromLatin1(id) + YString(" is missing"));
        return *found;
    }
    void ExpectTheGolden(YControl& window, const std::string& name)
    {
        ParkPointer();
        const YBitmap shown = Capture(window);
        testsupport::ContactSheet::For(Area).Add(name, shown);
        testsupport::CompareWithGolden(shown, Area, name);
    }

    // The act runs inside the modal loop of the dialog that the owner opens next, once that
    // dialog is on the screen.
    void WhenDialogOpens(YControl& owner, std::function<void(YControl& dialog)> act)
    {
        WhenShown([&owner] { return owner.FindOpenDialog(); }, std::move(act));
    }
    // In the audio file window: the folder typed into the path field (the characters beyond
    // ASCII slowly, since xdotool lends each a spare key only until the next), Enter, the first
    // file of the list clicked, then Ok.
    void ChooseTheFirstFileOfATypedFolder(YControl& dialog, const std::string& asciiPart, const std::string& rest)
    {
        auto& files = dynamic_cast<YFileWindow&>(dialog);
        Click(*files.pathField);
        Xdotool({"key", "--window", WindowId(dialog), "ctrl+a"});
        XdotoolLive({"type", "--delay", "10", asciiPart});
        XdotoolLive({"type", "--delay", "150", rest});
        EXPECT_EQ(files.pathField->GetText().ToUTF8StdString(), asciiPart + rest) << "typed as it stands";
        Xdotool({"key", "--window", WindowId(dialog), "Return"});
        YFileListBox& list = *files.selector->GetFileList();
        ASSERT_GE(list.GetCount(), 1) << "the typed folder is listed";
        const YRect row = list.GetItemRect(0);
        Click(list, YPoint{(row.x0 + row.x1) / 2, (row.y0 + row.y1) / 2});
        Click(*files.okButton);
    }

    // In the audio file window: the URI list dropped onto the file list, under the pointer, by
    // an XDND source on the server; the window takes its first file as the chosen one.
    void DropOnTheFileList(YControl& dialog, const std::string& uris)
    {
        auto& files = dynamic_cast<YFileWindow&>(dialog);
        YFileListBox& list = *files.selector->GetFileList();
        const YRect screenRect = System()->GetWindowRect(&dialog);
        const YPoint origin = list.GetWindowOrigin();
        const YPoint at{origin.x + list.GetSize().x / 2, origin.y + list.GetSize().y / 2};
        MoveTo(list);
        // The source opens its connection on the display of the environment.
        const char* previous = std::getenv("DISPLAY");
        const std::string saved = previous != nullptr ? previous : "";
        setenv("DISPLAY", server->GetDisplayName().c_str(), 1);
        {
            platform::DragSource source(uris);
            const auto serve = [&](int32_t) {
                Pump();
                while (source.Handle()) {
                }
            };
            const auto handle = static_cast<Window>(x11->GetNativeHandle(&dialog));
            source.Send(handle, "XdndEnter", 5l << 24, static_cast<long>(source.Atom("text/uri-list")), 0, 0);
            source.Send(handle, "XdndPosition", 0, (long(screenRect.x0 + at.x) << 16) | long(screenRect.y0 + at.y),
                        CurrentTime, static_cast<long>(source.Atom("XdndActionCopy")));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return source.status.has_value(); }, serve));
            source.Send(handle, "XdndDrop", 0, CurrentTime, 0, 0);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return source.finished.has_value(); }, serve));
            EXPECT_EQ(source.finished.value_or(false), true) << "the file window took the file";
        }
        if (previous != nullptr)
            setenv("DISPLAY", saved.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    AudioFileLoader savedLoader = nullptr;
    std::unique_ptr<YControl> window;
    SignalGeneratorEditor* editor = nullptr;  // owned by the window
    std::unique_ptr<HarmonicsGeneratorWindow> harmonicsWindow;
};

// The Harmonics page's lower zoomer, used by its zoom button, the wheel and a drag of its
// thumb: both bar graphs show the range it gives, bar for bar in the same columns.
TEST_F(ToolWindowsInputDisplay, TheLowerZoomerMovesBothBarGraphs)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    Click(*dynamic_cast<YButton*>(editor->FindById(YString("rect"))));
    Click(*editor->convertButton);
    ASSERT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    Generator().Count = 32;
    editor->harmonics->UpdateHarmonicsAxis();
    editor->Actualise();
    ParkPointer();

    HarmonicGraphSet& set = editor->harmonics->harmonics;
    YGraphEditor& upper = *set.magnitudesEditor;
    YGraphEditor& lower = *set.phasesEditor;
    YZoomer& zoomer = *lower.zoomerX;
    ASSERT_TRUE(zoomer.IsShownInTree(true));
    const GraphZoomState& zoom = Generator().Zoom;
    // Both graphs over the zoomer's window, and the same bar under each column of the plots.
    const auto expectBothFollow = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_DOUBLE_EQ(zoom.MinX, zoomer.GetViewPosition());
        EXPECT_DOUBLE_EQ(zoom.MaxX, zoomer.GetViewPosition() + zoomer.GetViewSize());
        for (YGraphEditor* graph : {&upper, &lower}) {
            EXPECT_DOUBLE_EQ(graph->viewMinX.Get(), zoom.MinX);
            EXPECT_DOUBLE_EQ(graph->viewMaxX.Get(), zoom.MaxX);
        }
        ASSERT_EQ(upper.plotRect.x0, lower.plotRect.x0);
        ASSERT_EQ(upper.plotRect.x1, lower.plotRect.x1);
        const int32_t upperY = (upper.plotRect.y0 + upper.plotRect.y1) / 2;
        const int32_t lowerY = (lower.plotRect.y0 + lower.plotRect.y1) / 2;
        for (int32_t px = upper.plotRect.x0; px <= upper.plotRect.x1; px += 7)
            EXPECT_EQ(set.levelBars.BarAt(YPoint{px, upperY}), set.phaseBars.BarAt(YPoint{px, lowerY})) << px;
    };

    const YBitmap levelsWhole = Shown(upper);
    const YBitmap phasesWhole = Shown(lower);
    Click(*zoomer.ZoomInControl);
    Click(*zoomer.ZoomInControl);
    ParkPointer();
    EXPECT_LT(zoomer.GetViewSize(), 0.7) << "two steps in";
    expectBothFollow("zoomed in");
    EXPECT_GT(testsupport::DifferingPixels(Shown(upper), levelsWhole), 0) << "the levels are drawn zoomed";
    EXPECT_GT(testsupport::DifferingPixels(Shown(lower), phasesWhole), 0) << "the phases are drawn zoomed";
    const int32_t firstShown = set.levelBars.BarAt(YPoint{upper.plotRect.x0 + 2, upper.plotRect.y1 - 2});

    // A wheel notch up over the zoomer's horizontal bar moves the window toward the end.
    double at = zoomer.GetViewPosition();
    MoveTo(*zoomer.ScrollBar);
    Xdotool({"click", "4"});
    EXPECT_GT(zoomer.GetViewPosition(), at) << "the wheel scrolls";
    expectBothFollow("wheel");

    // The thumb dragged 60 pixels to the right.
    at = zoomer.GetViewPosition();
    YScrollBar& bar = *zoomer.ScrollBar;
    Drag(bar, YPoint{(bar.GetThumbStart() + bar.GetThumbEnd()) / 2, bar.GetSize().y / 2}, 60, 0, 3);
    EXPECT_GT(zoomer.GetViewPosition(), at) << "the thumb scrolls";
    expectBothFollow("thumb");
    EXPECT_GT(set.levelBars.BarAt(YPoint{upper.plotRect.x0 + 2, upper.plotRect.y1 - 2}), firstShown)
        << "later harmonics in view";
    ExpectTheGolden(*window, "input-harmonics-zoomed-1.0");
}

// "Load file" in the harmonics generator: the folder "Klänge" typed into the file window and
// "Klang_ö.wav" chosen there load the sample, which the window shows; the path is stored as
// UTF-8 in the generator and in the window's presets. The sample is not analysed yet.
TEST_F(ToolWindowsInputDisplay, TheHarmonicsGeneratorLoadsAFileFromATypedFolder)
{
    testsupport::TempFolder dir("signalgen-load-");
    const std::string wav = dir.Write("Klänge/Klang_ö.wav", SawToothWav());
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    HarmonicsGeneratorWindow& harmonics = ShowHarmonicsWindow();
    try {
        EXPECT_FALSE(Find(harmonics, "Sample").IsVisible()) << "only \"Load file\" before";
        const float analysed = Generator().SampleMagnitudes[1];
        WhenDialogOpens(
            harmonics, [&](YControl& dialog) { ChooseTheFirstFileOfATypedFolder(dialog, dir.Path() + "/Kl", "änge"); });
        Click(Find(harmonics, "File"));
        ASSERT_EQ(Generator().AnalysisSample.frames, 9600);
        EXPECT_EQ(Generator().SampleFilePath.ToUTF8StdString(), wav);
        EXPECT_NE(wav.find("Kl\xC3\xA4nge/Klang_\xC3\xB6.wav"), std::string::npos) << "the name in UTF-8";
        EXPECT_TRUE(Find(harmonics, "Sample").IsVisible());
        EXPECT_TRUE(Find(harmonics, "SampleAveraging").IsVisible());
        EXPECT_EQ(harmonics.sampleLayer.sample, &Generator().AnalysisSample);
        EXPECT_EQ(Generator().SampleMagnitudes[1], analysed) << "loading does not analyse";
        ExpectTheGolden(harmonics, "input-harmonics-loaded-1.0");

        // The window's own preset, written as a file: the path as UTF-8 bytes.
        YElement preset("Preset");
        YString name;
        ASSERT_TRUE(harmonics.SavePreset(preset, 0, &harmonics, true, name));
        const std::string file = dir.Path() + "/preset.xml";
        SaveXmlDocumentFile(preset, testsupport::FromSystemPath(file), false, SameBytes::Rewrite);
        const std::string saved = testsupport::ReadFileBytes(file);
        EXPECT_NE(saved.find("SampleFilePath=\"" + wav + "\""), std::string::npos) << saved;
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

// "Load sample" in the advanced settings: "Klang_ö.wav" chosen in the file window, in the list
// of a typed folder or dropped from another client, becomes the custom sample, which enables
// "Depth" and "Clear sample" and changes the wave once the depth is turned up.
TEST_F(ToolWindowsInputDisplay, TheAdvancedWindowLoadsACustomSampleChosenOrDroppedInTheFileWindow)
{
    testsupport::TempFolder dir("signalgen-sample-");
    dir.Write("Klänge/Klang_ö.wav", SawToothWav());
    const struct {
        const char* way;
        std::function<void(YControl& dialog)> choose;
    } ways[] = {
        {"typed folder",
         [&](YControl& dialog) { ChooseTheFirstFileOfATypedFolder(dialog, dir.Path() + "/Kl", "änge"); }},
        // A file manager's URI: the characters beyond ASCII percent-encoded.
        {"dropped file",
         [&](YControl& dialog) {
             DropOnTheFileList(dialog, "file://" + dir.Path() + "/Kl%C3%A4nge/Klang_%C3%B6.wav\r\n");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        StopGui();
        ASSERT_NO_FATAL_FAILURE(ShowEditor());
        try {
            Click(*Find(*editor, "Advanced").GetClientControl());
            ASSERT_NE(editor->advancedWindow, nullptr);
            YControl& advanced = *editor->advancedWindow;
            advanced.MoveNativeWindowTo(YPoint{20, 20});  // wider than the room beside the editor
            ParkPointer();
            YControl& depth = Find(advanced, "Depth");
            YControl& clear = Find(advanced, "Clear");
            EXPECT_FALSE(depth.IsEffectivelyEnabled());
            EXPECT_FALSE(clear.IsEffectivelyEnabled());
            const YBitmap depthBefore = Shown(depth);
            const std::vector<float> sineWave(Generator().Wave, Generator().Wave + 8192);

            WhenDialogOpens(advanced, way.choose);
            Click(Find(advanced, "Load"));
            ParkPointer();
            EXPECT_TRUE(Generator().CustomSampleLoaded);
            EXPECT_TRUE(depth.IsEffectivelyEnabled());
            EXPECT_TRUE(clear.IsEffectivelyEnabled());
            EXPECT_GT(testsupport::DifferingPixels(Shown(depth), depthBefore), 0) << "\"Depth\" drawn enabled";

            Generator().Edited.Depth = 1;
            Generator().ApplySettings();
            Generator().Rebuild();
            EXPECT_NE(std::vector<float>(Generator().Wave, Generator().Wave + 8192), sineWave) << "the sample is used";
        } catch (const YException& e) {
            FAIL() << e.message.ToUTF8StdString();
        }
    }
}

// The analysis marker of the "Sample" graph dragged by the pointer: the position follows the
// pointer's way, every step analyses and writes its message into the log, and the marker and
// the analysed period are drawn anew.
TEST_F(ToolWindowsInputDisplay, TheAnalysisMarkerFollowsTheDragAndAnalyses)
{
    testsupport::TempFolder dir("signalgen-marker-");
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    Generator().SampleFilePath = testsupport::FromSystemPath(dir.Write("saw.wav", SawToothWav()));
    HarmonicsGeneratorWindow& harmonics = ShowHarmonicsWindow();
    ASSERT_EQ(Generator().AnalysisSample.frames, 9600) << "the stored path loads";
    try {
        YGraphEditor& sample = *harmonics.sampleGraph;
        ASSERT_TRUE(sample.IsShownInTree(true));
        const YBitmap sampleBefore = Shown(sample);
        const YBitmap periodBefore = Shown(*harmonics.periodGraph);
        const double width = double(sample.plotRect.x1 - sample.plotRect.x0);
        const double start = Generator().SamplePosition;
        const YPoint line{int32_t(std::lrint(harmonics.positionMarker.LineColumn())),
                          (sample.plotRect.y0 + sample.plotRect.y1) / 2};
        MoveTo(sample, line);
        Xdotool({"mousedown", "1"});
        for (int32_t step = 1; step <= 3; ++step) {
            Xdotool({"mousemove_relative", "--", "30", "0"});
            EXPECT_NEAR(Generator().SamplePosition, start + step * 30 / width, 1.5 / width) << step;
            EXPECT_FALSE(Generator().AnalysisMessage.IsEmpty()) << step;
            EXPECT_EQ(harmonics.logEdit->GetText(), Generator().AnalysisMessage) << step;
        }
        Xdotool({"mouseup", "1"});
        ParkPointer();
        EXPECT_TRUE(Generator().SampleAvailable);
        EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics) << "an analysis leaves the Harmonics mode";
        EXPECT_TRUE(editor->harmonicsPage->IsVisible()) << "the editor shows the Harmonics page";
        EXPECT_TRUE(editor->harmonicsModeButton->IsOn());
        EXPECT_GT(Generator().EditedHarmonics.Magnitudes[1], 0.0f);
        EXPECT_EQ(Generator().WorkingHarmonics.Magnitudes[1], Generator().EditedHarmonics.Magnitudes[1]) << "applied";
        EXPECT_GT(testsupport::DifferingPixels(Shown(sample), sampleBefore), 0) << "the marker moved";
        EXPECT_GT(testsupport::DifferingPixels(Shown(*harmonics.periodGraph), periodBefore), 0) << "a period shown";
        ExpectTheGolden(harmonics, "input-marker-dragged-1.0");
        ExpectTheGolden(*window, "input-marker-analysed-editor-1.0");
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

// The custom shape window opened by the Custom panel's "Edit": a double click on its graph
// draws a point, which reaches the wave at once; Cancel puts the shape and the wave back as
// they were when the window opened and closes it, Ok keeps the point.
TEST_F(ToolWindowsInputDisplay, ThePointerDrawsACustomShapePointThatCancelTakesBackAndOkKeeps)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    Generator().Edited.EnvelopeDepth = 1;  // the wave is the custom shape alone
    Generator().ApplySettings();
    Generator().Rebuild();
    editor->Actualise();
    Pump();
    YEnvelope& shape = Generator().CustomShape;
    const auto points = [&shape] {
        std::vector<std::pair<double, double>> out;
        for (int32_t i = 0; i < shape.GetPointCount(); ++i)
            out.emplace_back(shape.GetPoint(i).x, shape.GetPoint(i).y);
        return out;
    };
    const auto wave = [this] { return std::vector<float>(Generator().Wave, Generator().Wave + 8192); };
    const auto original = points();
    const std::vector<float> originalWave = wave();
    const YBitmap viewBefore = Shown(*editor->shapeView);
    try {
        YControl& edit = Find(Find(*editor, "Custom"), "edit");
        // Opens the window beside the editor's and draws a point a quarter across and near the
        // top of its plot.
        const auto openAndDraw = [&]() -> YControl& {
            Click(edit);
            EXPECT_NE(editor->customShapeWindow, nullptr);
            if (editor->customShapeWindow == nullptr)
                throw YException(YString("no custom shape window"));
            YControl& window = *editor->customShapeWindow;
            window.MoveNativeWindowTo(YPoint{860, 20});
            Pump();
            YGraphEditor& graph = *dynamic_cast<CustomShapeWindow&>(window).editor;
            const YBitmap graphBefore = Shown(graph);
            const YRect& plot = graph.plotRect;
            Click(graph, YPoint{plot.x0 + (plot.x1 - plot.x0) / 4, plot.y0 + (plot.y1 - plot.y0) / 10}, 2);
            ParkPointer();
            EXPECT_EQ(shape.GetPointCount(), int32_t(original.size()) + 1) << "a point drawn";
            EXPECT_NE(wave(), originalWave) << "the wave follows the drawing";
            EXPECT_GT(testsupport::DifferingPixels(Shown(graph), graphBefore), 0) << "the graph shows it";
            EXPECT_GT(testsupport::DifferingPixels(Shown(*editor->shapeView), viewBefore), 0) << "so does the view";
            return window;
        };

        YControl& cancelled = openAndDraw();
        ExpectTheGolden(cancelled, "input-custom-shape-drawn-1.0");
        Click(Find(cancelled, "Cancel"));
        ParkPointer();
        EXPECT_EQ(points(), original) << "Cancel puts the shape back";
        EXPECT_EQ(wave(), originalWave) << "and the wave";
        EXPECT_EQ(testsupport::DifferingPixels(Shown(*editor->shapeView), viewBefore), 0);
        EXPECT_TRUE(editor->customShapeWindow == nullptr || !editor->customShapeWindow->IsShownInTree(true))
            << "Cancel closes the window";

        YControl& kept = openAndDraw();
        const auto drawn = points();
        const std::vector<float> drawnWave = wave();
        Click(Find(kept, "Ok"));
        ParkPointer();
        EXPECT_EQ(points(), drawn) << "Ok keeps the point";
        EXPECT_EQ(wave(), drawnWave);
        EXPECT_TRUE(editor->customShapeWindow == nullptr || !editor->customShapeWindow->IsShownInTree(true))
            << "Ok closes the window";
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

// With a work area smaller than the screen (a panel at the right and at the bottom) and the
// editor's window in its lower right corner, every tool window its buttons open lies inside the
// work area.
TEST_F(ToolWindowsInputDisplay, TheToolWindowsOpenInsideASmallerWorkArea)
{
    const YRect area{0, 0, 1199, 859};
    workArea = {long(area.x0), long(area.y0), long(area.x1 - area.x0 + 1), long(area.y1 - area.y0 + 1)};
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    const YRect shown = System()->GetWindowRect(window.get());
    window->MoveNativeWindowTo(YPoint{area.x1 - (shown.x1 - shown.x0) - 10, area.y1 - (shown.y1 - shown.y0) - 10});
    Pump();
    try {
        // Each window opened by its button, checked, and closed (it covers the editor's buttons).
        const auto expectInside = [&](YControl& button, const std::function<YControl*()>& held, const char* name) {
            Click(button);
            YControl* opened = held();
            ASSERT_NE(opened, nullptr) << name;
            ASSERT_TRUE(opened->IsShownInTree(true)) << name;
            const YRect r = System()->GetWindowRect(opened);
            EXPECT_TRUE(r.x0 >= area.x0 && r.y0 >= area.y0 && r.x1 <= area.x1 && r.y1 <= area.y1)
                << name << " at " << r.x0 << ", " << r.y0 << " .. " << r.x1 << ", " << r.y1;
            opened->CloseWindow();
            Pump();
        };
        expectInside(
            *Find(*editor, "Advanced").GetClientControl(), [&] { return editor->advancedWindow; }, "advanced settings");
        expectInside(
            Find(Find(*editor, "Custom"), "edit"), [&] { return editor->customShapeWindow; }, "custom shape");
        expectInside(
            Find(Find(*editor, "Step"), "edit"), [&] { return editor->stepSequencerWindow.get(); }, "step sequencer");
        Click(*editor->harmonicsModeButton);
        expectInside(
            *editor->harmonics->generatorButton, [&] { return editor->harmonicsWindow; }, "harmonics generator");
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

}  // namespace
