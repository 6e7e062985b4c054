// The person's check of the graph editor in the built-in style on the X11 window system of a
// private server, at scales 1.0, 1.5 and 2.0: an envelope editor control (the "grapheditor" node's
// creator) showing a seven-point envelope of several point types with smoothing bars, curvature
// circles, a locked and two selected points, both zoomers zoomed in, the crosshair and readout, a
// marker pair, a play-position line with trails and a stereo waveform, in its states (normal, a
// point's hover label, a point mid-drag, a rubber band, focused, disabled), the right-click menu
// over two points with its grid popup, and the envelope editing window. Each capture is compared
// with its golden of the graphs area (QUARRIO_UPDATE_GOLDEN=1 rewrites them), put on the area's
// contact sheet, and the same windows painted headless give the same pixels. One server per
// scale. On servers of their own, xdotool's pointer and keys and xclip edit the envelope as a
// user would, each step checked on the envelope and on the screen.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "audio/graphs/SampleWaveformGraph.h"
#include "controls/WindowTestSupport.h"
#include "graphs/editor/MarkerGraph.h"
#include "graphs/editor/PositionMarkerGraph.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "testsupport/StyledDisplayTest.h"

namespace {

constexpr const char* Area = "graphs";
using keystate::LeftButton;

std::string ScaledName(const std::string& name, double dpi)
{
    return name + (dpi == 96 ? "-1" : dpi == 144 ? "-1.5" : "-2");
}

// Seven points of several types: Mode 1 with smoothing, a curved Mode 2, Smooth 1, Stairs,
// Sines, a curved Mode 3 and the end point; point 3 locked, points 1 and 4 selected.
void FillSevenPoints(YEnvelope& envelope)
{
    struct Row {
        double x, y, c;
        int32_t type;
        double smooth;
        uint8_t flags;
    };
    const Row rows[] = {
        {0.0, 0.10, 0.0, EnvelopeMode1, 0.0, EnvelopePoint::EndPointFlags},
        {0.15, 0.70, 0.0, EnvelopeMode2, 0.4, EnvelopePoint::Selected},
        {0.32, 0.45, 0.35, EnvelopeSmooth1, 0.0, 0},
        {0.48, 0.85, 0.0, EnvelopeStairs, 0.0, EnvelopePoint::Locked},
        {0.62, 0.30, 0.20, EnvelopeSines, 0.3, EnvelopePoint::Selected},
        {0.80, 0.60, 0.30, EnvelopeMode3, 0.0, 0},
        {1.0, 0.20, 0.0, EnvelopeMode2, 0.0, EnvelopePoint::EndPointFlags},
    };
    envelope.DeleteAllPoints();
    for (const Row& r : rows) {
        EnvelopePoint point(r.x, r.y, r.c);
        point.Type = r.type;
        point.cx = 0.5;
        point.SmoothX1 = point.SmoothX2 = r.smooth;
        point.Flags = r.flags;
        envelope.AppendPoint(point);
    }
    envelope.ShowEnvPoints = true;
    envelope.Update();
}

// Two channels: a decaying sine and a slower one, frames long.
void FillStereo(YSampleBuffer& buffer, int32_t frames)
{
    buffer.SetSize(2, frames);
    buffer.sampleRate = 48000;
    for (int32_t c = 0; c < 2; ++c) {
        float* samples = buffer.GetChannel(c);
        const double cycles = c == 0 ? 9.5 : 4.25;
        for (int32_t k = 0; k < frames; ++k) {
            const double t = double(k) / frames;
            samples[k] = float(0.8 * std::exp(-1.5 * t) * std::sin(6.283185307179586 * cycles * t));
        }
    }
}

class GraphEditorDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        // The menu is wider than the usual screen at scale 2: both systems get room for it.
        screen.width = 2560;
        screen.height = 1600;
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override { UseScreenAsHeadlessMonitor(system); }
    void ReleaseWindows() override
    {
        menu.reset();
        editingWindow.reset();
        window.reset();
        waveform.reset();
        markers[0].reset();
        markers[1].reset();
        position.reset();
    }

