// The person's check of the combo-edit in the built-in style: closed combo-edits holding a text
// and empty, in the states normal, hover, focused and disabled side by side, and a combo-edit
// with its list open under it, at scales 1.0, 1.5 and 2.0. Each picture is painted on the X11
// system (software painter) of a private server, compared with its golden under
// testdata/golden/controls/ and put on test-output/controls/contact-sheet.png; the same windows
// painted headless give the same pixels. Then xdotool opens the list with Down and picks a row
// with Down and Enter, and a click on the "Menu" button opens it, where a click picks a row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YComboEdit.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

constexpr Column ComboColumns[] = {Columns[0], Columns[1], Columns[3], Columns[4]};

const std::vector<YString> Rates = {YString("44100"), YString("48000"), YString("96000")};

// A combo-edit of a row kind in a column's state: a text with the cursor bar when focused, or
// empty (focused in the focused column, showing only its bar).
YComboEdit* MakeCombo(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    auto* combo = new StillEdit<YComboEdit>(column.state, &window, Id(id), row == 0 ? YString("48000") : YString());
    combo->SetItems(Rates);
    if (row == 1 && (column.state & Focused) != 0)
        window.GetControlWindow()->SetFocusedControl(combo);
    combo->Cursor = combo->GetText().Length();
    combo->BlinkPhase = (column.state & Focused) != 0 ? 1 : 0;
    combo->SetEnabled(column.state != 0);
    return combo;
}

const Group Combos{"comboedits",
                   2,
                   520,
                   90,
                   [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                       grid.AddControl(MakeCombo(window, row, column, "c" + std::to_string(row) + column.name));
                   },
                   ComboColumns};

// Pastes the source into the canvas with its top-left corner at the point.
void Paste(YBitmap& canvas, const YBitmap& source, YPoint at)
{
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
            if (at.x + x >= 0 && at.x + x < canvas.width && at.y + y >= 0 && at.y + y < canvas.height)
                canvas.At(at.x + x, at.y + y) = source.At(x, y);
}

class ComboEditDisplay : public StandardControlsDisplayTest {
protected:
    // A window holding one combo-edit at its top, with room below for the list to open into.
    void ShowOne(double dpi)
    {
        MakeWindow("combo", YPoint{240, 160}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        combo = new StillEdit<YComboEdit>(Enabled | Focused, window.get(), YString("combo"), YString("48000"));
        combo->SetItems(Rates);
        combo->Cursor = 5;
        combo->BlinkPhase = 1;
        window->GetControlWindow()->SetFocusedControl(combo);
        grid->AddControl(combo);
        Show();
    }
    // The window's screen rectangle on the system in use.
    YRect ScreenRect(YControl& control)
    {
        return x11 != nullptr ? x11->GetWindowRect(&control) : headless->GetWindowRect(&control);
    }
    // The window and the list opened under the combo-edit's left edge, as one picture.
    YBitmap OpenPicture(const YBitmap& shownWindow, const YBitmap& shownList)
    {
        const YRect w = ScreenRect(*window);
        const YRect l = ScreenRect(*combo->GetList());
        YBitmap canvas(std::max(w.x1, l.x1) - w.x0 + 1, std::max(w.y1, l.y1) - w.y0 + 1);
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x)
                canvas.At(x, y) = 0xFF808080u;
        Paste(canvas, shownWindow, YPoint{0, 0});
        Paste(canvas, shownList, YPoint{l.x0 - w.x0, l.y0 - w.y0});
        return canvas;
    }
    // The screen point under the combo-edit's left edge, where the list is to open.
    YPoint UnderTheCombo()
    {
        const YRect w = ScreenRect(*window);
        const YRect r = PixelRect(*combo);
        return YPoint{w.x0 + r.x0, w.y0 + r.y1 + 1};
    }
    void ExpectTheOpenGolden(double dpi)
    {
        const std::string name = Name("comboedit-open", dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowOne(dpi);
        const YPoint at = UnderTheCombo();
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)}));
        combo->OpenList();
        Pump();
        ASSERT_NE(combo->GetList(), nullptr);
        const YBitmap shown = OpenPicture(Capture(*window), Capture(*combo->GetList()));
        testsupport::ContactSheet::For("controls").Add(name, shown);
        testsupport::CompareWithGolden(shown, "controls", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        MakeBuiltInStyle();
        ShowOne(dpi);
        headless->GetHeadlessDisplay().MovePointer(platform::NativePoint{UnderTheCombo().x, UnderTheCombo().y});
        combo->OpenList();
        Pump();
        YBitmap paintedWindow, paintedList;
        headless->TakeScreenshot(window.get(), paintedWindow);
        headless->TakeScreenshot(combo->GetList(), paintedList);
        EXPECT_EQ(testsupport::DifferingPixels(OpenPicture(paintedWindow, paintedList), shown), 0)
            << name << ": headless differs from X11";
        StopGui();
    }
    // A live window of one combo-edit that follows the real focus.
    void ShowLive(double dpi)
    {
        MakeWindow("live", YPoint{260, 80}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        combo = new YComboEdit(window.get(), YString("combo"), YString("44100"));
        combo->SetItems(Rates);
        grid->AddControl(combo);
        Show();
    }
    bool ListShown()
    {
        YComboList* list = combo->GetList();
        return list != nullptr && x11->IsWindowVisible(list) &&
               testsupport::IsShownOnScreen(x, static_cast<unsigned long>(x11->GetNativeHandle(list)));
    }
    void WaitForTheList(bool shown)
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ListShown() == shown; }, [&](int32_t) { Pump(); }))
            << (shown ? "the list did not open" : "the list did not close");
    }

    YComboEdit* combo = nullptr;
};

}  // namespace

