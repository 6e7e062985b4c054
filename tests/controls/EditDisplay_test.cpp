// Live edits in the built-in style on the X11 system of a private server, driven by xdotool and
// read and fed by another X client, xclip: typed characters that the key map lacks, the
// clipboard both ways (a single-line paste turns tab and line feed into spaces, a multi-line one
// keeps them), a masked password that copies nothing, a drag that selects, the wheel that
// scrolls, and the context menu run by the keyboard.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/fonts/YFont.h"
#include "gui/YClipboard.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/TestProcess.h"
#include "tests/controls/StandardControlsDisplayTest.h"

#include <unistd.h>

namespace {

using namespace controlsdisplay;

constexpr EditKeyboardButton NoKeyboard = EditKeyboardButton(false);  // Xlib's None macro hides the name

class EditDisplay : public StandardControlsDisplayTest {
protected:
    // The window of Start showing the edits, one per row, with the keyboard focus.
    void ShowEdits(std::initializer_list<YEdit*> edits)
    {
        auto* grid = new YGridLayout(window.get(), 1);
        for (YEdit* edit : edits)
            grid->AddControl(edit);
        Show();
        ASSERT_NO_FATAL_FAILURE(FocusWindow());
    }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        MakeWindow("edits", YPoint{400, 200}, 96);
    }
    YEdit* NewEdit(const char16_t* text, uint8_t flags = YEdit::WrapLines)
    {
        auto* edit = new YEdit(window.get(), Id("edit" + std::to_string(++made)), YString(text), NoKeyboard);
        edit->EditFlags = flags;
        return edit;
    }
    void Focus(YEdit& edit)
    {
        edit.SetFocus();
        Pump();
        ASSERT_TRUE(edit.IsFocused());
    }

    // The bytes on the clipboard, owned by an xclip process of their own (which ends with the
    // server); waits until our window system has seen that it no longer owns the selection.
    void GiveToXclip(const std::string& bytes)
    {
        YClipboard::SetText(YString("ours"));  // ours first: xclip's taking-over reaches us
        const std::string file =
            (std::filesystem::temp_directory_path() / ("edit-clip-" + std::to_string(getpid()))).string();
        std::ofstream(file, std::ios::binary) << bytes;
        Xclip({"-i", file});
        const bool taken =
            testsupport::WaitUntil([&] { return !x11->GetDisplay().OwnsClipboard(); }, [&](int32_t ms) { Take(ms); });
        std::filesystem::remove(file);
        ASSERT_TRUE(taken) << "xclip did not take the selection";
    }
    // The point of the window's pixels before the character at the position of a single-line edit.
    std::vector<std::string> BeforeCharacter(YEdit& edit, int32_t position)
    {
        const YRect r = PixelRect(edit);
        const int32_t x =
            r.x0 + edit.GetTextRect().x0 + edit.GetFont()->GetTextWidth(edit.GetText().Left(position)) + 1;
        return MoveTo(x, (r.y0 + r.y1) / 2);
    }

    int32_t made = 0;
};

const std::string TypedUtf8 = "Gr\xC3\xB6\xC3\x9F"
                              "e \xE2\x82\xAC\xF0\x9F\x98\x80";
const char16_t* const TypedUnits = u"Gr\u00F6\u00DFe \u20AC\U0001F600";

}  // namespace

// Characters without a key in the server's key map arrive as typed (xdotool maps a spare key for
// each while it types it), and Ctrl+A, Ctrl+C hand exactly that text to another client.
TEST_F(EditDisplay, TypedCharactersOutsideTheKeyMapArriveAndCopyingGivesThemToAnotherClient)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    YEdit* edit = NewEdit(u"");
    ASSERT_NO_FATAL_FAILURE(ShowEdits({edit}));
    ASSERT_NO_FATAL_FAILURE(Focus(*edit));
    ASSERT_NO_FATAL_FAILURE(XdotoolLive({"type", "--delay", "80", TypedUtf8}));
    EXPECT_EQ(edit->GetText().ToUTF8StdString(), TypedUtf8);
    EXPECT_EQ(edit->GetText(), YString(TypedUnits));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+c"));
    EXPECT_EQ(Xclip({"-o"}), TypedUtf8);
}

