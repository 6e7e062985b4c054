// The person's check of the guided tour on the X11 system of a private server with software
// windows and the built-in style: a test window under the spotlight of two overlapping holes
// with the tour window below, above and right of them, its buttons in every state, at scales
// 1, 1.5 and 2; each picture (the target window with the tour window laid over it where the
// screen shows it) against its golden and equal to the headless one, and on the contact sheet
// test-output/windows/contact-sheet.png. The live checks drive the tour by xdotool.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "gui/WindowSystem.h"
#include "gui/YWindowSystem.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "testsupport/DisplayWait.h"
#include "windows/tour/TourTestTargets.h"
#include "windows/tour/YTour.h"
#include "windows/tour/YTourWindow.h"

namespace {

constexpr double Dpis[] = {96, 144, 192};

std::string ScaleName(double dpi)
{
    const double scale = dpi / 96.0;
    return scale == 1.0 ? "1" : scale == 1.5 ? "1.5" : "2";
}

int32_t Scaled(int32_t length, double dpi)
{
    return int32_t(length * dpi / 96.0);
}

// Where the two holes lie in the test window (logical units), the work area of the screen
// (logical x, y, width, height; none: the whole screen) and what the tour window shows. The
// "Recent" panel is the step's target; the "Open" button's rectangle, overlapping it, is the
// step's extra hole.
struct Scene {
    const char* name;
    YPoint open;
    YPoint recent;
    YPoint recentSize;
    std::vector<long> work;
    int32_t step;    // the step shown (of three)
    YPoint options;  // a button outside the spotlight
};

constexpr YPoint WindowAt{20, 20};
constexpr YPoint WindowSize{440, 300};

const Scene Scenes[] = {
    // First step: Back disabled, Next focused; the holes at the top, the tour window below.
    {"below", {110, 24}, {170, 44}, {200, 80}, {}, 0, {24, 220}},
    // Second step: Skip hovered, Back pressed; a work area ending with the window puts it above.
    {"above", {110, 186}, {170, 206}, {200, 80}, {0, 0, 640, 320}, 1, {300, 60}},
    // Last step: "Done", no Skip, Pin switched on; a tall hole in a work area as high as the
    // window puts it to the right.
    {"right", {24, 24}, {60, 44}, {120, 240}, {0, 20, 640, 300}, 2, {300, 220}},
};

class TourDisplay : public testsupport::StyledDisplayTest {
protected:
    void TearDown() override
    {
        PinnedFlag = false;
        StyledDisplayTest::TearDown();
    }
    void ReleaseWindows() override
    {
        tour.reset();
        target.reset();
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override
    {
        // The private server's screen, and its work area when the root names one.
        platform::NativeMonitor monitor;
        monitor.bounds = platform::NativeRect{0, 0, screen.width, screen.height};
        monitor.workArea = monitor.bounds;
        if (pixelWork.size() >= 4) {
            const int32_t x0 = int32_t(pixelWork[0]), y0 = int32_t(pixelWork[1]);
            monitor.workArea = platform::NativeRect{x0, y0, x0 + int32_t(pixelWork[2]), y0 + int32_t(pixelWork[3])};
        }
        monitor.primary = true;
        system.GetHeadlessDisplay().SetMonitors({monitor});
    }

    YButton* AddButton(const char* id, YPoint at, YPoint size, double dpi)
    {
        auto* button = new YButton(target.get(), YString::FromLatin1(id),
                                   MakeTextPainter(YString::FromLatin1(id), TextLayout::SingleLineCentered));
        Place(*button, at, size, dpi);
        return button;
    }
    void Place(YControl& control, YPoint at, YPoint size, double dpi)
    {
        control.SetFlag(ControlFlag::SizeFromLayout, false);
        control.SetPosition(YPoint{Scaled(at.x, dpi), Scaled(at.y, dpi)});
        control.SetSize(YPoint{Scaled(size.x, dpi), Scaled(size.y, dpi)});
    }

    // The test window of the scene with its tour started at the scene's step.
    void ShowScene(const Scene& scene, double dpi)
    {
        const YPoint size{Scaled(WindowSize.x, dpi), Scaled(WindowSize.y, dpi)};
        target = MakeTestWindow(Root(), *style, YString("tourtarget"),
                                YPoint{Scaled(WindowAt.x, dpi), Scaled(WindowAt.y, dpi)}, size, size);
        open = AddButton("Open", scene.open, {120, 32}, dpi);
        auto* recent = new YPanel(target.get(), YString("Recent"), PanelFrame::Shown);
        Place(*recent, scene.recent, scene.recentSize, dpi);
        outside = AddButton("Options", scene.options, {120, 32}, dpi);
        target->ShowWindow();
        Pump();
        tour = std::make_unique<YTour>(*target);
        const YRect openRect = PixelRect(*open);
        const char* texts[] = {"The <name>Open</name> button opens a file; the list below shows the recent ones.",
                               "Press <shortcut>Ctrl+O</shortcut> to open a file from the keyboard.",
                               "That is all: <name>Done</name> ends the tour."};
        for (int32_t i = 0; i < 3; ++i) {
            YTourStep* step = tour->AddStep(YString("Opening files"), YString::FromLatin1(texts[i]));
            step->targets.push_back(std::make_unique<tourtest::ControlTarget>(recent, openRect));
        }
        PinnedFlag = scene.step == 2;
        tour->Start(scene.step);
        Pump();
        YTourWindow& shown = *tour->GetTourWindow();
        if (scene.step == 1) {
            shown.skip->SetFlag(ControlFlag::Hovered, true);
            shown.back->ButtonFlags |= YButton::HeldByMouse;
            shown.skip->Invalidate();
            shown.back->Invalidate();
            EXPECT_TRUE(DrawState(shown.skip->GetDrawState()).Has(DrawStateFlag::Highlighted));
            EXPECT_TRUE(DrawState(shown.back->GetDrawState()).Has(DrawStateFlag::Pressed));
        }
        Pump();
    }

    // The target window's picture with the tour window's laid over it at its place on the
    // screen, on a canvas holding both.
    YBitmap Composite(const YBitmap& targetPicture, const YBitmap& tourPicture)
    {
        YWindowSystem* system = GetGuiObject()->GetWindowSystem();
        const YRect t = system->GetWindowRect(target.get());
        const YRect w = system->GetWindowRect(tour->GetTourWindow());
        const int32_t x0 = std::min(t.x0, w.x0), y0 = std::min(t.y0, w.y0);
        const int32_t x1 = std::max(t.x0 + targetPicture.width, w.x0 + tourPicture.width);
        const int32_t y1 = std::max(t.y0 + targetPicture.height, w.y0 + tourPicture.height);
        YBitmap canvas(x1 - x0, y1 - y0);
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x)
                canvas.At(x, y) = testsupport::ContactSheet::Background;
        auto paste = [&](const YBitmap& picture, const YRect& at) {
            for (int32_t y = 0; y < picture.height; ++y)
                for (int32_t x = 0; x < picture.width; ++x)
                    canvas.At(at.x0 - x0 + x, at.y0 - y0 + y) = picture.At(x, y);
        };
        paste(targetPicture, t);
        paste(tourPicture, w);
        return canvas;
    }

