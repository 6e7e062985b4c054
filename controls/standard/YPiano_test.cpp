#include "controls/standard/YPiano.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YRepeaterButton.h"
#include "controls/standard/YZoomer.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

struct Counter : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

// A piano that counts its paints.
class CountingPiano : public YPiano {
public:
    using YPiano::YPiano;
    void Paint(YDrawer& drawer) override
    {
        ++paints;
        YPiano::Paint(drawer);
    }
    int32_t paints = 0;
};

class PianoTest : public StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        window->SetFlag(ControlFlag::SizeFromLayout, false);
        window->SetSize(400, 120);
    }
    // A piano filling the shown window, painted once into the recording drawer so that its keys
    // have their rectangles.
    CountingPiano* Shown(PianoKind kind, int32_t keys = 128)
    {
        auto* piano = new CountingPiano(window.get(), YString("piano"), kind);
        piano->KeyCount = keys;
        window->SetClientControl(piano);
        window->ShowWindow();
        window->InvalidateLayout();
        Pump();
        Repaint(*piano);
        return piano;
    }
    void Repaint(YPiano& piano)
    {
        drawer.calls.clear();
        drawer.colors = {{StyleColor::Shape, 0xFFFFFFFFu},
                         {StyleColor::Red, 0xFF3060C0u},
                         {StyleColor::Green, 0xFF20A020u},
                         {StyleColor::Blue, 0xFFC02020u}};
        piano.Paint(drawer);
    }
    // A point in the middle of the key's lower part (white) or upper part (black), in the
    // window's coordinates.
    YPoint Centre(YPiano& piano, int32_t key)
    {
        YRect r = piano.GetLowerRect(key);
        if (r.x1 < r.x0)
            r = piano.GetUpperRect(key);
        return YPoint{piano.GetWindowOrigin().x + (r.x0 + r.x1) / 2, piano.GetWindowOrigin().y + (r.y0 + r.y1) / 2};
    }
    void Press(YPiano& piano, YPoint at)
    {
        (void)piano;
        RouteControlMessage(window.get(), MessageLeftDown, at.x, at.y, 0x01);
        RouteControlMessage(window.get(), MessageLeftUp, at.x, at.y, 0);
        GetGlobalEventDispatcher().Drain();
    }
    int32_t Wheel(YPiano& piano, int32_t delta, uint8_t keyState = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), MessageWheel, piano.GetWindowOrigin().x + 50,
                                                    piano.GetWindowOrigin().y + 10, keyState);
        message.wheelDelta = delta;
        return piano.OnMessage(message);
    }
    // One tick of the GUI timer and the paints it causes.
    void Tick()
    {
        clock.Advance(uint32_t(GetGuiObject()->GetEventTimerInterval()));
        Pump();
        window->UpdateWindow();
    }

    RecordingDrawer drawer;
};

}  // namespace