// Another client's "a", tab, "b", line feed, "c" pasted by Ctrl+V: spaces in a single-line edit,
// kept in a multi-line one.
TEST_F(EditDisplay, CtrlVPastesAnotherClientsTextWithBlanksAsTheEditKindWants)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    YEdit* single = NewEdit(u"");
    YEdit* multi = NewEdit(u"", YEdit::WrapLines | YEdit::MultiLine);
    ASSERT_NO_FATAL_FAILURE(ShowEdits({single, multi}));
    ASSERT_NO_FATAL_FAILURE(GiveToXclip("a\tb\nc"));
    ASSERT_NO_FATAL_FAILURE(Focus(*single));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+v"));
    EXPECT_EQ(single->GetText(), YString(u"a b c"));
    ASSERT_NO_FATAL_FAILURE(Focus(*multi));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+v"));
    EXPECT_EQ(multi->GetText(), YString(u"a\tb\nc"));
    EXPECT_EQ(multi->GetLines().size(), 2u);
}

// Ctrl+C on a masked password leaves another client's clipboard text as it was; revealed, the
// password copies as a plain edit.
TEST_F(EditDisplay, CtrlCOnAMaskedPasswordLeavesTheClipboardAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* password = new YPasswordEdit(window.get(), YString("password"), YString("secret"), NoKeyboard);
    ASSERT_NO_FATAL_FAILURE(ShowEdits({password}));
    ASSERT_NO_FATAL_FAILURE(GiveToXclip("before"));
    ASSERT_NO_FATAL_FAILURE(Focus(*password));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+c"));
    EXPECT_EQ(password->SelectionEnd, 6) << "selected";
    EXPECT_EQ(Xclip({"-o"}), "before");
    ASSERT_NO_FATAL_FAILURE(Xdotool(At(*password->ShowButton)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    ASSERT_TRUE(password->Revealed);
    ASSERT_NO_FATAL_FAILURE(Focus(*password));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+c"));
    EXPECT_EQ(Xclip({"-o"}), "secret");
}

// The pointer: a drag over the text selects it, the wheel scrolls a multi-line edit, and the
// right button opens the context menu, where Down and Enter run "Select all".
TEST_F(EditDisplay, ADragSelectsTheWheelScrollsAndTheMenuRunsSelectAllByTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    YEdit* single = NewEdit(u"abc def ghi");
    std::u16string many;
    for (int32_t i = 0; i < 30; ++i)
        many += u"line " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\n";
    YEdit* multi = NewEdit(many.c_str(), YEdit::WrapLines | YEdit::MultiLine);
    YEdit* readOnly = NewEdit(u"Read only");
    readOnly->SetReadOnly(true);
    ASSERT_NO_FATAL_FAILURE(ShowEdits({single, multi, readOnly}));

    ASSERT_NO_FATAL_FAILURE(Xdotool(BeforeCharacter(*single, 1)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
    ASSERT_NO_FATAL_FAILURE(Xdotool(BeforeCharacter(*single, 6)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
    EXPECT_EQ(single->Anchor, 1);
    EXPECT_EQ(single->SelectionEnd, 6);
    EXPECT_EQ(single->Cursor, 6);

    ASSERT_GT(int32_t(multi->GetLines().size()), multi->VisibleLines);
    ASSERT_EQ(multi->FirstLine, 0);
    ASSERT_NO_FATAL_FAILURE(Xdotool(At(*multi)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "5"}));
    const int32_t scrolled = multi->FirstLine;
    EXPECT_GT(scrolled, 0) << "a notch down";
    EXPECT_EQ(multi->VerticalBar->GetScrollPosition(), scrolled);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "5"}));
    EXPECT_GT(multi->FirstLine, scrolled) << "another notch down";
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
    EXPECT_EQ(multi->FirstLine, 0) << "two notches up";

    // The read-only edit's menu holds "Copy", disabled without a selection, and "Select all".
    ASSERT_NO_FATAL_FAILURE(Xdotool(BeforeCharacter(*readOnly, 2)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    ASSERT_EQ(readOnly->SelectionEnd, -1);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "3"}));
    auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow);
    ASSERT_NE(menu, nullptr) << "the context menu is open";
    EXPECT_EQ(menu->GetId(), YString("Menu"));
    EXPECT_EQ(menu->GetItems()->GetCount(), 2);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "Down", "Return"}));
    EXPECT_EQ(readOnly->Anchor, 0);
    EXPECT_EQ(readOnly->SelectionEnd, YEdit::Unlimited);
    EXPECT_EQ(readOnly->Cursor, 2) << "the cursor stays";
    EXPECT_EQ(readOnly->GetText(), YString("Read only"));
}
