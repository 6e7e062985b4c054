// The person's check of the standard controls in the built-in style: one window per group
// (labels and swatches, buttons, tiles, progress bars, edits, a framed window with every caption button
// and two caption items), each control in the states normal, hover, pressed, focused, disabled
// and switched side by side, at scales 1.0, 1.5 and 2.0. Each window is painted on the X11
// system (software painter) of a private server, captured and compared with its golden under
// testdata/golden/controls/ (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same window painted
// headless gives the same pixels; every capture goes on test-output/controls/contact-sheet.png.
// Then xdotool and the keyboard drive live windows at scales 1.0 and 1.5.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/YControlAttachment.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/standard/StandardControlTypes.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCollapsibleContainer.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YProgressBar.h"
#include "controls/standard/YRepeaterButton.h"
#include "controls/standard/YZoomer.h"
#include "graphics/fonts/YFont.h"
#include "gui/YClipboard.h"
#include "styles/captions/CaptionControls.h"
#include "graphics/testsupport/ContrastRatio.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

// A button of a row kind in a column's state; a switched button shows the state it gives itself.
YButton* MakeButton(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    const uint8_t state = column.switched ? OwnState : column.state;
    YButton* button = nullptr;
    switch (row) {
    case 0:
        button = new Stated<YButton>(state, &window, Id(id), MakeTextPainter("Apply", TextLayout::SingleLineVCenter));
        break;
    case 1:
        button =
            new Stated<YButton>(state, &window, Id(id), MakeTextPainter("Help", StdIcon::Help, YTextPainter::IconLeft));
        break;
    case 2:
        button = new Stated<YButton>(state, &window, Id(id), DialogButtonKind::Ok);
        button->SetModalButton();
        break;
    case 3:
        button = new Stated<YButton>(state, &window, Id(id), MakeTextPainter("Flat", TextLayout::SingleLineVCenter));
        button->SetShowBackground(false);
        break;
    default:
        button = new Stated<YRepeaterButton>(state, &window, Id(id),
                                             MakeTextPainter("Repeat", TextLayout::SingleLineVCenter));
        break;
    }
    if (column.switched) {
        button->ButtonFlags |= YButton::Switchable;
        button->SetSwitched(true);
    }
    return button;
}

// An edit of a row kind in a column's state: a text with a selection, an empty edit (focused in
// the focused column, showing only its bar), a password (revealed in the switched column), a
// read-only text and a wrapped multi-line text with its scroll bar.
YEdit* MakeEdit(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    const EditKeyboardButton none = EditKeyboardButton(false);  // Xlib's None macro hides the name
    YEdit* edit = nullptr;
    switch (row) {
    case 0:
        edit = new StillEdit<YEdit>(column.state, &window, Id(id), YString("Selected text"), none);
        edit->SetSelection(0, 8);
        break;
    case 1:
        edit = new StillEdit<YEdit>(column.state, &window, Id(id), YString(), none);
        if ((column.state & Focused) != 0)
            window.GetControlWindow()->SetFocusedControl(edit);
        break;
    case 2: {
        auto* password = new StillEdit<YPasswordEdit>(column.state, &window, Id(id), YString("secret"), none);
        if (column.switched) {
            password->Revealed = true;
            ControlEventArgs args;
            password->OnShowToggled(args);
        }
        edit = password;
        break;
    }
    case 3:
        edit = new StillEdit<YEdit>(column.state, &window, Id(id), YString("Read only"), none);
        edit->SetReadOnly(true);
        break;
    default:
        edit = new StillEdit<YEdit>(column.state, &window, Id(id),
                                    YString(u"Long lines wrap at their spaces.\nA second paragraph, and a third line."),
                                    none);
        edit->EditFlags |= YEdit::MultiLine;
        edit->Rows = 3;
        break;
    }
    edit->Cursor = edit->GetText().Length() > 4 ? 4 : 0;
    edit->BlinkPhase = (column.state & Focused) != 0 ? 1 : 0;
    return edit;
}