    YBitmap Picture(YControl& shown)
    {
        Pump();
        if (x11 != nullptr)
            return Capture(shown);
        YBitmap painted;
        headless->TakeScreenshot(&shown, painted);
        return painted;
    }
    int32_t Scaled(int32_t length) const { return int32_t(std::lround(length * scale)); }

    // The editor's message at a point of the editor.
    void Send(int32_t type, YPoint at, uint8_t keys = 0)
    {
        ControlMessage m;
        m.type = type;
        m.x = at.x + graphEditor->WindowOrigin.x;
        m.y = at.y + graphEditor->WindowOrigin.y;
        m.keyState = keys;
        graphEditor->OnMessage(m);
        graphEditor->Invalidate();
    }
    YPoint At(double x, double y) const
    {
        return YPoint{int32_t(std::lrint(control->graph.Column(x))), int32_t(std::lrint(control->graph.Row(y)))};
    }

    // The test window with the envelope editor and its companions, shown.
    void ShowEditor(YSampleBuffer& buffer)
    {
        scale = GetWindowDisplayScale(Root());
        const YPoint size{Scaled(380), Scaled(260)};
        window = MakeTestWindow(Root(), *style, YString("envelope"), YPoint{20, 20}, size, size);
        control = static_cast<EnvelopeEditor*>(MakeEnvelopeEditorControl(*window));
        window->SetClientControl(control);
        graphEditor = control->editor;
        FillSevenPoints(*control->graph.GetEnvelope());
        control->graph.NotifyChanged();

        waveform = std::make_unique<SampleWaveformGraph>();
        waveform->SetSample(&buffer);
        graphEditor->AddGraph(waveform.get(), GraphRange::Keep);
        const YString names[2] = {YString("Start"), YString("End")};
        for (int32_t i = 0; i < 2; ++i) {
            markers[i] = std::make_unique<MarkerGraph>();
            markers[i]->value = &markerValues[i];
            markers[i]->name = names[i];
            markers[i]->labelPosition = i == 0 ? 0.1 : 0.9;
            markers[i]->labelSide = i == 0 ? MarkerGraph::LabelRight : MarkerGraph::LabelLeft;
            graphEditor->AddGraph(markers[i].get(), GraphRange::Keep);
        }
        position = std::make_unique<PositionMarkerGraph>();
        position->ownPosition = 0.55;
        position->shown = 1;
        position->trailLeft = 4;
        position->trailRight = 2;
        graphEditor->AddGraph(position.get(), GraphRange::Keep);
        graphEditor->overlayFlags = YGraphEditor::ReadoutMouse | YGraphEditor::CrosshairX | YGraphEditor::CrosshairY;

        window->ShowWindow();
        Pump();
        graphEditor->zoomerX->SetRange(0, 1, 0.05, 0.85, ChangeNotification::On);
        graphEditor->zoomerY->SetRange(0, 1, 0.05, 0.9, ChangeNotification::On);
        Pump();
    }

    // The right-click menu over the two selected points.
    void PictureMenu(std::vector<std::pair<std::string, YBitmap>>& out)
    {
        YEnvelope& envelope = *control->graph.GetEnvelope();
        const std::vector<EnvelopePoint*> targets{&envelope.GetPoint(1), &envelope.GetPoint(4)};
        menu = std::make_unique<YEnvelopeGraphMenu>(*graphEditor, control->graph, At(0.15, 0.70), targets, true);
        menu->SetWindowStyle(style.get());
        menu->ShowWindow();
        menu->MoveNativeWindowTo(YPoint{20, 20});
        out.emplace_back("envelope-menu", Picture(*menu));

        // Its grid popup for the x axis, with the current count 5 ticked.
        control->graph.GetEnvelope()->OverrideUnitsX = 5;
        ControlEventArgs click;
        click.sender = menu->snapXButton;
        menu->OnGridButton(click);
        auto* popup = dynamic_cast<YControl*>(menu->Gui->popupWindow);
        if (popup != nullptr) {
            popup->MoveNativeWindowTo(YPoint{20, 20});
            out.emplace_back("envelope-grid-popup", Picture(*popup));
        } else {
            ADD_FAILURE() << "the grid button opened no popup";
        }
        control->graph.GetEnvelope()->OverrideUnitsX = 0;
        menu.reset();
    }

