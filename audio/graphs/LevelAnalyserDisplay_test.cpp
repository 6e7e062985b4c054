// The person's check of the level analyser in the built-in style on the X11 window system of a
// private server, at scales 1.0, 1.5 and 2.0: the window with three seconds of a decaying
// two-tone signal loaded and its "Start" and "End" lines moved in, compared with its golden of
// the graphs area (QUARRIO_UPDATE_GOLDEN=1 rewrites them), put on the area's contact sheet and
// painted the same headless. On a server of its own, xdotool's pointer drags the "End" line, then the "Start" line, and
// the envelope follows.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

constexpr const char* Area = "graphs";

class LevelAnalyserDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { analyser.reset(); }

    // The analyser with the signal loaded and the lines at 0.4 s and 2.2 s, shown.
    YSampleLevelAnalyzer& ShowAnalyser()
    {
        graph.SetEnvelope(&envelope, false);
        analyser = std::make_unique<YSampleLevelAnalyzer>(Root(), graph);
        analyser->SetFlag(ControlFlag::autosavestate, false);
        analyser->SetWindowStyle(style.get());
        YSampleBuffer& sample = analyser->sample;
        sample.Configure(1, 8000, 3 * 8000, false);
        for (int32_t k = 0; k < sample.frames; ++k) {
            const double t = double(k) / sample.sampleRate;
            const double tone = std::sin(6.283185307179586 * 3 * t) + 0.5 * std::sin(6.283185307179586 * 11 * t);
            sample.GetChannel(0)[k] = float(0.6 * std::exp(-0.8 * t) * tone);
        }
        analyser->start = 0.4;
        analyser->end = 2.2;
        analyser->detail.Binding.Assign(0.05);
        analyser->UpdateAfterLoad();
        analyser->Analyse();
        analyser->ShowWindow();
        analyser->MoveNativeWindowTo(YPoint{20, 20});
        Pump();
        return *analyser;
    }
    // The "End" line's column in the editor.
    int32_t EndColumn() { return int32_t(std::lrint(analyser->endMarker.LineColumn())); }
    int32_t StartColumn() { return int32_t(std::lrint(analyser->startMarker.LineColumn())); }
    // One point per 50 ms of the part marked (8 kHz, windows of 400 frames).
    int32_t PointsOfTheMarkedPart()
    {
        return int32_t(std::ceil((std::lrint(8000 * analyser->end) - std::lrint(8000 * analyser->start)) / 400.0));
    }

    YEnvelope envelope;
    EnvelopeGraph graph;
    std::unique_ptr<YSampleLevelAnalyzer> analyser;
};

TEST_F(LevelAnalyserDisplay, TheAnalyserWithALoadedFileAndBothMarkersAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGolden([this]() -> YControl& { return ShowAnalyser(); }, dpi, Area, ScaledName("level-analyser", dpi));
    }
}

TEST_F(LevelAnalyserDisplay, DraggingTheStartAndEndLinesAnalysesTheNewPart)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    ShowAnalyser();
    ASSERT_EQ(envelope.GetPointCount(), 36) << "1.8 s in windows of 50 ms";
    YGraphEditor& editor = *analyser->graphEditor;
    const YPoint origin = editor.GetWindowOrigin();
    const int32_t row = origin.y + editor.GetSize().y / 2;
    const auto move = [&](int32_t x) {
        Xdotool({"mousemove", "--window", WindowId(*analyser), std::to_string(x), std::to_string(row)});
    };
    const auto drag = [&](int32_t from, int32_t by) {
        move(from);
        Xdotool({"mousedown", "1"});
        move(from + by / 3);
        move(from + by);
        Xdotool({"mouseup", "1"});
    };
    const auto expectTheMarkedPart = [&] {
        // One point per window of the part now marked, the loudest at the top.
        EXPECT_EQ(envelope.GetPointCount(), PointsOfTheMarkedPart());
        double top = 0;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            top = std::max(top, envelope.GetPoint(i).y);
        EXPECT_EQ(top, envelope.MaxY);
    };
    drag(origin.x + EndColumn(), -60);
    EXPECT_LT(analyser->end, 2.2);
    EXPECT_GT(analyser->end, analyser->start);
    expectTheMarkedPart();

    const double end = analyser->end;
    drag(origin.x + StartColumn(), 40);
    EXPECT_GT(analyser->start, 0.4);
    EXPECT_LT(analyser->start, end);
    EXPECT_EQ(analyser->end, end);
    expectTheMarkedPart();
}

}  // namespace