TEST_F(PianoTest, KindsBuildTheirFlagsAndChildren)
{
    struct Case {
        PianoKind kind;
        uint8_t flags;
        bool buttons;
        bool zoomer;
        bool zoomButtons;
    } cases[] = {
        {PianoKind::Fitted, YPiano::FitToWidth | YPiano::LabelStrip, false, false, false},
        {PianoKind::BorderButtons, YPiano::LabelStrip | YPiano::UnitContentWidth, true, false, false},
        {PianoKind::Zoomer, YPiano::LabelStrip | YPiano::UnitContentWidth, false, true, false},
        {PianoKind::ZoomerWithButtons, YPiano::LabelStrip | YPiano::UnitContentWidth, false, true, true},
    };
    for (const Case& c : cases) {
        YPiano piano(window.get(), YString("p"), c.kind);
        const std::string what = "kind " + std::to_string(int32_t(c.kind));
        EXPECT_EQ(piano.PianoFlags, c.flags) << what;
        EXPECT_EQ(piano.Kind(), ControlKind::NoBackground) << what;
        EXPECT_TRUE(piano.TestFlag(ControlFlag::tabstop)) << what;
        EXPECT_EQ(piano.LeftButton != nullptr && piano.RightButton != nullptr, c.buttons) << what;
        ASSERT_EQ(piano.Zoomer != nullptr, c.zoomer) << what;
        if (c.buttons) {
            const HashSetSlot* left = piano.LeftButton->GetTaggedData().Find(YPiano::BorderStepTag);
            const HashSetSlot* right = piano.RightButton->GetTaggedData().Find(YPiano::BorderStepTag);
            ASSERT_NE(left, nullptr);
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(reinterpret_cast<intptr_t>(left->pointer), -55);
            EXPECT_EQ(reinterpret_cast<intptr_t>(right->pointer), 55);
            EXPECT_TRUE(piano.LeftButton->TestFlag(ControlFlag::UseParentHelp));
        }
        if (c.zoomer) {
            EXPECT_EQ(piano.Zoomer->GetId(), YString("Zoomer"));
            EXPECT_EQ(piano.Zoomer->ZoomFlags & YZoomer::ZoomThroughRequests, YZoomer::ZoomThroughRequests);
            EXPECT_EQ(piano.Zoomer->ZoomInControl != nullptr, c.zoomButtons) << what;
            EXPECT_EQ(piano.Zoomer->ZoomOutControl != nullptr, c.zoomButtons) << what;
            EXPECT_EQ(piano.Zoomer->LockControl, nullptr) << what;
        }
        int32_t width = 0, height = 0;
        piano.GetContentSize(width, height);
        EXPECT_EQ(width, c.kind == PianoKind::Fitted ? 1194 : 1) << what;
        EXPECT_EQ(height, 56) << what;
    }
}

// At zoom 1 and scale 1 an octave from 0: upper and lower parts, the black keys whole, gaps of
// one pixel between white keys and two between B and the next C.
TEST_F(PianoTest, TheKeysOfAnOctave)
{
    YPiano* piano = Shown(PianoKind::Zoomer);
    const YRect client = piano->GetClientArea();
    ASSERT_EQ(client.x0, 0);
    const int32_t bottom = client.y1 - 14;
    const int32_t blackBottom = client.y0 + (bottom - client.y0) * 2 / 3;
    struct Case {
        int32_t key;
        int32_t upper0, upper1, lower0, lower1;  // lower1 < lower0: none
    } cases[] = {
        {0, 0, 9, 0, 14},         {1, 10, 19, 0, -1},  {2, 20, 27, 16, 30},  {3, 28, 37, 0, -1},
        {4, 38, 45, 32, 45},      {5, 47, 55, 47, 61}, {6, 56, 65, 0, -1},   {7, 66, 73, 63, 77},
        {8, 74, 83, 0, -1},       {9, 84, 91, 79, 93}, {10, 92, 101, 0, -1}, {11, 102, 109, 95, 109},
        {12, 112, 121, 112, 126},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(piano->GetUpperRect(c.key), (YRect{c.upper0, client.y0, c.upper1, blackBottom})) << c.key;
        if (c.lower1 >= c.lower0)
            EXPECT_EQ(piano->GetLowerRect(c.key), (YRect{c.lower0, blackBottom + 1, c.lower1, bottom})) << c.key;
        else
            EXPECT_EQ(piano->GetLowerRect(c.key), NoRect) << c.key;
    }
    // Hit tests: the gaps hit nothing, a black key wins over nothing below it.
    EXPECT_EQ(piano->KeyAt(YPoint{110, bottom - 1}), -1);
    EXPECT_EQ(piano->KeyAt(YPoint{111, bottom - 1}), -1);
    EXPECT_EQ(piano->KeyAt(YPoint{15, bottom - 1}), -1);
    EXPECT_EQ(piano->KeyAt(YPoint{15, client.y0}), 1);
    EXPECT_EQ(piano->KeyAt(YPoint{112, bottom}), 12);
    EXPECT_EQ(piano->KeyAt(YPoint{0, bottom + 1}), -1) << "the label strip is no key";
}