    // Hover, a point mid-drag, a rubber band and focus with the waveform in spans.
    void PictureStates(std::vector<std::pair<std::string, YBitmap>>& out, YSampleBuffer& spans)
    {
        const YPoint free = At(0.40, 0.20);
        // The hovered point's value label.
        Send(MessagePointerMove, At(0.32, 0.45));
        out.emplace_back("envelope-hover", Picture(*window));

        // A point mid-drag.
        Send(MessageLeftDown, At(0.80, 0.60), LeftButton);
        Send(MessagePointerMove, At(0.76, 0.50), LeftButton);
        out.emplace_back("envelope-pressed", Picture(*window));
        Send(MessageLeftUp, At(0.76, 0.50));

        // A rubber band from a free spot.
        Send(MessageLeftDown, At(0.25, 0.95), LeftButton);
        Send(MessagePointerMove, At(0.58, 0.55), LeftButton);
        out.emplace_back("envelope-rubber-band", Picture(*window));
        Send(MessageLeftUp, At(0.58, 0.55));

        // Focused, the waveform in spans.
        Send(MessagePointerMove, free);
        waveform->SetSample(&spans);
        graphEditor->SetFocus();
        graphEditor->Invalidate();
        out.emplace_back("envelope-focused-spans", Picture(*window));
    }

    // The pictures of the check in the running system, in the same order on both systems: the
    // plain editor, its states, the menu and its grid popup, the disabled editor and the editing
    // window.
    std::vector<std::pair<std::string, YBitmap>> Pictures()
    {
        std::vector<std::pair<std::string, YBitmap>> out;
        YSampleBuffer points, spans;
        FillStereo(points, 240);    // fewer frames than columns: points
        FillStereo(spans, 200000);  // many frames per column: spans
        ShowEditor(points);
        const YPoint free = At(0.40, 0.20);
        Send(MessagePointerMove, free);
        out.emplace_back("envelope-points", Picture(*window));
        PictureMenu(out);
        PictureStates(out, spans);
        ReleaseWindows();

        // Disabled: an editor without an envelope.
        const YPoint size{Scaled(300), Scaled(220)};
        window = MakeTestWindow(Root(), *style, YString("disabled"), YPoint{20, 20}, size, size);
        window->SetClientControl(new EnvelopeEditor(window.get(), YString("none"), nullptr, YString(), 0, 0));
        window->ShowWindow();
        out.emplace_back("envelope-disabled", Picture(*window));
        ReleaseWindows();

        // The editing window over a lent envelope.
        YEnvelope lent;
        FillSevenPoints(lent);
        editingWindow = std::make_unique<EnvelopeEditorWindow>(*Root(), YString("shape"), YString("Edit shape"), lent);
        editingWindow->SetFlag(ControlFlag::autosavestate, false);
        editingWindow->SetWindowStyle(style.get());
        editingWindow->ShowWindow();
        editingWindow->MoveNativeWindowTo(YPoint{20, 20});
        out.emplace_back("envelope-window", Picture(*editingWindow));
        ReleaseWindows();
        return out;
    }

    // The editor at scale 1 on X11, for the pointer's steps.
    void ShowEditorForPointer()
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        FillStereo(pointerSample, 240);
        ShowEditor(pointerSample);
    }
    // The real pointer over a point of the editor.
    void MovePointer(YPoint at)
    {
        const YPoint origin = graphEditor->GetWindowOrigin();
        Xdotool({"mousemove", "--window", WindowId(*window), std::to_string(origin.x + at.x),
                 std::to_string(origin.y + at.y)});
    }

    YSampleBuffer pointerSample;
    double scale = 1;
    std::unique_ptr<YControl> window;
    std::unique_ptr<EnvelopeEditorWindow> editingWindow;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
    EnvelopeEditor* control = nullptr;
    YGraphEditor* graphEditor = nullptr;
    std::unique_ptr<SampleWaveformGraph> waveform;
    std::unique_ptr<MarkerGraph> markers[2];
    std::unique_ptr<PositionMarkerGraph> position;
    double markerValues[2] = {0.22, 0.88};
};