    // The checks every scene's tour window meets, on either system.
    void ExpectTheSceneHolds(const Scene& scene)
    {
        YWindowSystem* system = GetGuiObject()->GetWindowSystem();
        YTourWindow& shown = *tour->GetTourWindow();
        ASSERT_EQ(tour->GetHoles().size(), 2u);
        EXPECT_EQ(shown.GetFocusedControl(), shown.next);
        const YRect w = system->GetWindowRect(&shown);
        const YRect t = system->GetWindowRect(target.get());
        const YRect& h = tour->GetHoles()[0];
        const YRect hole{t.x0 + h.x0, t.y0 + h.y0, t.x0 + h.x1, t.y0 + h.y1};
        const std::string where = scene.name;
        if (where == "below")
            EXPECT_GT(w.y0, hole.y1);
        else if (where == "above")
            EXPECT_LT(w.y1, hole.y0);
        else
            EXPECT_GT(w.x0, hole.x1);
        const YRect work = target->HasNativeWindow() ? system->GetWorkArea(target.get()) : NoRect;
        EXPECT_GE(w.x0, work.x0);
        EXPECT_GE(w.y0, work.y0);
        EXPECT_LE(w.x1, work.x1);
        EXPECT_LE(w.y1, work.y1);
    }

    std::unique_ptr<YControl> target;
    std::unique_ptr<YTour> tour;
    YButton* open = nullptr;
    YButton* outside = nullptr;
    std::vector<long> pixelWork;
};

TEST_F(TourDisplay, TheSpotlightAndTheTourWindowAtEachScale)
{
    for (const Scene& scene : Scenes)
        for (double dpi : Dpis) {
            const std::string name = std::string("tour-") + scene.name + "-" + ScaleName(dpi);
            SCOPED_TRACE(name);
            pixelWork.clear();
            for (long v : scene.work)
                pixelWork.push_back(Scaled(int32_t(v), dpi));
            try {
                ASSERT_NO_FATAL_FAILURE(StartX11(dpi, pixelWork));
                MakeBuiltInStyle();
                ShowScene(scene, dpi);
                ExpectTheSceneHolds(scene);
                const YBitmap shown = Composite(Capture(*target), Capture(*tour->GetTourWindow()));
                testsupport::ContactSheet::For("windows").Add(name, shown);
                testsupport::CompareWithGolden(shown, "windows", name);
                StopGui();

                ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
                MakeBuiltInStyle();
                ShowScene(scene, dpi);
                ExpectTheSceneHolds(scene);
                YBitmap targetPicture;
                YBitmap tourPicture;
                headless->TakeScreenshot(target.get(), targetPicture);
                headless->TakeScreenshot(tour->GetTourWindow(), tourPicture);
                const YBitmap painted = Composite(targetPicture, tourPicture);
                EXPECT_EQ(testsupport::DifferingPixels(painted, shown), 0) << name << ": headless differs from X11";
                StopGui();
            } catch (const YException& e) {
                FAIL() << name << ": " << e.message.ToUTF8StdString();
            }
        }
}

}  // namespace