TEST_F(PianoTest, ClicksSetTheCurrentKeyOrToggleMarks)
{
    CountingPiano* piano = Shown(PianoKind::Zoomer);
    Counter changes, presses, clicks;
    piano->OnChangeEvent.Connect(&changes, &Counter::On);
    piano->OnPress.Connect(&presses, &Counter::On);
    piano->LeftClickEvent.Connect(&clicks, &Counter::On);

    // Mark mode 1 without an array: the current key.
    Press(*piano, Centre(*piano, 0));
    EXPECT_EQ(piano->GetCurrentKey(), 0);
    EXPECT_EQ(changes.count, 0) << "the current key again";
    EXPECT_EQ(presses.count, 1);
    EXPECT_EQ(clicks.count, 1) << "the release over the piano";
    Press(*piano, Centre(*piano, 3));
    EXPECT_EQ(piano->GetCurrentKey(), 3);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(presses.count, 2);
    EXPECT_TRUE(piano->IsFocused()) << "a tab stop takes the focus with the press";

    // With the layer's array each click toggles the key's mark.
    std::vector<uint8_t> marks(128, 0);
    piano->MarkArrays[0] = marks.data();
    for (uint8_t expected : {uint8_t(1), uint8_t(0), uint8_t(1)}) {
        Press(*piano, Centre(*piano, 7));
        EXPECT_EQ(marks[7], expected);
    }
    EXPECT_EQ(marks[7], 1);
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(piano->GetCurrentKey(), 3) << "a mark leaves the current key";
    EXPECT_EQ(piano->GetMarkCode(7), 1);

    // A gap posts the press only; mark mode 0 posts nothing.
    Press(*piano, YPoint{piano->GetWindowOrigin().x + 110, piano->GetWindowOrigin().y + piano->GetLowerRect(11).y1});
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(presses.count, 6);
    piano->MarkMode = 0;
    Press(*piano, Centre(*piano, 9));
    EXPECT_EQ(presses.count, 6);
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(marks[9], 0);

    // Another mode than a layer sets the current key even with arrays set.
    piano->MarkMode = 7;
    Press(*piano, Centre(*piano, 9));
    EXPECT_EQ(piano->GetCurrentKey(), 9);
    EXPECT_EQ(marks[9], 0);
    EXPECT_EQ(changes.count, 5);
}

TEST_F(PianoTest, MarkCodesAndDisabledKeys)
{
    YPiano piano(window.get(), YString("p"), PianoKind::Fitted);
    piano.KeyCount = 24;
    std::vector<uint8_t> second(24, 0), third(24, 0), enabled(24, 1);
    second[5] = 1;
    third[5] = 1;
    third[6] = 9;
    enabled[6] = 0;
    piano.MarkArrays[1] = second.data();
    piano.MarkArrays[2] = third.data();
    piano.EnabledKeys = enabled.data();
    piano.SetCurrentKey(Int32Request::Value(2), EnsureVisible::No);
    EXPECT_EQ(piano.GetMarkCode(2), 1) << "layer 1 without an array shows the current key";
    EXPECT_EQ(piano.GetMarkCode(5), 2) << "the first layer that marks it";
    EXPECT_EQ(piano.GetMarkCode(6), 3);
    EXPECT_EQ(piano.GetMarkCode(7), 0);
    EXPECT_TRUE(piano.IsKeyDisabled(6));
    EXPECT_FALSE(piano.IsKeyDisabled(5));
    piano.MarkMode = 2;
    EXPECT_EQ(piano.GetMarkCode(2), 0) << "layer 2 has an array: the current key is not shown";
    // A current key outside the keys marks nothing.
    piano.SetCurrentKey(Int32Request::Value(500), EnsureVisible::No);
    piano.MarkMode = 1;
    for (int32_t k = -1; k <= 24; ++k)
        EXPECT_EQ(piano.GetMarkCode(k), k == 5 ? 2 : k == 6 ? 3 : 0) << k;

    std::vector<int32_t> signature;
    piano.AppendDisplaySignature(signature);
    ASSERT_EQ(signature.size(), 31u);
    EXPECT_EQ(std::vector<int32_t>(signature.begin(), signature.begin() + 7),
              (std::vector<int32_t>{24, 1, 1, 500, -1, 0, 1}));
    EXPECT_EQ(signature[7 + 5], 2);
    EXPECT_EQ(signature[7 + 6], 3 + 4);
}