TEST_F(ComboEditDisplay, ClosedComboEditsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowGroup(Combos, dpi); }, dpi, Name("comboedits", dpi));
}

TEST_F(ComboEditDisplay, AComboEditWithItsListOpenAtEachScale)
{
    for (double dpi : Dpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(ExpectTheOpenGolden(dpi));
    }
}

// Down in the edit opens the list; Down moves to the next row and Enter picks it. The "Menu"
// button opens the list at the pointer, and Escape closes it leaving the text; a click on a row
// picks that row.
TEST_F(ComboEditDisplay, DownOpensTheListAndDownAndEnterPickByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLive(dpi); }));
        combo->SetFocus();
        Pump();
        ASSERT_NO_FATAL_FAILURE(Key("Down"));
        ASSERT_NO_FATAL_FAILURE(WaitForTheList(true));
        EXPECT_EQ(combo->GetList()->GetCurrentIndex(), 0);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "Down"}));
        EXPECT_EQ(combo->GetList()->GetCurrentIndex(), 1);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "Return"}));
        ASSERT_NO_FATAL_FAILURE(WaitForTheList(false));
        EXPECT_EQ(combo->GetText(), YString("48000"));

        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*combo->MenuButton)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_NO_FATAL_FAILURE(WaitForTheList(true));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(*combo->GetList()), "Escape"}));
        ASSERT_NO_FATAL_FAILURE(WaitForTheList(false));
        EXPECT_EQ(combo->GetText(), YString("48000"));

        // A click on a row picks it: the move selects the row, the release over it chooses it.
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*combo->MenuButton)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_NO_FATAL_FAILURE(WaitForTheList(true));
        YComboList& list = *combo->GetList();
        const YRect row = list.GetItemRect(2);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", WindowId(list), std::to_string((row.x0 + row.x1) / 2),
                                         std::to_string((row.y0 + row.y1) / 2)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_NO_FATAL_FAILURE(WaitForTheList(false));
        EXPECT_EQ(combo->GetText(), YString("96000"));
        StopGui();
    }
}
