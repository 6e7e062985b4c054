// The person's check of the edit's keyboard button and keyboard window in the built-in style: an
// edit with its button, and the window that the keyboard button opens for an edit without a filter (letters, numbers, editing keys and the
// "Symbols" panel, folded and unfolded) and for the filter of digits and '-', at scales 1.0,
// 1.5 and 2.0. Each is painted on the X11 system of a private server, captured and compared
// with its golden under testdata/golden/controls/, painted headless to the same pixels, and put
// on test-output/controls/contact-sheet.png. Then xdotool opens the window from a live edit,
// types on its keys, switches its caps mode and closes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YCollapsibleContainer.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YOnScreenKeyboard.h"
#include "core/CharFold.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

enum class Symbols : bool { Folded = false, Unfolded = true };

class KeyboardDisplay : public StandardControlsDisplayTest {
protected:
    // The unfolded keyboard is wider than 1280 pixels at scale 2: a full HD screen, the headless
    // display's size, holds it.
    KeyboardDisplay()
    {
        screen.width = 1920;
        screen.height = 1080;
    }

    // A window with an edit of the filter holding the text, laid out and shown.
    void ShowEdit(double dpi, const CharacterFilter& filter, const char* text)
    {
        MakeWindow("owner", YPoint{320, 60}, dpi);
        edit = new YEdit(window.get(), YString("edit"), YString::FromLatin1(text), EditKeyboardButton::Shown);
        edit->SetFilter(filter);
        (new YGridLayout(window.get(), 1))->AddControl(edit);
        Show();
    }
    // The keyboard window of such an edit, as its keyboard button opens it.
    YControl& ShowKeyboard(double dpi, const CharacterFilter& filter, const char* text, Symbols symbols)
    {
        // The window keeps its size in its state file: each picture starts from the layout's.
        std::filesystem::remove(temp / "user/Window_Keyboard.winstate");
        ShowEdit(dpi, filter, text);
        edit->KeyboardButton->Click(YPoint{0, 0});
        Pump();
        YOnScreenKeyboard* keyboard = edit->GetKeyboardWindow();
        if (symbols == Symbols::Unfolded)
            keyboard->Symbols->ExpandButton->Click(YPoint{0, 0});
        Pump();
        return *keyboard;
    }
    // xdotool's pointer to the centre of a control of the keyboard window.
    std::vector<std::string> AtKey(YControl& keyboard, const char16_t* id)
    {
        YControl* key = keyboard.FindById(YString(id));
        EXPECT_NE(key, nullptr);
        const YRect r = PixelRect(*key);
        return {"mousemove", "--window", WindowId(keyboard), std::to_string((r.x0 + r.x1) / 2),
                std::to_string((r.y0 + r.y1) / 2)};
    }

    YEdit* edit = nullptr;
};

}  // namespace

TEST_F(KeyboardDisplay, TheKeyboardWindowForEachFilterAtEachScale)
{
    struct Case {
        const char* name;
        const CharacterFilter& filter;
        const char* text;
        Symbols symbols;
    };
    const Case cases[] = {
        {"keyboard-all", CharacterFilter::AcceptAll(), "Typed here", Symbols::Folded},
        {"keyboard-all-symbols", CharacterFilter::AcceptAll(), "Typed here", Symbols::Unfolded},
        {"keyboard-digits", CharacterFilter::Integer(), "-42", Symbols::Folded},
    };
    for (double dpi : Dpis)
        testsupport::StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowEdit(dpi, CharacterFilter::AcceptAll(), "An edit with its keyboard button");
                return *window;
            },
            dpi, "controls", Name("keyboard-button", dpi));
    for (const Case& c : cases)
        for (double dpi : Dpis)
            testsupport::StyledDisplayTest::ExpectTheGolden(
                [&]() -> YControl& { return ShowKeyboard(dpi, c.filter, c.text, c.symbols); }, dpi, "controls",
                Name(c.name, dpi));
}