TEST_F(PianoTest, LabelsAndColours)
{
    YPiano* piano = Shown(PianoKind::Zoomer);
    std::vector<std::string> labels;
    for (const RecordingDrawer::Call& c : drawer.Of("AlignedTextOutDirect")) {
        labels.push_back(c.text);
        EXPECT_EQ(c.value, 8);
        EXPECT_EQ(c.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}));
    // The last octave holds 8 keys; its strip ends with the last key, a G.
    const std::vector<RecordingDrawer::Call> strips = drawer.Of("FillRectangle");
    ASSERT_EQ(strips.size(), 11u);
    EXPECT_EQ(strips.back().rect.x0, 1120);
    EXPECT_EQ(strips.back().rect.x1, piano->GetLowerRect(127).x1);
    EXPECT_EQ(strips.back().rect.y1, piano->GetClientArea().y1);
    EXPECT_EQ(strips.back().rect.y0, piano->GetClientArea().y1 - 13);
    EXPECT_EQ(strips.back().color, 0xFF141414u);

    // Colours of the key's upper and lower fills: (from, to) of the two gradients.
    auto fills = [&](int32_t key) {
        std::vector<YColor> found;
        for (const RecordingDrawer::Call& c : drawer.Of("FillRectangleGradient"))
            if (c.rect == piano->GetUpperRect(key) || c.rect == piano->GetLowerRect(key)) {
                found.push_back(c.color);
                found.push_back(c.color2);
            }
        return found;
    };
    std::vector<uint8_t> marks(128, 0);
    marks[2] = 1;
    marks[1] = 1;
    std::vector<uint8_t> enabled(128, 1);
    enabled[4] = 0;
    piano->MarkArrays[0] = marks.data();
    piano->EnabledKeys = enabled.data();
    piano->HoveredKey = 5;
    Repaint(*piano);
    // An unmarked C of a keyboard of 13 keys or more is grey; light is brightened by 20, dark
    // darkened by 40.
    EXPECT_EQ(fills(0), (std::vector<YColor>{0xFFC8C8C8u, 0xFFB4B4B4u, 0xFFB4B4B4u, 0xFF8C8C8Cu}));
    // A marked white key in its layer's colour, a marked black key in its dark form.
    EXPECT_EQ(fills(2), (std::vector<YColor>{0xFF356AD4u, 0xFF3060C0u, 0xFF3060C0u, 0xFF264C98u}));
    EXPECT_EQ(fills(1), (std::vector<YColor>{0xFF204287u, 0xFF1C3973u}));
    // A disabled key at the reduced alpha, a hovered one brightened.
    EXPECT_EQ(fills(4), (std::vector<YColor>{0x50FFFFFFu, 0x50F0F0F0u, 0x50F0F0F0u, 0x50C8C8C8u}));
    EXPECT_EQ(fills(5), (std::vector<YColor>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFD7D7D7u}));
    EXPECT_EQ(fills(6), (std::vector<YColor>{0xFF282828u, 0xFF141414u}));

    // 12 keys: the C is white.
    piano->KeyCount = 12;
    piano->MarkArrays[0] = nullptr;
    piano->SetCurrentKey(Int32Request::Value(3), EnsureVisible::No);
    piano->HoveredKey = -1;
    Repaint(*piano);
    EXPECT_EQ(fills(0), (std::vector<YColor>{0xFFFFFFFFu, 0xFFF0F0F0u, 0xFFF0F0F0u, 0xFFC8C8C8u}));

    // Names: centred both ways.
    const char* const names[] = {"low"};
    piano->OctaveNames = names;
    Repaint(*piano);
    const std::vector<RecordingDrawer::Call> named = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].text, "low");
    EXPECT_EQ(named[0].value, 9);
}