const Group Groups[] = {
    {"labels", 4, 600, 200,
     [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
         const std::string id = std::string("r") + std::to_string(row) + column.name;
         YControl* made = nullptr;
         switch (row) {
         case 0:
             made = new Stated<YLabel>(column.state, &window, Id(id),
                                       MakeTextPainter("Static", TextLayout::SingleLineVCenter), LabelWidth::Natural);
             break;
         case 1:
             made = new Stated<YMultilineLabel>(column.state, &window, Id(id),
                                                MakeTextPainter("Label", TextLayout::SingleLineVCenter));
             break;
         case 2: {
             auto* swatch = new Stated<YColorLabel>(column.state, &window, Id(id));
             swatch->ColorIndex =
                 FromStyleNumber<StyleColor>(StyleNumber(StyleColor::Red) + int32_t(&column - Columns) % 3);
             swatch->SetMinClientSize(YPoint{40, 16});
             made = swatch;
             break;
         }
         default: {
             auto* swatch = new Stated<YColorLabel>(column.state, &window, Id(id));
             swatch->Color = 0xFF3070C0u;
             swatch->CornerRadius = 4;
             swatch->SetContent(MakeTextPainter("Swatch", TextLayout::SingleLineVCenter));
             made = swatch;
             break;
         }
         }
         made->SetEnabled(column.state != 0);
         grid.AddControl(made);
     }},
    {"buttons", 5, 600, 260,
     [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
         YButton* button = MakeButton(window, row, column, std::string("b") + std::to_string(row) + column.name);
         button->SetEnabled(column.state != 0);
         grid.AddControl(button);
     }},
    {"tiles", 2, 600, 200,
     [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
         const std::string id = std::string("t") + std::to_string(row) + column.name;
         // PanelHelpButton(false) stands for the name that Xlib's None macro hides.
         auto* tile = new Stated<YClickablePanel>(column.state, &window, Id(id), PanelHelpButton(row == 0));
         tile->SetHelpText(YString("Help of the tile"));
         tile->SetMinClientSize(YPoint{80, 48});
         tile->BorderWidth = 1;
         tile->BorderOpacity = 255;
         tile->CornerSize = 6;
         tile->FillOpacity = YClickablePanel::OffFillOpacity;
         // Selectable, as the main window's tiles are: the hover column shows the hover fill
         // (a tile has no look of its own while held; a press switches it).
         tile->SetFlag(ControlFlag::ShowsPressedState, true);
         if (column.switched) {
             tile->FillColorIndex = YClickablePanel::OnFillColor;
             tile->FillOpacity = YClickablePanel::OnFillOpacity;
             tile->On = true;
         }
         tile->SetEnabled(column.state != 0);
         // The window's focus in the focused column: shown without one, the window would give it
         // to the first tile's help button, and the normal column would show a focused part.
         if ((column.state & Focused) != 0 && row == 0)
             window.GetControlWindow()->SetFocusedControl(tile);
         grid.AddControl(tile);
     }},
    {"edits", 5, 620, 300,
     [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
         YEdit* edit = MakeEdit(window, row, column, std::string("e") + std::to_string(row) + column.name);
         edit->SetEnabled(column.state != 0);
         grid.AddControl(edit);
     }},
    {"progress", 4, 600, 200,
     [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
         static constexpr double Values[] = {0, 37, 100, -10};
         const std::string id = std::string("p") + std::to_string(row) + column.name;
         auto* bar = new Stated<YProgressBar>(column.state, &window, Id(id), 0.0, 100.0);
         YElement node(YString("progressbar"));
         node.SetAttribute("value", Values[row]);
         bar->LoadProperties(node);
         bar->SetEnabled(column.state != 0);
         grid.AddControl(bar);
     }},
};

class StandardControlsDisplay : public StandardControlsDisplayTest {
protected:
    // The framed window with every caption button and two caption items.
    void ShowCaptionWindow(double dpi)
    {
        const double scale = Scale(dpi);
        const YPoint size{int32_t(480 * scale), int32_t(160 * scale)};
        window = MakeTestWindow(Root(), *style, YString("caption"), YPoint{20, 20}, size, size, nullptr,
                                YString("Settings"));
        window->SetFlag(ControlFlag::collapsable, true);
        window->SetHelpText(YString("Help of the window"));
        auto* item = new YControlAttachment(YString("Invert"), MakeTextPainter("Invert", TextLayout::SingleLineVCenter),
                                            ItemSwitch::Switchable, BoolBinding::To(invertOn));
        item->orderKey = 10;
        window->AddAttachment(item);
        auto* presets =
            new YControlAttachment(YString("Presets"), MakeTextPainter("Presets", TextLayout::SingleLineVCenter),
                                   ItemSwitch::Plain, BoolBinding());
        presets->orderKey = -100;
        window->AddAttachment(presets);
        auto* note = new YLabel(window.get(), YString("note"),
                                MakeTextPainter("A framed window", TextLayout::SingleLineVCenter), LabelWidth::Stretch);
        (new YGridLayout(window.get(), 1))->AddControl(note);
        window->ShowWindow();
        Pump();
    }

