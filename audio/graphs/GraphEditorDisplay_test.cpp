// The person's check of the graph editor in the built-in style on the X11 window system of a
// private server, at scales 1.0, 1.5 and 2.0: an envelope editor control (the "grapheditor" node's
// creator) showing a seven-point envelope of several point types with smoothing bars, curvature
// circles, a locked and two selected points, both zoomers zoomed in, the crosshair and readout, a
// marker pair, a play-position line with trails and a stereo waveform, in its states (normal, a
// point's hover label, a point mid-drag, a rubber band, focused, disabled), the right-click menu
// with its tool buttons over three points (and at scale 1 over one point and over all of them at
// the maximum count) with its grid popup, and the envelope editing window. Each capture is
// compared with its golden of the graphs area (QUARRIO_UPDATE_GOLDEN=1 rewrites them), put on the
// area's contact sheet, and the same windows painted headless give the same pixels. One server per
// scale. On servers of their own, xdotool's pointer and keys and xclip edit the envelope as a
// user would, each step checked on the envelope and on the screen, and clicks on the menu's
// buttons mirror, distribute, randomize and clear points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/YSampleBuffer.h"
#include "audio/graphs/SampleWaveformGraph.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "controls/WindowTestSupport.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YCheckBox.h"
#include "graphs/editor/MarkerGraph.h"
#include "graphs/editor/PositionMarkerGraph.h"
#include "graphs/editor/TestGraphSource.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