TEST_F(PianoTest, TheWheelScrollsAndCtrlZooms)
{
    YPiano* piano = Shown(PianoKind::Zoomer);
    struct Case {
        int32_t delta;
        int32_t expected;
    } cases[] = {{120, 20}, {30, 40}, {360, 100}, {-1, 80}, {-240, 40}, {-100000, 0}, {2147483647, 794}};
    for (const Case& c : cases) {
        EXPECT_EQ(Wheel(*piano, c.delta), 1);
        EXPECT_EQ(piano->GetScrollInUse(), c.expected) << c.delta;
    }
    Wheel(*piano, 1);
    EXPECT_EQ(piano->scrollPosition.Get(), 794) << "the zoomer's position in use is stored";
    EXPECT_EQ(Wheel(*piano, 120, keystate::Alt), 0) << "Alt: the base control's";
    EXPECT_EQ(piano->GetScrollInUse(), 794);

    // Ctrl held (the keys' state, not the message's): one zoom step a message.
    Display().SetPointerKeyState(keystate::Ctrl);
    Wheel(*piano, 120);
    EXPECT_EQ(piano->GetZoom(), 2);
    EXPECT_NEAR(piano->Zoomer->GetViewSize(), 200, 1e-9) << "the view shows W / Z";
    Wheel(*piano, 30);
    EXPECT_EQ(piano->GetZoom(), 3);
    Wheel(*piano, -120);
    EXPECT_EQ(piano->GetZoom(), 2);
    Display().SetPointerKeyState(0);

    // The zoomer's own scrolling moves the piano's view.
    const int32_t before = piano->GetScrollInUse();
    piano->Zoomer->ScrollSteps(3, ChangeNotification::On);
    EXPECT_LT(piano->GetScrollInUse(), before);

    // The zoom stays within 1 to 16.
    for (int32_t i = 0; i < 20; ++i)
        piano->ZoomIn();
    EXPECT_EQ(piano->GetZoom(), 16);
    for (int32_t i = 0; i < 20; ++i)
        piano->ZoomOut();
    EXPECT_EQ(piano->GetZoom(), 1);
    piano->ZoomOut();
    EXPECT_EQ(piano->zoom.Get(), 1);
}

TEST_F(PianoTest, ABorderButtonScrollsByItsStep)
{
    YPiano* piano = Shown(PianoKind::BorderButtons);
    // The test style has no icons: the buttons get a size of their own.
    for (YRepeaterButton* button : {piano->LeftButton, piano->RightButton}) {
        button->SetFlag(ControlFlag::FixedMinimalSize, true);
        button->SetMinimalSize(YPoint{16, 16});
    }
    window->InvalidateLayout();
    Pump();
    Repaint(*piano);
    YRepeaterButton* right = piano->RightButton;
    ASSERT_GT(right->GetSize().x, 0);
    const int32_t width = piano->GetClientArea().x1 - piano->GetClientArea().x0 + 1;
    EXPECT_GT(piano->GetClientArea().x0, 0) << "the left button comes first";
    const YPoint at{right->GetWindowOrigin().x + right->GetSize().x / 2,
                    right->GetWindowOrigin().y + right->GetSize().y / 2};
    Press(*piano, at);
    EXPECT_EQ(piano->GetScrollInUse(), 55);
    for (int32_t i = 0; i < 40; ++i)
        Press(*piano, at);
    EXPECT_EQ(piano->GetScrollInUse(), 1194 - width) << "the keyboard's end at the right edge";
    YRepeaterButton* left = piano->LeftButton;
    Press(*piano, YPoint{left->GetWindowOrigin().x + 2, left->GetWindowOrigin().y + 2});
    EXPECT_EQ(piano->GetScrollInUse(), 1194 - width - 55);

    // Without a zoomer, a zoomed view still reaches the keyboard's end.
    piano->zoom.Set(2);
    piano->ScrollTo(100000);
    EXPECT_EQ(piano->GetScrollInUse(), 1194 - width / 2);
    Repaint(*piano);
    EXPECT_LT(piano->GetUpperRect(127).x0, piano->GetClientArea().x1) << "the last key in view";
}