    // Zoomers with every button (zoomed in to 0.8 around the centre), without buttons, locked
    // and disabled, one below the other.
    void ShowZoomers(double dpi)
    {
        const double scale = Scale(dpi);
        const YPoint size{int32_t(480 * scale), int32_t(200 * scale)};
        window = MakeTestWindow(Root(), *style, YString("zoomers"), YPoint{20, 20}, size, size);
        auto* column = new YGridLayout(window.get(), 1);
        const auto add = [&](const char* id, uint8_t buttons) {
            auto* zoomer =
                new YZoomer(window.get(), YString::FromLatin1(id), ScrollOrientation::Horizontal, 0, 1, buttons, 0.1);
            zoomer->ZoomInCentred(ChangeNotification::Off, ZoomForce::Off);
            column->AddControl(zoomer);
            return zoomer;
        };
        zoomer = add("buttons", YZoomer::AllButtons);
        add("bare", 0);
        add("locked", YZoomer::AllButtons)->SetLockBinding(BoolBinding::To(locked), ChangeNotification::Off);
        add("disabled", YZoomer::AllButtons)->SetEnabled(false);
        window->ShowWindow();
        Pump();
    }

    // Collapsible containers side by side, each holding a label: one expanded with its Collapse
    // button on top, one folded vertically to its Expand button, one folded sideways to a
    // button with the turned caption.
    void ShowCollapsibles(double dpi)
    {
        const double scale = Scale(dpi);
        const YPoint size{int32_t(480 * scale), int32_t(160 * scale)};
        window = MakeTestWindow(Root(), *style, YString("collapsibles"), YPoint{20, 20}, size, size);
        auto* row = new YGridLayout(window.get(), 3);
        const auto add = [&](const char* id, const char* caption, int32_t side, int32_t direction, bool turned) {
            auto* group =
                new YCollapsibleContainer(window.get(), YString::FromLatin1(id), YString::FromLatin1(caption), side,
                                          direction, nullptr, nullptr, {.onCollapse = true, .onExpand = turned});
            group->Options = 0;
            auto* label =
                new YLabel(group->Inner, YString("content"),
                           MakeTextPainter("Grouped controls", TextLayout::SingleLineVCenter), LabelWidth::Stretch);
            group->Inner->SetClientControl(label);
            row->AddControl(group);
            return group;
        };
        add("expanded", "Tools", SideTop, 2, false);
        ControlEventArgs args;
        add("collapsed", "Tools", SideTop, 2, false)->OnToggleClicked(args);
        add("sideways", "Tools", SideLeft, 0, true)->OnToggleClicked(args);
        window->ShowWindow();
        Pump();
    }

    YZoomer* zoomer = nullptr;
    bool invertOn = false;
    bool locked = true;
};

}  // namespace

TEST_F(StandardControlsDisplay, EveryGroupInEveryStateAtEachScale)
{
    BindStandardControlTypes();
    for (const Group& group : Groups)
        for (double dpi : Dpis)
            ExpectTheGolden([&] { ShowGroup(group, dpi); }, dpi, Name(group.name, dpi));
}