TEST_F(GraphEditorDisplay, TheEnvelopeEditorAndItsWindowAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        try {
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
            // The real pointer parked in the screen's last pixel, away from every window.
            XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
            XSync(x, False);
            MakeBuiltInStyle();
            const auto shown = Pictures();
            StopGui();
            ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
            MakeBuiltInStyle();
            const auto painted = Pictures();
            StopGui();
            ASSERT_EQ(shown.size(), painted.size());
            for (size_t i = 0; i < shown.size(); ++i) {
                const std::string name = ScaledName(shown[i].first, dpi);
                testsupport::ContactSheet::For(Area).Add(name, shown[i].second);
                testsupport::CompareWithGolden(shown[i].second, Area, name);
                ExpectTheSamePicture(painted[i].second, shown[i].second, Area, name);
            }
        } catch (const YException& e) {
            FAIL() << e.message.ToUTF8StdString();
        }
    }
}

TEST_F(GraphEditorDisplay, APointDraggedByThePointerLandsOnTheValuesOfItsPixel)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    const YEnvelope& envelope = *control->graph.GetEnvelope();
    const YPoint from = At(0.80, 0.60), to{from.x - 23, from.y + 17};
    const YBitmap before = Capture(*window);
    const YPoint origin = graphEditor->GetWindowOrigin();
    const auto move = [&](YPoint at) { MovePointer(at); };
    move(from);
    Xdotool({"mousedown", "1"});
    move(YPoint{from.x - 10, from.y + 8});
    move(to);
    Xdotool({"mouseup", "1"});
    // The point's values are those of the pixel it was let go at.
    EXPECT_DOUBLE_EQ(envelope.GetPoint(5).x, control->graph.PixelToX(*graphEditor, to.x, false));
    EXPECT_DOUBLE_EQ(envelope.GetPoint(5).y, control->graph.PixelToY(*graphEditor, to.y, false));
    // The point's handle is drawn there now (one pixel off its centre, beside the crosshair; the
    // curve under its antialiased edge changed) and no longer where it was.
    const YBitmap after = Capture(*window);
    const auto near = [](uint32_t p, uint32_t q) {
        for (int32_t shift = 0; shift < 24; shift += 8)
            if (std::abs(int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF)) > 8)
                return false;
        return true;
    };
    const uint32_t handle = before.At(origin.x + from.x + 1, origin.y + from.y + 1);
    EXPECT_TRUE(near(after.At(origin.x + to.x + 1, origin.y + to.y + 1), handle));
    EXPECT_FALSE(near(after.At(origin.x + from.x + 1, origin.y + from.y + 1), handle));
}

TEST_F(GraphEditorDisplay, DoubleClicksDeleteAPointAndAddOneOnTheCurve)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    const YEnvelope& envelope = *control->graph.GetEnvelope();
    const auto doubleClick = [&](YPoint at) {
        MovePointer(at);
        Xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    };
    const YPoint point = At(0.32, 0.45);
    const YBitmap before = Capture(*window);
    doubleClick(point);
    ASSERT_EQ(envelope.GetPointCount(), 6);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        EXPECT_NE(envelope.GetPoint(i).x, 0.32) << i;
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), before), 0);

    // On the curve between the neighbours a new point joins, on the curve's value there.
    const double x = 0.40;
    control->graph.curve.Build(control->graph.GetEnvelope(), true, true);
    const double y = control->graph.curve.Evaluate(x);
    doubleClick(At(x, y));
    ASSERT_EQ(envelope.GetPointCount(), 7);
    EXPECT_NEAR(envelope.GetPoint(2).x, x, 0.01);
    EXPECT_NEAR(envelope.GetPoint(2).y, y, 0.02);
}

}  // namespace