TEST_F(PianoTest, TheCurrentKeyThroughItsBindingAndIntoView)
{
    CountingPiano* piano = Shown(PianoKind::Zoomer);
    int32_t owners = 40;
    piano->SetCurrentKey(Int32Request::To(owners), EnsureVisible::No);
    EXPECT_EQ(piano->GetCurrentKey(), 40);
    piano->SetCurrentKey(Int32Request::Value(100), EnsureVisible::Yes);
    EXPECT_EQ(owners, 100) << "stored into the bound integer";
    // Key 100's left edge (933) comes to the middle of the 400-pixel view.
    EXPECT_EQ(piano->GetScrollInUse(), 733);
    Repaint(*piano);
    EXPECT_NEAR(piano->GetUpperRect(100).x0, 200, 2);
    // A key in view does not scroll.
    piano->SetCurrentKey(Int32Request::Value(96), EnsureVisible::Yes);
    EXPECT_EQ(piano->GetScrollInUse(), 733);
    // Near the end the zoomer clamps.
    piano->SetCurrentKey(Int32Request::Value(127), EnsureVisible::Yes);
    EXPECT_EQ(piano->GetScrollInUse(), 794);
    piano->SetCurrentKey(Int32Request::Own(), EnsureVisible::No);
    EXPECT_EQ(piano->GetCurrentKey(), 0) << "the own storage kept its value";
    EXPECT_EQ(owners, 127);

    // Keeping the current key in view at the layout pass.
    piano->PianoFlags |= YPiano::KeepCurrentKeyVisible;
    piano->SetCurrentKey(Int32Request::Value(5), EnsureVisible::No);
    window->InvalidateLayout();
    Pump();
    EXPECT_EQ(piano->GetScrollInUse(), 0);
}

// A key asked into view before the piano's first layout comes to the middle of the view that the
// layout gives it, once: a later scroll stays.
TEST_F(PianoTest, AKeyAskedIntoViewBeforeTheLayoutComesIntoViewWithIt)
{
    auto* piano = new CountingPiano(window.get(), YString("piano"), PianoKind::Zoomer);
    window->SetClientControl(piano);
    piano->SetCurrentKey(Int32Request::Value(100), EnsureVisible::Yes);
    window->ShowWindow();
    window->InvalidateLayout();
    Pump();
    // Key 100's left edge (933) in the middle of the 400-pixel view.
    EXPECT_EQ(piano->GetScrollInUse(), 733);
    Repaint(*piano);
    EXPECT_NEAR(piano->GetUpperRect(100).x0, 200, 2);

    piano->ScrollTo(0);
    window->InvalidateLayout();
    Pump();
    EXPECT_EQ(piano->GetScrollInUse(), 0);
}