constexpr const char* Area = "graphs";
using keystate::LeftButton;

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
        m.x = at.x + graphEditor->GetWindowOrigin().x;
        m.y = at.y + graphEditor->GetWindowOrigin().y;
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

    // The right-click menu with every tool button over three points; at scale 1 (withVariants)
    // also over a right-clicked point alone and over every point at the graph's maximum count
    // ("Insert points" disabled).
    void PictureMenu(std::vector<std::pair<std::string, YBitmap>>& out, bool withVariants)
    {
        YEnvelope& envelope = *control->graph.GetEnvelope();
        struct Variant {
            const char* name;
            std::vector<int32_t> targets;
            bool offerInsert;
            int32_t maximumPoints;
        };
        std::vector<Variant> variants{{"envelope-menu", {1, 4, 5}, true, 2147483647}};
        if (withVariants) {
            variants.push_back({"envelope-menu-one", {2}, false, 2147483647});
            variants.push_back({"envelope-menu-all", {0, 1, 2, 3, 4, 5, 6}, true, envelope.GetPointCount()});
        }
        for (const Variant& v : variants) {
            std::vector<EnvelopePoint*> targets;
            for (int32_t i : v.targets)
                targets.push_back(&envelope.GetPoint(i));
            control->graph.maximumPoints = v.maximumPoints;
            menu = std::make_unique<YEnvelopeGraphMenu>(*graphEditor, control->graph, At(0.15, 0.70), targets,
                                                        v.offerInsert);
            menu->SetWindowStyle(style.get());
            menu->ShowWindow();
            menu->MoveNativeWindowTo(YPoint{20, 20});
            out.emplace_back(v.name, Picture(*menu));
            menu.reset();
        }
        control->graph.maximumPoints = 2147483647;

        // The grid popup for the x axis, over a menu of two points, with the current count 5 ticked.
        const std::vector<EnvelopePoint*> two{&envelope.GetPoint(1), &envelope.GetPoint(4)};
        menu = std::make_unique<YEnvelopeGraphMenu>(*graphEditor, control->graph, At(0.15, 0.70), two, true);
        menu->SetWindowStyle(style.get());
        menu->ShowWindow();
        menu->MoveNativeWindowTo(YPoint{20, 20});
        control->graph.GetEnvelope()->OverrideUnitsX = 5;
        ControlEventArgs click;
        click.sender = menu->snapXButton;
        menu->OnGridButton(click);
        auto* popup = dynamic_cast<YControl*>(menu->GetGuiModule()->popupWindow);
        if (popup != nullptr) {
            popup->MoveNativeWindowTo(YPoint{20, 20});
            out.emplace_back("envelope-grid-popup", Picture(*popup));
        } else {
            ADD_FAILURE() << "the grid button opened no popup";
        }
        // Back to the per-cent grid, as a choice of "Disable" in the popup would set it.
        control->graph.GetEnvelope()->OverrideUnitsX = 0;
        control->graph.UpdateLayout(*graphEditor);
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
    std::vector<std::pair<std::string, YBitmap>> Pictures(bool withVariants)
    {
        std::vector<std::pair<std::string, YBitmap>> out;
        YSampleBuffer points, spans;
        FillStereo(points, 240);    // fewer frames than columns: points
        FillStereo(spans, 200000);  // many frames per column: spans
        ShowEditor(points);
        const YPoint free = At(0.40, 0.20);
        Send(MessagePointerMove, free);
        out.emplace_back("envelope-points", Picture(*window));
        PictureMenu(out, withVariants);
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

    // The editor on X11 (at scale 1 unless asked), for the pointer's steps.
    void ShowEditorForPointer(double dpi = 96, const std::vector<long>& area = {})
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, area));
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

    // Keys typed into the focused window.
    void Keys(const std::vector<std::string>& keys)
    {
        std::vector<std::string> arguments{"key", "--delay", "30"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        Xdotool(arguments);
    }
    // A drag of the left button from a point of the editor to another, through its middle, with
    // the keys held from the press on.
    void DragWith(const std::string& keys, YPoint from, YPoint to)
    {
        MovePointer(from);
        if (!keys.empty())
            Xdotool({"keydown", keys});
        Xdotool({"mousedown", "1"});
        MovePointer(YPoint{(from.x + to.x) / 2, (from.y + to.y) / 2});
        MovePointer(to);
        Xdotool({"mouseup", "1"});
        if (!keys.empty())
            Xdotool({"keyup", keys});
    }
    // A fine drag from a point of the editor with the key held: steps pointer moves by (dx, dy),
    // after each of which the pointer is back where the drag began.
    void FineDrag(const std::string& key, YPoint from, int32_t steps, int32_t dx, int32_t dy)
    {
        MovePointer(from);
        const YPoint start = PointerOnScreen();
        Xdotool({"keydown", key});
        Xdotool({"mousedown", "1"});
        for (int32_t step = 0; step < steps; ++step) {
            Xdotool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
            EXPECT_EQ(PointerOnScreen(), start) << step;
        }
        Xdotool({"mouseup", "1"});
        Xdotool({"keyup", key});
    }
    // A double click of the left button at a point of the editor.
    void DoubleClick(YPoint at)
    {
        MovePointer(at);
        Xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    }
    // A pointer click at the middle of a rectangle of a control of the shown window.
    void ClickAt(YControl& owner, YControl& control, const YRect& r)
    {
        const YPoint at = control.GetWindowOrigin();
        Xdotool({"mousemove", "--window", WindowId(owner), std::to_string(at.x + (r.x0 + r.x1) / 2),
                 std::to_string(at.y + (r.y0 + r.y1) / 2), "click", "1"});
    }
    // The menu over point 1, shown at the place.
    void ShowMenu(YPoint place)
    {
        YEnvelope& envelope = *control->graph.GetEnvelope();
        const std::vector<EnvelopePoint*> targets{&envelope.GetPoint(1)};
        menu = std::make_unique<YEnvelopeGraphMenu>(*graphEditor, control->graph, At(0.15, 0.70), targets, true);
        menu->SetWindowStyle(style.get());
        menu->ShowWindow();
        menu->MoveNativeWindowTo(place);
        Pump();
    }
    // A window's rectangle on the screen, as the server places it.
    YRect OnScreen(YControl& shown)
    {
        const auto handle = static_cast<Window>(x11->GetNativeHandle(&shown));
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, handle, &attributes);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(x, handle, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        return YRect{rootX, rootY, rootX + attributes.width - 1, rootY + attributes.height - 1};
    }

    // A click on the caption button of the window's item with the id.
    void ClickItem(YControl& owner, const char* id)
    {
        YControl* button = nullptr;
        for (int32_t i = 0; i < owner.GetControlAttachments().GetCount(); ++i)
            if (owner.GetControlAttachments()[i]->id == YString::FromLatin1(id))
                button = owner.GetControlAttachments()[i]->button;
        ASSERT_NE(button, nullptr) << id;
        const YRect r = PixelRect(*button);
        Xdotool({"mousemove", "--window", WindowId(owner), std::to_string((r.x0 + r.x1) / 2),
                 std::to_string((r.y0 + r.y1) / 2), "click", "1"});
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
    ExpectTheGoldensAtEachScale([this](bool atScaleOne) { return Pictures(atScaleOne); }, Area);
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
    const auto doubleClick = [&](YPoint at) { DoubleClick(at); };
    const YPoint point = At(0.32, 0.45);
    const YBitmap before = Capture(*window);
    doubleClick(point);
    ASSERT_EQ(envelope.GetPointCount(), 6);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        EXPECT_NE(envelope.GetPoint(i).x, 0.32) << i;
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), before), 0);

    // On the curve between the neighbours a new point joins, on the curve's value there.
    const double x = 0.40;
    control->graph.curve.Build(control->graph.GetEnvelope(), {.livePoints = true, .force = true});
    const double y = control->graph.curve.Evaluate(x);
    doubleClick(At(x, y));
    ASSERT_EQ(envelope.GetPointCount(), 7);
    EXPECT_NEAR(envelope.GetPoint(2).x, x, 0.01);
    EXPECT_NEAR(envelope.GetPoint(2).y, y, 0.02);
}