namespace {

// A work area smaller than the screen: the tour window of a hole at its bottom-right corner is
// pushed back inside it.
TEST_F(TourDisplay, TheTourWindowStaysInsideASmallWorkArea)
{
    const Scene corner{"corner", {300, 250}, {320, 230}, {110, 60}, {0, 0, 470, 330}, 0, {24, 24}};
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        pixelWork.clear();
        for (long v : corner.work)
            pixelWork.push_back(Scaled(int32_t(v), dpi));
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, pixelWork));
        MakeBuiltInStyle();
        ShowScene(corner, dpi);
        YWindowSystem* system = GetGuiObject()->GetWindowSystem();
        const YRect w = system->GetWindowRect(tour->GetTourWindow());
        EXPECT_GE(w.x0, 0);
        EXPECT_GE(w.y0, 0);
        EXPECT_LE(w.x1, pixelWork[2] - 1);
        EXPECT_LE(w.y1, pixelWork[3] - 1);
        StopGui();
    }
}

class TourInputDisplay : public TourDisplay {
protected:
    // The scene "below" live on X11 at the DPI, the tour at its first step.
    void StartLive(double dpi)
    {
        pixelWork.clear();
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowScene(Scenes[0], dpi);
        ended = std::make_unique<tourtest::EndRecorder>(*tour);
    }
    void ReleaseWindows() override
    {
        ended.reset();
        TourDisplay::ReleaseWindows();
    }
    std::string Id(YControl& window) { return WindowId(window); }
    void KeyTo(YControl& window, const std::string& key)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", Id(window)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", Id(window), key}));
    }
    void ClickAt(YControl& window, const YRect& r)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", Id(window), std::to_string((r.x0 + r.x1) / 2),
                                         std::to_string((r.y0 + r.y1) / 2), "click", "1"}));
    }
    // Lets the 40 ms timer tick a few times.
    void Wait(int32_t ms)
    {
        for (int32_t waited = 0; waited < ms; waited += 20)
            Take(20);
        Pump();
    }
    YRect TourRect() { return GetGuiObject()->GetWindowSystem()->GetWindowRect(tour->GetTourWindow()); }

    std::unique_ptr<tourtest::EndRecorder> ended;
};