TEST_F(PianoTest, AnOutsideChangeRepaintsAtTheNextTimerTick)
{
    CountingPiano* piano = Shown(PianoKind::Zoomer);
    std::vector<uint8_t> marks(128, 0);
    piano->MarkArrays[0] = marks.data();
    Tick();
    Tick();
    const int32_t settled = piano->paints;
    Tick();
    Tick();
    EXPECT_EQ(piano->paints, settled) << "nothing changed: no repaint";
    marks[60] = 1;
    Tick();
    EXPECT_EQ(piano->paints, settled + 1);
    Tick();
    EXPECT_EQ(piano->paints, settled + 1);
    int32_t zoom = 1;
    piano->zoom.value = &zoom;
    zoom = 3;
    Tick();
    EXPECT_EQ(piano->paints, settled + 2);
    // A hidden piano checks nothing.
    window->HideWindow();
    marks[61] = 1;
    Tick();
    EXPECT_EQ(piano->paints, settled + 2);
}

// Counts and integers that the owner sets directly and doubles that reach the zoomer leave a
// working piano: positions in range, the zoom in 1..16, no overflow.
TEST_F(PianoTest, HostileNumbersLeaveAWorkingPiano)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        PianoKind kind;
        int32_t keys;
        int32_t zoom;
        int32_t current;
        double zoomerPosition;
    } cases[] = {
        {PianoKind::Zoomer, 0, 1, 0, 0},
        {PianoKind::Zoomer, -5, 0, -1, nan},
        {PianoKind::ZoomerWithButtons, 128, -7, 2147483647, std::numeric_limits<double>::infinity()},
        {PianoKind::BorderButtons, 2147483647, 1000, -2147483647 - 1, 0},
        {PianoKind::Zoomer, 2147483647, 16, 5, 0},
        {PianoKind::Zoomer, 128, 3, 60, nan},
        {PianoKind::Zoomer, 128, 16, 60, -1e308},
        {PianoKind::Fitted, 1, 16, 0, 0},
        {PianoKind::Fitted, 0, 1, 0, 0},
        {PianoKind::BorderButtons, 5, 2147483647, 3, 1e308},
    };
    for (const Case& c : cases) {
        const std::string what = "kind " + std::to_string(int32_t(c.kind)) + ", " + std::to_string(c.keys) + " keys";
        auto* piano = new YPiano(window.get(), YString("p"), c.kind);
        window->SetClientControl(piano);
        piano->KeyCount = c.keys;
        int32_t zoom = c.zoom;
        piano->zoom.value = &zoom;
        piano->MarkMode = 1;
        piano->SetCurrentKey(Int32Request::Value(c.current), EnsureVisible::Yes);
        if (piano->Zoomer != nullptr) {
            piano->Zoomer->position.Set(c.zoomerPosition);
            piano->Zoomer->Update(ChangeNotification::Off);
        }
        piano->SetSize(YPoint{400, 100});
        piano->UpdateVisualState();
        EXPECT_GE(piano->GetZoom(), 1) << what;
        EXPECT_LE(piano->GetZoom(), 16) << what;
        EXPECT_GE(piano->GetScrollInUse(), 0) << what;
        for (int32_t delta : {2147483647, -2147483647 - 1, 1, -1})
            Wheel(*piano, delta);
        piano->EnsureKeyVisible(2147483647);
        piano->EnsureKeyVisible(-2147483647 - 1);
        piano->ScrollTo(INT64_MAX / 32);
        EXPECT_GE(piano->GetScrollInUse(), 0) << what;
        if (c.keys > 0 && c.keys < 1000) {
            Repaint(*piano);
            ControlMessage move = MakeControlMessage(window.get(), MessagePointerMove, 5, 5);
            piano->OnMessage(move);
            piano->ClickAt(YPoint{5, 5});
        }
        int32_t width = 0, height = 0;
        piano->GetContentSize(width, height);
        EXPECT_GE(width, 0) << what;
        if (c.keys < 1000) {
            std::vector<int32_t> signature;
            piano->AppendDisplaySignature(signature);
            EXPECT_EQ(signature.size(), size_t(std::max(c.keys, 0)) + 7) << what;
        }
        if (piano->Zoomer != nullptr && c.keys > 0 && c.keys < 1000) {
            // A position stored without the zoomer's clamps (a linked zoomer's storage) is
            // converted checked, and the keys far outside the view still get rectangles.
            piano->Zoomer->position.Set(c.zoomerPosition);
            EXPECT_EQ(piano->GetScrollInUse(), std::isnan(c.zoomerPosition) ? 0
                                               : c.zoomerPosition > 0       ? 2147483647
                                                                            : -2147483647 - 1)
                << what;
            Repaint(*piano);
            const int32_t x0 = piano->GetUpperRect(0).x0;
            if (std::isnan(c.zoomerPosition))
                EXPECT_EQ(x0, 0) << what;
            else if (c.zoomerPosition > 0)
                EXPECT_LT(x0, -2147483647 + 10) << what;
            else
                EXPECT_EQ(x0, 2147483647) << what;
        }
        piano->zoom.value = &piano->zoom.own;
        window->SetClientControl(nullptr);
        delete piano;
    }
}