TEST_F(GraphEditorDisplay, TheMenusPointToolsWorkByAClickOfTheirButtons)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    YEnvelope& envelope = *control->graph.GetEnvelope();
    // Without a selection the menu applies to every point, also when it gathers them again.
    envelope.DeselectAll();
    std::vector<EnvelopePoint*> targets;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        targets.push_back(&envelope.GetPoint(i));
    menu = std::make_unique<YEnvelopeGraphMenu>(*graphEditor, control->graph, At(0.4, 0.2), targets, true);
    menu->SetWindowStyle(style.get());
    menu->ShowWindow();
    menu->MoveNativeWindowTo(YPoint{20, 20});
    Pump();
    const auto click = [&](YButton* button) {
        ASSERT_NE(button, nullptr);
        const YPoint at = button->GetWindowOrigin();
        Xdotool({"mousemove", "--window", WindowId(*menu), std::to_string(at.x + button->GetSize().x / 2),
                 std::to_string(at.y + button->GetSize().y / 2), "click", "1"});
    };
    const auto ys = [&] {
        std::vector<double> out;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            out.push_back(envelope.GetPoint(i).y);
        return out;
    };
    const std::vector<double> start = ys();  // 0.10, 0.70, 0.45, 0.85, 0.30, 0.60, 0.20

    click(menu->mirrorYButton);
    for (size_t i = 0; i < start.size(); ++i)
        EXPECT_DOUBLE_EQ(ys()[i], 1 - start[i]) << i;

    // The fixed ends stay and exchange their values; the others are mirrored.
    click(menu->mirrorXButton);
    ASSERT_EQ(envelope.GetPointCount(), 7);
    EXPECT_EQ(envelope.GetPoint(0).x, 0);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(0).y, 1 - start[6]);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(1).x, 1 - 0.80);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(6).y, 1 - start[0]);

    click(menu->distributeButton);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_NEAR(envelope.GetPoint(i).x, i / 6.0, 1e-12) << i;

    const std::vector<double> before = ys();
    click(menu->randomizeButton);
    const std::vector<double> after = ys();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_LE(std::fabs(after[i] - before[i]), 0.1 + 1e-12) << i;

    // The free points go, the fixed ends and the locked point stay, and the menu closes.
    click(menu->clearButton);
    EXPECT_EQ(envelope.GetPointCount(), 3);
    EXPECT_TRUE(envelope.GetPoint(1).Has(EnvelopePoint::Locked));
    EXPECT_FALSE(menu->TestFlag(ControlFlag::WindowOpen));
}

TEST_F(GraphEditorDisplay, AShiftDragMovesAPointFinelyAndPutsThePointerBack)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    const EnvelopePoint& point = control->graph.GetEnvelope()->GetPoint(5);
    const double x = point.x, y = point.y;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    control->graph.GetVisibleRect(*graphEditor, x0, y0, x1, y1);
    FineDrag("shift", At(x, y), 3, 10, -4);
    // 0.0001 of the visible range per pixel: 30 pixels right, 12 up.
    EXPECT_NEAR(point.x, x + 30 * 0.0001 * (x1 - x0), 1e-12);
    EXPECT_NEAR(point.y, y + 12 * 0.0001 * (y1 - y0), 1e-12);
}

TEST_F(GraphEditorDisplay, TheWheelOverASmoothingBarWidensTheSelectedPoints)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    const YEnvelope& envelope = *control->graph.GetEnvelope();
    // Over the bar of point 4, which is selected with point 1: both change.
    const YPoint onBar{At(0.62, 0.30).x + 4, At(0.62, 0.30).y};
    bool leftSide = false;
    ASSERT_EQ(control->graph.HitSmoothingHandle(*graphEditor, false, onBar.x, onBar.y, leftSide), 4);
    const YBitmap before = Capture(*window);
    MovePointer(onBar);
    Xdotool({"click", "4"});
    EXPECT_NEAR(envelope.GetPoint(4).SmoothX1, 0.35, 1e-12);
    EXPECT_NEAR(envelope.GetPoint(4).SmoothX2, 0.35, 1e-12);
    EXPECT_NEAR(envelope.GetPoint(1).SmoothX1, 0.45, 1e-12);
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), before), 0);
    Xdotool({"click", "--repeat", "3", "--delay", "40", "5"});
    EXPECT_NEAR(envelope.GetPoint(4).SmoothX1, 0.2, 1e-12);
    EXPECT_NEAR(envelope.GetPoint(1).SmoothX2, 0.3, 1e-12);
    EXPECT_EQ(envelope.GetPoint(2).SmoothX1, 0) << "a point that is not selected keeps its smoothing";
}

TEST_F(GraphEditorDisplay, MarkersFollowThePointerAndMoveFinelyWithCtrl)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    // The envelope takes every press on its plot first; here only the markers edit.
    control->graph.flags &= uint8_t(~GraphEditable);
    MarkerGraph& start = *markers[0];
    const int32_t row = (graphEditor->plotRect.y0 + graphEditor->plotRect.y1) / 2;
    const YPoint from{int32_t(std::lround(start.mapX.ToPixel(markerValues[0]))), row};
    const YPoint to{from.x + 37, row + 20};
    DragWith("", from, to);
    EXPECT_DOUBLE_EQ(markerValues[0], start.mapX.ToValue(to.x));

    // With Ctrl: 0.0002 of the range per pixel, and the pointer back where it was.
    const double before = markerValues[0];
    FineDrag("ctrl", YPoint{int32_t(std::lround(start.mapX.ToPixel(before))), row}, 2, -15, 0);
    EXPECT_NEAR(markerValues[0], before - 30 * 0.0002, 1e-12);
    EXPECT_EQ(markerValues[1], 0.88) << "the other marker stays";
}