TEST_F(TourInputDisplay, TheArrowsStepAndEscapeEndsTheTourFromEitherWindow)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi));
        YTourWindow& shown = *tour->GetTourWindow();
        ASSERT_NO_FATAL_FAILURE(KeyTo(shown, "Right"));
        EXPECT_EQ(tour->GetCurrent(), 1);
        ASSERT_NO_FATAL_FAILURE(KeyTo(shown, "Left"));
        EXPECT_EQ(tour->GetCurrent(), 0);
        ASSERT_NO_FATAL_FAILURE(KeyTo(shown, "Left"));
        EXPECT_EQ(tour->GetCurrent(), 0);
        // The target window's keys go to the tour too, and none reaches its controls.
        ASSERT_NO_FATAL_FAILURE(KeyTo(*target, "Right"));
        EXPECT_EQ(tour->GetCurrent(), 1);
        ASSERT_NO_FATAL_FAILURE(KeyTo(*target, "Escape"));
        EXPECT_FALSE(tour->IsRunning());
        EXPECT_EQ(ended->count, 1);
        EXPECT_FALSE(ended->completed);
        EXPECT_EQ(target->GetOverlay(), nullptr);
        StopGui();
    }
}

TEST_F(TourInputDisplay, AClickOutsideTheHolesChangesNothingAndOneInsideReachesItsControl)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi));
        struct Clicks : YEventReceiver {
            void On(ControlEventArgs&) { ++count; }
            int32_t count = 0;
        } outsideClicks, openClicks;
        outside->ClickEvent.Connect(&outsideClicks, &Clicks::On);
        open->ClickEvent.Connect(&openClicks, &Clicks::On);
        ASSERT_NO_FATAL_FAILURE(ClickAt(*target, PixelRect(*outside)));
        EXPECT_EQ(outsideClicks.count, 0);
        ASSERT_NO_FATAL_FAILURE(ClickAt(*target, PixelRect(*open)));
        EXPECT_EQ(openClicks.count, 1);
        EXPECT_TRUE(tour->IsRunning());
        StopGui();
    }
}

TEST_F(TourInputDisplay, ADraggedTourWindowStaysUntilTheNextStep)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi));
        YTourWindow& shown = *tour->GetTourWindow();
        const YRect placed = TourRect();
        const YRect text = PixelRect(*shown.text);
        ASSERT_NO_FATAL_FAILURE(
            XdotoolLive({"mousemove", "--window", Id(shown), std::to_string(text.x0 + 10),
                         std::to_string((text.y0 + text.y1) / 2), "mousedown", "1", "mousemove_relative", "--sync",
                         "30", "20", "mousemove_relative", "--sync", "30", "20", "mouseup", "1"}));
        Wait(300);
        // The window follows the pointer (the control core's window move) and the tour leaves it
        // where it was put, tick after tick.
        const YRect dragged = TourRect();
        EXPECT_GT(dragged.x0, placed.x0);
        EXPECT_GT(dragged.y0, placed.y0);
        Wait(200);
        EXPECT_EQ(TourRect(), dragged);
        ASSERT_NO_FATAL_FAILURE(KeyTo(shown, "Right"));
        Wait(100);
        EXPECT_EQ(tour->GetCurrent(), 1);
        EXPECT_EQ(TourRect().x0, placed.x0);
        EXPECT_EQ(TourRect().y0, placed.y0);
        StopGui();
    }
}

// A tick with nothing changed asks the X server nothing, so it paints nothing either: whether
// the target window is shown and where the monitors' work areas lie are known from the server's
// events. Ending the tour when the target window hides still comes from the tick.
TEST_F(TourInputDisplay, ATickWithNothingChangedMakesNoRequestOfTheServer)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96));
    Wait(200);
    Display* display = x11->GetDisplay().GetXDisplay();
    const unsigned long before = NextRequest(display);
    for (int32_t waited = 0; waited < 400; waited += 20)
        Take(20);  // no Pump: its syncs are requests of their own
    EXPECT_EQ(NextRequest(display), before) << "requests in ten ticks";
    EXPECT_TRUE(tour->IsRunning());
    target->HideWindow();
    Wait(100);
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 1);
    EXPECT_FALSE(ended->completed);
    StopGui();
}