// Every kind of button, a flat one too, tells a press from being on as the style's contrast
// rules ask: the fills of the pressed and the switched cell 3:1 apart, each text 4.5:1 on its
// fill (painted headless, as the goldens show them).
TEST_F(StandardControlsDisplay, PressedAndSwitchedButtonsAreThreeToOneApart)
{
    BindStandardControlTypes();
    ASSERT_NO_FATAL_FAILURE(StartHeadless(96));
    HeadlessWorkArea();
    MakeBuiltInStyle();
    const Group& buttons = Groups[1];
    ASSERT_STREQ(buttons.name, "buttons");
    ShowGroup(buttons, 96);
    YBitmap shot;
    headless->TakeScreenshot(window.get(), shot);
    // The most frequent colour inside the button's focus ring, and its strongest pixel against it.
    struct Look {
        YColor fill = 0;
        double text = 1;
    };
    const auto look = [&](const char* row, const char* column) {
        Look seen;
        YControl* button = window->FindById(Id(std::string("b") + row + column));
        if (button == nullptr) {
            ADD_FAILURE() << "no button b" << row << column;
            return seen;
        }
        const YPoint origin = button->GetWindowOrigin();
        const YRect r{origin.x + 3, origin.y + 3, std::min(origin.x + button->GetSize().x - 4, shot.width - 1),
                      std::min(origin.y + button->GetSize().y - 4, shot.height - 1)};
        std::map<YColor, int32_t> counts;
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                ++counts[shot.At(x, y) | 0xFF000000u];
        seen.fill = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                    })->first;
        for (const auto& [color, count] : counts)
            seen.text = std::max(seen.text, testsupport::ContrastRatio(color, seen.fill));
        return seen;
    };
    for (int32_t row = 0; row < buttons.rows; ++row) {
        const std::string r = std::to_string(row);
        const Look pressed = look(r.c_str(), "pressed"), switched = look(r.c_str(), "switched");
        EXPECT_GE(testsupport::ContrastRatio(pressed.fill, switched.fill), 3.0)
            << "row " << row << ": pressed " << std::hex << pressed.fill << ", switched " << switched.fill;
        EXPECT_GE(pressed.text, 4.5) << "row " << row << ": the pressed text";
        EXPECT_GE(switched.text, 4.5) << "row " << row << ": the switched text";
    }
    StopGui();
}

TEST_F(StandardControlsDisplay, AFramedWindowWithEveryCaptionButtonAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowCaptionWindow(dpi); }, dpi, Name("caption", dpi));
}

TEST_F(StandardControlsDisplay, CollapsibleContainersCollapsedAndExpandedAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowCollapsibles(dpi); }, dpi, Name("collapsibles", dpi));
}

TEST_F(StandardControlsDisplay, ZoomersWithAndWithoutButtonsAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowZoomers(dpi); }, dpi, Name("zoomers", dpi));
}

// The zoomer's ZoomIn button zooms around the centre; a drag of its bar's thumb moves the view.
TEST_F(StandardControlsDisplay, ZoomerButtonsAndBarByXdotool)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowZoomers(dpi);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*window)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*zoomer->ZoomDefaultControl)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_DOUBLE_EQ(zoomer->GetViewSize(), 1) << "the whole range";
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*zoomer->ZoomInControl)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_NEAR(zoomer->GetViewSize(), 0.8, 1e-12);
        EXPECT_NEAR(zoomer->GetViewPosition(), 0.1, 1e-12);

        // The thumb from the bar's centre to its right end.
        const YRect bar = PixelRect(*zoomer->ScrollBar);
        const int32_t y = (bar.y0 + bar.y1) / 2;
        const std::string id = WindowId(*window);
        ASSERT_NO_FATAL_FAILURE(
            Xdotool({"mousemove", "--window", id, std::to_string((bar.x0 + bar.x1) / 2), std::to_string(y)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", id, std::to_string(bar.x1 + 40), std::to_string(y)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_NEAR(zoomer->GetViewPosition(), 0.2, 1e-6) << "dragged to the end: maximum - size";
        StopGui();
    }
}

// A click posts one click event; a press released outside the button posts none.
TEST_F(StandardControlsDisplay, ClicksOfALiveButtonByXdotool)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        const double scale = Scale(dpi);
        const YPoint size{int32_t(300 * scale), int32_t(120 * scale)};
        window = MakeTestWindow(Root(), *style, YString("live"), YPoint{20, 20}, size, size);
        auto* grid = new YGridLayout(window.get(), 2);
        auto* apply =
            new YButton(window.get(), YString("apply"), MakeTextPainter("Apply", TextLayout::SingleLineVCenter));
        auto* other =
            new YButton(window.get(), YString("other"), MakeTextPainter("Other", TextLayout::SingleLineVCenter));
        grid->AddControl(apply);
        grid->AddControl(other);
        Counter clicks;
        apply->ClickEvent.Connect(&clicks, &Counter::On);
        window->ShowWindow();
        Pump();
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*window)}));

        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*apply)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(clicks.count, 1) << "one click";

        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*other)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_EQ(clicks.count, 1) << "released outside: no click";

        // Out of the window and released there: no click, and the button is not left held.
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*apply)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(
            {"mousemove", "--window", WindowId(*window), std::to_string(size.x + 200), std::to_string(size.y / 2)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_EQ(clicks.count, 1) << "released out of the window: no click";
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*apply)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(clicks.count, 2) << "the next click is one click";
        StopGui();
    }
}