TEST_F(PianoTest, TheHelpText)
{
    YPiano piano(window.get(), YString("p"), PianoKind::Fitted);
    EXPECT_TRUE(piano.HasOwnHelp(false));
    YElement help(YString("help"));
    piano.BuildHelpText(help);
    EXPECT_EQ(help.GetRequiredAttribute(YKey("controlname")).ToText(), YString("Piano"));
    EXPECT_EQ(help.GetRequiredAttribute(YKey("control")).ToText(),
              YString("Piano provides an easy way to mark a set of keys for some purpose."));
    std::vector<YString> items;
    for (const YElement* child = help.firstChild; child != nullptr; child = child->nextSibling)
        if (child->name.EqualsNoCase("controlitem"))
            items.push_back(child->value.ToText());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], YString("<control>Left mouse button</control> marks or unmarks a particular key."));
}

// The octave follows the style's scale; a fitted keyboard stretches its 112-unit octaves over
// the width.
TEST_F(PianoTest, TheScaleAndTheFittedKeyboard)
{
    fontStyle.scale = 1.5;
    YPiano* piano = Shown(PianoKind::Zoomer);
    int32_t width = 0, height = 0;
    piano->PianoFlags &= uint8_t(~YPiano::UnitContentWidth);
    piano->GetContentSize(width, height);
    EXPECT_EQ(width, 168 * 128 / 12);
    EXPECT_EQ(height, 84);
    EXPECT_EQ(piano->GetUpperRect(12).x0, 168);
    EXPECT_EQ(piano->GetLowerRect(11).x1, 164);  // B's lower edge at 1.5 * 110, minus 1
    // The keys end 14 pixels above the bottom, the strip is 21 high over their ends.
    const int32_t y1 = piano->GetClientArea().y1;
    EXPECT_EQ(piano->GetLowerRect(0).y1, y1 - 14);
    const std::vector<RecordingDrawer::Call> strips = drawer.Of("FillRectangle");
    ASSERT_FALSE(strips.empty());
    EXPECT_EQ(strips[0].rect, (YRect{0, y1 - 20, 164, y1}));
    window->SetClientControl(nullptr);
    delete piano;

    fontStyle.scale = 1.0;
    YPiano* fitted = Shown(PianoKind::Fitted);
    EXPECT_EQ(fitted->GetScrollInUse(), 0);
    EXPECT_EQ(fitted->GetClientArea(), (YRect{0, 0, 399, 119}));
    // F = 400 / 1194: the second octave starts at round(112 F) = 38.
    EXPECT_EQ(fitted->GetUpperRect(12).x0, 38);
    EXPECT_EQ(fitted->GetUpperRect(0).x1, 3);  // round(9 F) = 3
    EXPECT_EQ(Wheel(*fitted, 120), 1);
    EXPECT_EQ(fitted->GetScrollInUse(), 0) << "a fitted keyboard does not scroll";
}