// The places a person sees on a window that was reopened where it was saved, without and with a
// window manager (which takes each window into a frame in its own time): the window is where it
// was left, a step about the whole window is centred on it, and the step menu and a window
// shown at the mouse open at the pointer. Under a window manager the reopened window once saved
// 0, 0, and the tour step and the menus went to that corner.
TEST_F(TourInputDisplay, OnAWindowReopenedAtItsSavedPlaceTheStepIsCentredAndMenusOpenAtTheMouse)
{
    // The window's rectangle where the server shows it.
    const auto onScreen = [&](YControl& window) {
        const auto handle = static_cast<Window>(x11->GetNativeHandle(&window));
        XWindowAttributes attributes{};
        int left = 0, top = 0;
        Window child = 0;
        XGetWindowAttributes(x, handle, &attributes);
        XTranslateCoordinates(x, handle, DefaultRootWindow(x), 0, 0, &left, &top, &child);
        return YRect{left, top, left + attributes.width - 1, top + attributes.height - 1};
    };
    const auto shown = [&](YControl& window) {
        return testsupport::WaitUntil(
            [&] { return testsupport::IsShownOnScreen(x, static_cast<Window>(x11->GetNativeHandle(&window))); },
            [&](int32_t ms) { Take(ms); });
    };
    const YPoint saved{300, 200}, mouse{420, 260};
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "bare");
        screen.windowManager = managed;
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        const YString id = YString::FromLatin1(managed ? "reopened-managed" : "reopened");
        {
            auto first = MakeTestWindow(Root(), *style, id, YPoint{40, 40}, WindowSize, WindowSize);
            first->SetFlag(ControlFlag::autosavestate, true);
            first->ShowWindow();
            ASSERT_TRUE(shown(*first));
            Pump();
            // Moved as a window manager moves it (without one, by another client).
            ASSERT_NO_FATAL_FAILURE(Xdotool({"windowmove", WindowId(*first), "300", "200"}));
            ASSERT_TRUE(testsupport::WaitUntil(
                [&] {
                    const YRect r = onScreen(*first);
                    return first->GetPosition() == saved && YPoint{r.x0, r.y0} == saved;
                },
                [&](int32_t ms) { Take(ms); }))
                << first->GetPosition().x << "," << first->GetPosition().y << " on the screen " << onScreen(*first).x0
                << "," << onScreen(*first).y0;
            first->CloseWindow();
            Pump();
        }
        target = MakeTestWindow(Root(), *style, id, YPoint{40, 40}, WindowSize, WindowSize);
        target->SetFlag(ControlFlag::autosavestate, true);
        target->ShowWindow();
        ASSERT_TRUE(shown(*target));
        Pump();
        const YRect t = onScreen(*target);
        EXPECT_EQ((YPoint{t.x0, t.y0}), saved);
        EXPECT_EQ(testsupport::IsManaged(x, static_cast<Window>(x11->GetNativeHandle(target.get()))), managed);

        // A step without a spotlight, centred on the window.
        tour = std::make_unique<YTour>(*target);
        tour->AddStep(YString("Welcome"), YString("A step about the whole window."));
        tour->AddStep(YString("Next"), YString("Another step."));
        tour->Start(0);
        Pump();
        YTourWindow& step = *tour->GetTourWindow();
        ASSERT_TRUE(shown(step));
        // Once the window manager has given the window the size its content asked for.
        const auto centred = [&] {
            const YRect w = onScreen(step);
            const int32_t width = w.x1 - w.x0 + 1, height = w.y1 - w.y0 + 1;
            return YPoint{w.x0, w.y0} ==
                   YPoint{(t.x1 - t.x0 + 2 * t.x0) / 2 - width / 2, (t.y1 - t.y0 + 2 * t.y0) / 2 - height / 2};
        };
        EXPECT_TRUE(testsupport::WaitUntil(centred, [&](int32_t ms) { Take(ms); }))
            << onScreen(step).x0 << "," << onScreen(step).y0 << " for the window at " << t.x0 << "," << t.y0;

        // The step menu and a window shown at the mouse (as the tile menu is) open at the pointer.
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "420", "260"}));
        tour->ShowStepMenu();
        auto* menu = dynamic_cast<YControl*>(step.GetGuiModule()->popupWindow);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(shown(*menu));
        Pump();
        EXPECT_EQ((YPoint{onScreen(*menu).x0, onScreen(*menu).y0}), mouse);
        menu->CloseWindow();
        Pump();
        auto atMouse = MakeTestWindow(Root(), *style, YString("atmouse"), YPoint{40, 40}, {120, 80}, {120, 80});
        atMouse->ShowModelessAtMouse();
        ASSERT_TRUE(shown(*atMouse));
        Pump();
        EXPECT_EQ((YPoint{onScreen(*atMouse).x0, onScreen(*atMouse).y0}), mouse);
        atMouse.reset();
        StopGui();
    }
}

}  // namespace