TEST_F(GraphEditorDisplay, AltDragsZoomIntoARectangleAndPanWithCtrl)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    const YRect p = graphEditor->plotRect;
    const auto fx = [&](int32_t x) {
        return graphEditor->viewMinX.Get() +
               (graphEditor->viewMaxX.Get() - graphEditor->viewMinX.Get()) * (x - p.x0) / double(p.x1 - p.x0);
    };
    const YPoint from{p.x0 + 40, p.y0 + 30}, to{p.x0 + 200, p.y0 + 120};
    const double left = fx(from.x), right = fx(to.x);
    const YBitmap before = Capture(*window);
    DragWith("alt", from, to);
    EXPECT_NEAR(graphEditor->zoomerX->GetViewPosition(), left, 1e-9);
    EXPECT_NEAR(graphEditor->zoomerX->GetViewSize(), right - left, 1e-9);
    EXPECT_NEAR(graphEditor->viewMinX.Get(), left, 1e-9);
    EXPECT_EQ(control->graph.GetEnvelope()->GetPointCount(), 7) << "the envelope saw none of it";
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), before), 0);

    // Alt + Ctrl drags the view along with the pointer: 60 pixels left shows what lay right.
    const double shown = graphEditor->viewMinX.Get();
    const double perPixel = (graphEditor->viewMaxX.Get() - shown) / double(p.x1 - p.x0);
    DragWith("alt+ctrl", YPoint{p.x0 + 150, p.y0 + 60}, YPoint{p.x0 + 90, p.y0 + 60});
    EXPECT_NEAR(graphEditor->viewMinX.Get(), shown + 60 * perPixel, 1e-6);
}

TEST_F(GraphEditorDisplay, TheKeyboardAloneReachesScrollsSelectsAndDeletes)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    const YEnvelope& envelope = *control->graph.GetEnvelope();
    Xdotool({"windowfocus", "--sync", WindowId(*window)});
    for (int32_t i = 0; i < 8 && window->GetFocusedControl() != graphEditor; ++i)
        Keys({"Tab"});
    ASSERT_EQ(window->GetFocusedControl(), graphEditor) << "Tab reaches the editor";

    const double x = graphEditor->zoomerX->GetViewPosition(), y = graphEditor->zoomerY->GetViewPosition();
    Keys({"Right"});
    EXPECT_GT(graphEditor->zoomerX->GetViewPosition(), x);
    Keys({"Left", "Left"});
    EXPECT_LT(graphEditor->zoomerX->GetViewPosition(), x);
    Keys({"Down"});
    EXPECT_GT(graphEditor->zoomerY->GetViewPosition(), y);
    EXPECT_EQ(envelope.GetPointCount(), 7);

    // The key state is read as each key is handled: Ctrl is held across the step.
    Xdotool({"keydown", "ctrl"});
    Keys({"a"});
    Xdotool({"keyup", "ctrl"});
    EXPECT_EQ(envelope.CountSelected(), 7);
    Keys({"Delete"});
    // The end points stay: the envelope keeps its minimal form.
    ASSERT_GE(envelope.GetPointCount(), 2);
    EXPECT_LT(envelope.GetPointCount(), 7);
    EXPECT_EQ(envelope.GetPoint(0).x, 0);
    EXPECT_EQ(envelope.GetPoint(envelope.GetPointCount() - 1).x, 1);
    Keys({"Delete"});
    EXPECT_GE(envelope.GetPointCount(), 2) << "never below the minimum";
}

TEST_F(GraphEditorDisplay, TheMenusCopyAndPasteGoThroughTheClipboardOfOtherClients)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    YEnvelope& envelope = *control->graph.GetEnvelope();
    ShowMenu(YPoint{20, 300});
    ASSERT_NO_FATAL_FAILURE(ClickItem(*menu, "Copy"));
    const std::string copied = Xclip({"-o"});
    ASSERT_FALSE(copied.empty());

    // The envelope changes here; the text that another client now holds brings it back.
    std::vector<double> ys;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        ys.push_back(envelope.GetPoint(i).y);
    envelope.Reset(0, 1);
    control->graph.NotifyChanged();
    ASSERT_EQ(envelope.GetPointCount(), 2);
    const std::string file =
        (std::filesystem::temp_directory_path() / ("graph-clip-" + std::to_string(getpid()))).string();
    std::ofstream(file, std::ios::binary) << copied;
    Xclip({"-i", file});
    std::filesystem::remove(file);
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return !x11->GetDisplay().OwnsClipboard(); }, [&](int32_t ms) { Take(ms); }));
    ASSERT_NO_FATAL_FAILURE(ClickItem(*menu, "Paste"));
    ASSERT_EQ(envelope.GetPointCount(), int32_t(ys.size()));
    for (size_t i = 0; i < ys.size(); ++i)
        EXPECT_NEAR(envelope.GetPoint(int32_t(i)).y, ys[i], 1e-9) << i;
    menu.reset();
}

TEST_F(GraphEditorDisplay, TheGridPopupOpenedInTheCornerStaysInsideTheWorkArea)
{
    // Scale 1.5 in a work area smaller than the screen.
    const YRect area{40, 30, 1039, 729};
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer(144, {40, 30, 1000, 700}));
    ShowMenu(YPoint{60, 60});
    Xdotool({"mousemove", std::to_string(area.x1 - 2), std::to_string(area.y1 - 2)});
    ControlEventArgs click;
    click.sender = menu->snapXButton;
    menu->OnGridButton(click);
    Pump();
    auto* popup = dynamic_cast<YControl*>(menu->GetGuiModule()->popupWindow);
    ASSERT_NE(popup, nullptr);
    const YRect r = OnScreen(*popup);
    // Opened at the pointer, it is pushed back into the area's corner.
    EXPECT_GE(r.x0, area.x0);
    EXPECT_GE(r.y0, area.y0);
    EXPECT_EQ(r.x1, area.x1);
    EXPECT_EQ(r.y1, area.y1);
    menu.reset();
}