// The keyboard button opens the window below the edit inside the work area; clicks on "A", the
// space bar and "B" type "A b" into its copy, clicks on the caps modes of the unfolded "Symbols"
// panel change the case of the letters after them, and "Close" copies the text back into the edit.
TEST_F(KeyboardDisplay, TheKeyboardWindowTypesByXdotoolAndCloseCopiesBack)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, {0, 30, 1000, 700}));
        MakeBuiltInStyle();
        ShowEdit(dpi, CharacterFilter::AcceptAll(), "");
        ASSERT_NO_FATAL_FAILURE(FocusWindow());
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*edit->KeyboardButton)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        YOnScreenKeyboard* keyboard = edit->GetKeyboardWindow();
        ASSERT_NE(keyboard, nullptr);
        Display* display = x11->GetDisplay().GetXDisplay();
        const auto handle = static_cast<unsigned long>(x11->GetNativeHandle(keyboard));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(display, handle); },
                                           [&](int32_t) { Pump(); }));

        const YRect shown = x11->GetWindowRect(keyboard);
        const YRect owner = x11->GetWindowRect(window.get());
        const YPoint editAt = edit->GetWindowOrigin();
        EXPECT_GE(shown.y0, owner.y0 + editAt.y + edit->GetSize().y) << "below the edit";
        EXPECT_GE(shown.x0, 0);
        EXPECT_GE(shown.y0, 30);
        EXPECT_LE(shown.x1, 999) << "inside the work area";
        EXPECT_LE(shown.y1, 729) << "inside the work area";

        for (const char16_t* key : {u"A", u"Spacebar", u"B"}) {
            ASSERT_NO_FATAL_FAILURE(Xdotool(AtKey(*keyboard, key)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        }
        ASSERT_NE(edit->GetKeyboardEdit(), nullptr);
        EXPECT_EQ(edit->GetKeyboardEdit()->GetText(), YString("A b"));

        // Unfolded, a click on a caps mode's radio button sets the case of the letters that
        // follow: capitals in caps lock where auto caps would type a small letter, a small
        // letter when disabled where auto caps would type a capital.
        ASSERT_NO_FATAL_FAILURE(Xdotool(AtKey(*keyboard, u"Expand")));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_FALSE(keyboard->Symbols->IsAppliedCollapsed());
        for (const char16_t* key : {u"CapsLock", u"C", u"NoCapsLock", u".", u"Spacebar", u"D"}) {
            ASSERT_NO_FATAL_FAILURE(Xdotool(AtKey(*keyboard, key)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        }
        EXPECT_EQ(edit->GetKeyboardEdit()->GetText(), YString("A bC. d"));
        EXPECT_EQ(keyboard->CapsModes.GetCurrent(), keyboard->FindById(YString("NoCapsLock")));

        ASSERT_NO_FATAL_FAILURE(Xdotool(AtKey(*keyboard, u"Close")));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return edit->GetText() == YString("A bC. d"); }, [&](int32_t) { Pump(); }));
        EXPECT_FALSE(x11->IsWindowVisible(keyboard)) << "closed";
        StopGui();
    }
}

// Every key and caps mode of the control at least as wide and high as its content needs.
static void ExpectNothingClipped(YControl& control, double dpi)
{
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i) {
        YControl& child = *control.GetChildren()[i];
        if (!child.IsVisible())
            continue;
        if (dynamic_cast<YButton*>(&child) != nullptr || dynamic_cast<YCheckBox*>(&child) != nullptr) {
            const YPoint least = child.GetMinimumSize();
            EXPECT_GE(child.GetSize().x, least.x) << child.GetId().ToUTF8StdString() << " at " << dpi;
            EXPECT_GE(child.GetSize().y, least.y) << child.GetId().ToUTF8StdString() << " at " << dpi;
        }
        ExpectNothingClipped(child, dpi);
    }
}

// Unfolded, the keyboard of an edit without a filter fits a screen 1280 pixels wide up to scale
// 1.5 (the caps modes sit above the symbol keys), with no key or caps mode narrower than its
// caption.
TEST_F(KeyboardDisplay, TheUnfoldedKeyboardFitsA1280PixelScreenUpToScaleOneAndAHalf)
{
    screen.width = 1280;
    screen.height = 800;
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, {0, 0, 1280, 800}));
        MakeBuiltInStyle();
        YControl& keyboard = ShowKeyboard(dpi, CharacterFilter::AcceptAll(), "Typed here", Symbols::Unfolded);
        ASSERT_NE(keyboard.FindById(YString("AutoCapsLock")), nullptr);
        EXPECT_TRUE(keyboard.FindById(YString("AutoCapsLock"))->IsVisible());
        EXPECT_LE(keyboard.GetSize().x, 1280);
        EXPECT_LE(keyboard.GetMinimumSize().x, 1280);
        ExpectNothingClipped(keyboard, dpi);
        StopGui();
    }
}