// The caption's Close button closes the window; Maximize fills the work area the root names.
TEST_F(StandardControlsDisplay, CaptionButtonsByXdotool)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, {0, 30, 1000, 700}));
        MakeBuiltInStyle();
        ShowCaptionWindow(dpi);
        CaptionDecoration* decoration = FindCaptionDecoration(*window);
        ASSERT_NE(decoration, nullptr);
        ASSERT_NE(decoration->maximize, nullptr);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*window)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*decoration->maximize)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(window->IsMaximized());
        const YRect rect = x11->GetWindowRect(window.get());
        EXPECT_EQ(rect.x0, 0);
        EXPECT_EQ(rect.y0, 30);
        EXPECT_EQ(rect.x1 - rect.x0 + 1, 1000);
        EXPECT_EQ(rect.y1 - rect.y0 + 1, 700);

        ASSERT_NE(decoration->close, nullptr);
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*decoration->close)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_FALSE(x11->IsWindowVisible(window.get())) << "closed";
        StopGui();
    }
}

// Keyboard only: Tab and Shift+Tab walk the buttons, Enter clicks the focused one.
TEST_F(StandardControlsDisplay, TheKeyboardWalksAndClicksTheButtons)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    window = MakeTestWindow(Root(), *style, YString("keys"), YPoint{20, 20}, YPoint{360, 120}, YPoint{360, 120});
    auto* grid = new YGridLayout(window.get(), 3);
    YButton* buttons[3];
    Counter clicks[3];
    for (int32_t i = 0; i < 3; ++i) {
        buttons[i] = new YButton(window.get(), Id("k" + std::to_string(i)),
                                 MakeTextPainter("Key", TextLayout::SingleLineVCenter));
        buttons[i]->ClickEvent.Connect(&clicks[i], &Counter::On);
        grid->AddControl(buttons[i]);
    }
    window->ShowWindow();
    Pump();
    const std::string id = WindowId(*window);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", id}));
    buttons[0]->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Tab"}));
    EXPECT_EQ(window->GetFocusedControl(), buttons[1]);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Tab"}));
    EXPECT_EQ(window->GetFocusedControl(), buttons[2]);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "shift+Tab"}));
    EXPECT_EQ(window->GetFocusedControl(), buttons[1]);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Return"}));
    EXPECT_EQ(clicks[1].count, 1);
    EXPECT_EQ(clicks[0].count + clicks[2].count, 0);
}

// The keyboard alone edits a focused edit: typing, Home, End, Shift+arrows, Ctrl+C and Ctrl+Tab;
// a double click by xdotool selects a word.
TEST_F(StandardControlsDisplay, KeysAndADoubleClickEditAnEditByXdotool)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    window = MakeTestWindow(Root(), *style, YString("typing"), YPoint{20, 20}, YPoint{360, 80}, YPoint{360, 80});
    auto* edit = new YEdit(window.get(), YString("edit"), YString(), EditKeyboardButton(false));
    (new YGridLayout(window.get(), 1))->AddControl(edit);
    window->ShowWindow();
    Pump();
    const std::string id = WindowId(*window);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", id}));
    edit->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--delay", "50", "abc def"}));
    EXPECT_EQ(edit->GetText(), YString("abc def"));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "Home", "shift+Right", "shift+Right", "ctrl+c"}));
    EXPECT_EQ(edit->Cursor, 2);
    EXPECT_EQ(YClipboard::GetText(), YString("ab"));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "End", "ctrl+Tab"}));
    EXPECT_EQ(edit->GetText(), YString(u"abc def\t"));
    EXPECT_TRUE(edit->IsFocused());  // Ctrl+Tab typed, it did not move the focus

    const YRect r = PixelRect(*edit);
    const int32_t x = r.x0 + edit->GetTextRect().x0 + edit->GetFont()->GetTextWidth(YString("abc d"));
    ASSERT_NO_FATAL_FAILURE(
        Xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string((r.y0 + r.y1) / 2)}));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "2", "1"}));
    EXPECT_EQ(edit->Anchor, 4);
    EXPECT_EQ(edit->SelectionEnd, 7);
}