TEST_F(GraphEditorDisplay, APresetOfTheEditingWindowListsUnderItsNameAfterARestart)
{
    testsupport::TempFolder temp{"quarrio-graph-presets-"};
    presettest::EnterPresetHome(temp);
    BindPresets();
    struct Leave {
        ~Leave()
        {
            presettest::UnbindPresetHooks();
            presettest::LeavePresetHome();
        }
    } leave;
    const YString name(u"Hüllkurve ✓");
    const auto show = [&](YEnvelope& envelope) {
        editingWindow =
            std::make_unique<EnvelopeEditorWindow>(*Root(), YString("shape"), YString("Edit shape"), envelope);
        editingWindow->SetFlag(ControlFlag::autosavestate, false);
        editingWindow->SetWindowStyle(style.get());
        editingWindow->ShowWindow();
        Pump();
    };
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    YEnvelope saved;
    FillSevenPoints(saved);
    show(saved);
    EXPECT_EQ(editingWindow->presets.CreatePreset(editingWindow.get(), name, PresetNameIsPath::No, SaveFile::Yes),
              name);
    ReleaseWindows();
    StopGui();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(temp / "share/Corvanta/yenvelope.presets")));

    // The program again, on a new server: the bar's manager reads the file afresh.
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    YEnvelope loaded;
    loaded.Reset(0, 1);
    show(loaded);
    YPresetManager& presets = editingWindow->presets;
    presets.LoadPresets();
    ASSERT_TRUE(presets.HasPresets());
    YElement& preset = presets.GetTopLevelPreset(0);
    EXPECT_EQ(preset.GetAttributeText("name").ToUTF8StdString(), "Hüllkurve ✓");
    ASSERT_TRUE(presets.ApplyPreset(preset, editingWindow.get()));
    ASSERT_EQ(loaded.GetPointCount(), saved.GetPointCount());
    for (int32_t i = 0; i < saved.GetPointCount(); ++i)
        EXPECT_NEAR(loaded.GetPoint(i).y, saved.GetPoint(i).y, 1e-9) << i;
    ReleaseWindows();
}

TEST_F(GraphEditorDisplay, TheMenusControlsAreReachedAndToggledByKeysAlone)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    ShowMenu(YPoint{20, 300});
    Xdotool({"windowfocus", "--sync", WindowId(*menu)});
    // Tab walks the controls; Enter toggles each check box it reaches, up to the Close row.
    std::vector<YCheckBox*> toggled;
    YButton* close = nullptr;
    for (int32_t i = 0; i < 40 && close == nullptr; ++i) {
        Keys({"Tab"});
        if (auto* button = dynamic_cast<YButton*>(menu->GetFocusedControl());
            button != nullptr && button->ModalValue == 1)
            close = button;
        auto* box = dynamic_cast<YCheckBox*>(menu->GetFocusedControl());
        if (box == nullptr || std::find(toggled.begin(), toggled.end(), box) != toggled.end())
            continue;
        const int8_t before = box->GetState();
        Keys({"Return"});
        EXPECT_NE(box->GetState(), before) << box->GetId().ToUTF8StdString();
        toggled.push_back(box);
    }
    ASSERT_NE(close, nullptr) << "Tab reaches Close";
    for (YCheckBox* box : {menu->locked, menu->snapToGridX, menu->snapToGridY, menu->showPoints})
        EXPECT_NE(std::find(toggled.begin(), toggled.end(), box), toggled.end()) << box->GetId().ToUTF8StdString();
    // The boxes reached the envelope and its point.
    const YEnvelope& envelope = *control->graph.GetEnvelope();
    EXPECT_TRUE(envelope.SnapToGridX);
    EXPECT_TRUE(envelope.SnapToGridY);
    EXPECT_FALSE(envelope.ShowEnvPoints);
    EXPECT_NE(envelope.GetPoint(1).Flags & EnvelopePoint::Locked, 0);
    Keys({"Return"});
    EXPECT_EQ(menu->GetModalResult(), ModalOk) << "Enter on Close closes the menu";
    EXPECT_FALSE(menu->IsVisible());
    menu.reset();
}

TEST_F(GraphEditorDisplay, TheWheelZoomsAndScrollsAndAltDoubleClicksZoomOutAndIn)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    YZoomer& across = *graphEditor->zoomerX;
    YZoomer& up = *graphEditor->zoomerY;
    // Away from every point and bar: the plot's free lower right.
    MovePointer(At(0.40, 0.10));
    const double width = across.GetViewSize(), height = up.GetViewSize();
    Xdotool({"click", "4"});
    EXPECT_LT(across.GetViewSize(), width) << "the plain wheel zooms in";
    EXPECT_LT(up.GetViewSize(), height);
    double x = across.GetViewPosition(), y = up.GetViewPosition();
    const double zoomed = across.GetViewSize();
    Xdotool({"keydown", "shift"});
    Xdotool({"click", "5"});
    Xdotool({"keyup", "shift"});
    EXPECT_GT(across.GetViewPosition(), x) << "Shift scrolls across";
    EXPECT_EQ(up.GetViewPosition(), y);
    x = across.GetViewPosition();
    Xdotool({"keydown", "ctrl"});
    Xdotool({"click", "5"});
    Xdotool({"keyup", "ctrl"});
    EXPECT_NE(up.GetViewPosition(), y) << "Ctrl scrolls up and down";
    EXPECT_EQ(across.GetViewPosition(), x);
    EXPECT_EQ(across.GetViewSize(), zoomed);

    // Alt with a left double click zooms out, with a right one in.
    Xdotool({"keydown", "alt"});
    Xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    const double out = across.GetViewSize();
    Xdotool({"click", "--repeat", "2", "--delay", "60", "3"});
    Xdotool({"keyup", "alt"});
    EXPECT_GT(out, zoomed);
    EXPECT_LT(across.GetViewSize(), out);
    EXPECT_EQ(control->graph.GetEnvelope()->GetPointCount(), 7) << "no point was added or deleted";
}

TEST_F(GraphEditorDisplay, ADoubleClickOnACurvatureCircleZeroesItsCurvatures)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    YEnvelope& envelope = *control->graph.GetEnvelope();
    // The circle of the curved Mode 3 span from point 5, given a second curvature as well.
    envelope.GetPoint(5).cx = 0.4;
    control->graph.NotifyChanged();
    double hx = 0, hy = 0;
    control->graph.curve.Build(&envelope, {.livePoints = true, .force = true});
    GetCurvatureHandle(envelope, control->graph.curve, 5, hx, hy);
    const YPoint circle{int32_t(control->graph.Column(hx)), int32_t(control->graph.Row(hy))};
    ASSERT_EQ(control->graph.HitCurvatureHandle(*graphEditor, false, circle.x, circle.y), 5);
    const YBitmap before = Capture(*window);
    DoubleClick(circle);
    ASSERT_EQ(envelope.GetPointCount(), 7) << "no point was deleted or added";
    EXPECT_EQ(envelope.GetPoint(5).c, 0);
    EXPECT_EQ(envelope.GetPoint(5).cx, 0);
    EXPECT_EQ(envelope.GetPoint(4).c, 0.20) << "the other circles keep theirs";
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), before), 0);
}

// A stroke of the left button with Ctrl, or of the middle button, from free ground across the
// points at 0.32, 0.48 and 0.62: the free ones it sweeps go. With all of them free the step
// leaves one new point at the pointer; a locked point in the way stays at its x, takes the
// pointer's value, and the step adds no point.
TEST_F(GraphEditorDisplay, StrokesWithCtrlOrTheMiddleButtonReplaceTheFreePointsTheyCross)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    YEnvelope& envelope = *control->graph.GetEnvelope();
    struct Row {
        const char* keys;
        const char* button;
        bool lockedInTheWay;
    };
    for (const Row& row : {Row{"ctrl", "1", false}, Row{"", "2", true}}) {
        SCOPED_TRACE(row.button);
        FillSevenPoints(envelope);
        if (!row.lockedInTheWay)
            envelope.GetPoint(3).Flags &= uint8_t(~EnvelopePoint::Locked);
        control->graph.NotifyChanged();
        Pump();
        const YPoint from = At(0.24, 0.50), to = At(0.70, 0.35);
        const double fromX = control->graph.PixelToX(*graphEditor, from.x, false);
        const double toX = control->graph.PixelToX(*graphEditor, to.x, false);
        const double toY = control->graph.PixelToY(*graphEditor, to.y, false);
        MovePointer(from);
        if (*row.keys != 0)
            Xdotool({"keydown", row.keys});
        Xdotool({"mousedown", row.button});
        MovePointer(to);
        Xdotool({"mouseup", row.button});
        if (*row.keys != 0)
            Xdotool({"keyup", row.keys});

        // What lies on the stroke's way now, in order.
        std::vector<std::pair<double, double>> swept;
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
            const EnvelopePoint& point = envelope.GetPoint(i);
            if (point.x > fromX + 1e-9 && point.x < toX + 0.02)
                swept.emplace_back(point.x, point.y);
        }
        ASSERT_EQ(swept.size(), 1u);
        if (row.lockedInTheWay) {
            EXPECT_EQ(swept[0].first, 0.48);
            EXPECT_DOUBLE_EQ(swept[0].second, toY);
        } else {
            EXPECT_DOUBLE_EQ(swept[0].first, toX);
            EXPECT_DOUBLE_EQ(swept[0].second, toY);
        }
        // The press put a point where the stroke began; the points outside stay.
        ASSERT_EQ(envelope.GetPointCount(), 6);
        EXPECT_EQ(envelope.GetPoint(1).x, 0.15);
        EXPECT_DOUBLE_EQ(envelope.GetPoint(2).x, fromX);
        EXPECT_EQ(envelope.GetPoint(4).x, 0.80);
    }
}

TEST_F(GraphEditorDisplay, TheMenusModeSelectorAndGridPopupWorkByClicksOfThePointer)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer());
    YEnvelope& envelope = *control->graph.GetEnvelope();
    ShowMenu(YPoint{20, 300});
    YSelector& mode = *menu->modeSelector;
    ASSERT_EQ(mode.GetItemCount(), 2) << "\"Normal\" and \"Drawing\"; no \"Bells\" in this editor";
    ASSERT_EQ(envelope.Mode, YEnvelope::ModeNormal);
    const YBitmap normal = Capture(*window);

    // "Drawing" at once: the editor drops the circles and bars.
    ClickAt(*menu, mode, mode.GetItem(1).cell);
    EXPECT_EQ(envelope.Mode, YEnvelope::ModeDrawing);
    EXPECT_EQ(mode.GetSelection(), 1);
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), normal), 0);
    ClickAt(*menu, mode, mode.GetItem(0).cell);
    EXPECT_EQ(envelope.Mode, YEnvelope::ModeNormal);

    // The x grid's button opens the popup at the pointer with "Disable" ticked; the row "5"
    // clicked divides the axis in five and closes the popup.
    ASSERT_EQ(envelope.OverrideUnitsX, 0);
    ClickAt(*menu, *menu->snapXButton,
            YRect{0, 0, menu->snapXButton->GetSize().x - 1, menu->snapXButton->GetSize().y - 1});
    Pump();
    auto* popup = dynamic_cast<PopupList*>(menu->GetGuiModule()->popupWindow);
    ASSERT_NE(popup, nullptr) << "the grid button opened no popup";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return popup->IsVisible(); }, [&](int32_t ms) { Take(ms); }));
    PopupItemArray& rows = *popup->GetItems();
    ASSERT_EQ(rows.GetCount(), 15);  // "Disable", 3 .. 16
    EXPECT_EQ(rows.At(0)->GetCheckState(), 1);
    EXPECT_EQ(rows.At(3)->id, 5);
    // A row's background runs on from the check box to the number: no empty icon cell between
    // them (it would fill the row's height, above the digits too).
    {
        const YBitmap shown = Capture(*popup);
        const YPoint origin = popup->GetWindowOrigin();
        const YRect row = popup->GetItemRect(2);
        const YRect box = popup->GetCheckBoxRect(row);
        const int32_t y = origin.y + row.y0 + Scaled(2);
        const YColor background = shown.At(origin.x + row.x1 - 2, y);
        for (int32_t x = origin.x + box.x1 + 2; x <= origin.x + box.x1 + Scaled(30); ++x)
            ASSERT_EQ(shown.At(x, y), background) << x - origin.x;
    }
    ClickAt(*popup, *popup, popup->GetItemRect(3));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return envelope.OverrideUnitsX == 5; }, [&](int32_t ms) { Take(ms); }));
    EXPECT_EQ(envelope.OverrideUnitsY, 0) << "the other axis keeps its grid";
    const auto* now = dynamic_cast<PopupList*>(menu->GetGuiModule()->popupWindow);
    EXPECT_TRUE(now != popup || !popup->IsVisible()) << "the popup closed";
    menu.reset();
}

// The bounding box of the pixels that differ between two pictures inside the rectangle (empty:
// x0 > x1).
YRect DifferingBox(const YBitmap& a, const YBitmap& b, const YRect& inside)
{
    YRect box{inside.x1 + 1, inside.y1 + 1, inside.x0 - 1, inside.y0 - 1};
    for (int32_t y = inside.y0; y <= inside.y1; ++y)
        for (int32_t x = inside.x0; x <= inside.x1; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

TEST_F(GraphEditorDisplay, HitSizesAndRadiiFollowTheScale)
{
    for (double dpi : {96.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(ShowEditorForPointer(dpi));
        EnvelopeGraph& graph = control->graph;
        YEnvelope& envelope = *graph.GetEnvelope();
        // The free point at 0.32 and the circle of the span from 0.62, at their truncated pixels.
        const YPoint point{int32_t(graph.Column(0.32)), int32_t(graph.Row(0.45))};
        double hx = 0, hy = 0;
        graph.curve.Build(&envelope, {.livePoints = true, .force = true});
        GetCurvatureHandle(envelope, graph.curve, 4, hx, hy);
        const YPoint circle{int32_t(graph.Column(hx)), int32_t(graph.Row(hy))};
        const int32_t pointSize = Scaled(6), circleSize = Scaled(4);
        struct Reach {
            int32_t dx;
            bool touch;
            int32_t point, circle;
        };
        for (const Reach& r : {Reach{pointSize, false, 2, -1}, Reach{pointSize + 1, false, -1, -1},
                               Reach{2 * pointSize, true, 2, -1}, Reach{2 * pointSize + 1, true, -1, -1}})
            EXPECT_EQ(graph.HitPoint(*graphEditor, r.touch, point.x + r.dx, point.y), r.point) << r.dx;
        EXPECT_EQ(graph.HitCurvatureHandle(*graphEditor, false, circle.x - circleSize, circle.y), 4);
        EXPECT_EQ(graph.HitCurvatureHandle(*graphEditor, false, circle.x - circleSize - 1, circle.y), -1);
        EXPECT_EQ(graph.HitCurvatureHandle(*graphEditor, true, circle.x, circle.y + 2 * circleSize), 4);

        // The handles drawn: a point's disc of the scaled radius 3 (hidden with the points), a
        // curvature circle of 4 (none while drawing).
        const YPoint origin = graphEditor->GetWindowOrigin();
        const auto drawnBox = [&](YPoint centre, const std::function<void(bool)>& show) {
            const YBitmap shown = Capture(*window);
            show(false);
            graph.NotifyChanged();
            Pump();
            const YBitmap hidden = Capture(*window);
            show(true);
            graph.NotifyChanged();
            Pump();
            const int32_t reach = Scaled(12);
            return DifferingBox(shown, hidden,
                                YRect{origin.x + centre.x - reach, origin.y + centre.y - reach,
                                      origin.x + centre.x + reach, origin.y + centre.y + reach});
        };
        const YRect disc = drawnBox(point, [&](bool on) { envelope.ShowEnvPoints = on; });
        const YRect ring =
            drawnBox(circle, [&](bool on) { envelope.Mode = on ? YEnvelope::ModeNormal : YEnvelope::ModeDrawing; });
        for (const auto& [box, radius] : {std::pair{disc, Scaled(3)}, std::pair{ring, Scaled(4)}}) {
            EXPECT_NEAR(box.x1 - box.x0, 2 * radius, 1) << radius;
            EXPECT_NEAR(box.y1 - box.y0, 2 * radius, 1) << radius;
        }

        // The real pointer pressed at the edge of the scaled reach takes the point along.
        envelope.ShowEnvPoints = true;
        graph.NotifyChanged();
        Pump();
        const YPoint press{point.x + pointSize, point.y}, to{point.x + pointSize, point.y + 10};
        DragWith("", press, to);
        EXPECT_DOUBLE_EQ(envelope.GetPoint(2).x, graph.PixelToX(*graphEditor, to.x, false));
        EXPECT_DOUBLE_EQ(envelope.GetPoint(2).y, graph.PixelToY(*graphEditor, to.y, false));
        StopGui();
    }
}

// The editor in a window painted by the OpenGL drawer (Mesa's software GL on the private
// server): a source asking for a layer of its own gets no overlay, and the picture is the
// software one's within the tolerances of the drawer comparison: red, green and blue within 3
// wherever the software picture is uniform around a pixel, antialiased edges about as inked.
TEST_F(GraphEditorDisplay, UnderTheGpuTheEditorMakesNoOverlayAndPaintsTheSoftwarePicture)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    SetRealOpenGLApi();
    GpuEnabled = 1;
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
    XSync(x, False);
    MakeBuiltInStyle();
    YSampleBuffer points;
    FillStereo(points, 240);
    ShowEditor(points);
    TestGraphSource layered("layered");
    layered.flags |= GraphOwnLayer;
    graphEditor->AddGraph(&layered, GraphRange::Keep);
    EXPECT_EQ(layered.overlay, nullptr);
    Send(MessagePointerMove, At(0.40, 0.20));
    const YBitmap shown = Picture(*window);
    ASSERT_EQ(GpuEnabled.load(), 1) << "the window fell back to software";
    ASSERT_NE(dynamic_cast<YDrawerOpenGL*>(x11->GetWindowDrawer(window.get())), nullptr);
    graphEditor->RemoveGraph(&layered);

    YBitmap golden;
    LoadPNGFile(
        golden,
        PathFromSystem(
            (std::filesystem::path(QUARRIO_SOURCE_DIR) / "testdata/golden/graphs/envelope-points-1.png").string()));
    ASSERT_EQ(shown.width, golden.width);
    ASSERT_EQ(shown.height, golden.height);
    testsupport::ContactSheet::For(Area).Add("envelope-points-gpu-1", shown);
    const auto channel = [](YColor c, int shift) { return int((c >> shift) & 0xFF); };
    const auto difference = [&](YColor a, YColor b) {
        int worst = 0;
        for (int shift : {16, 8, 0})
            worst = std::max(worst, std::abs(channel(a, shift) - channel(b, shift)));
        return worst;
    };
    const auto uniform = [&](int32_t x0, int32_t y0) {
        for (int32_t y = std::max(0, y0 - 2); y <= std::min(golden.height - 1, y0 + 2); ++y)
            for (int32_t x = std::max(0, x0 - 2); x <= std::min(golden.width - 1, x0 + 2); ++x)
                if ((golden.At(x, y) & 0xFFFFFF) != (golden.At(x0, y0) & 0xFFFFFF))
                    return false;
        return true;
    };
    int worst = 0, wx = 0, wy = 0;
    int64_t edgesShown = 0, edgesGolden = 0;
    const YColor background = golden.At(0, 0);
    for (int32_t y = 0; y < golden.height; ++y)
        for (int32_t x = 0; x < golden.width; ++x) {
            if (!uniform(x, y)) {
                edgesShown += difference(shown.At(x, y), background);
                edgesGolden += difference(golden.At(x, y), background);
                continue;
            }
            const int d = difference(shown.At(x, y), golden.At(x, y));
            if (d > worst) {
                worst = d;
                wx = x;
                wy = y;
            }
        }
    EXPECT_LE(worst, 3) << "at " << wx << ", " << wy << ": GPU " << std::hex << shown.At(wx, wy) << ", software "
                        << golden.At(wx, wy);
    EXPECT_NEAR(double(edgesShown), double(edgesGolden), 0.25 * double(edgesGolden));
    ReleaseWindows();
    StopGui();
    GpuEnabled = 0;
}

}  // namespace
