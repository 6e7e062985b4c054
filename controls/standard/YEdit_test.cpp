/*
 * Drives a text edit control the way a window would: a fixture puts an edit into a test window,
 * sends it key, character and mouse messages, and reads back its text, cursor, anchor, selection
 * end, line table and scroll state. Painting is checked through a drawer that records its calls,
 * and expected pixel positions are computed from the same small font that the drawer hands out.
 * Change events arrive through the event queue, so their count is read only after pumping it. The
 * clipboard failure test runs without the fixture, because it needs a clipboard that cannot open.
 */
#include "controls/standard/YEdit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YScrollBar.h"
#include "core/CharFold.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/FontFace.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"
#include "gui/YClipboard.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

constexpr uint8_t CtrlKey = keystate::Ctrl;
constexpr uint8_t ShiftKey = keystate::Shift;

// Holds a copy of the recorded calls, so it stays valid after the drawer that recorded them is
// gone.
struct Calls {
    std::vector<RecordingDrawer::Call> calls;
    // Keeps the order of painting, so index 0 is the first call of that kind. An operation that
    // was not painted gives an empty list, so check the count before indexing.
    std::vector<RecordingDrawer::Call> Of(const std::string& op) const
    {
        std::vector<RecordingDrawer::Call> found;
        for (const RecordingDrawer::Call& c : calls)
            if (c.op == op)
                found.push_back(c);
        return found;
    }
    size_t Count(const std::string& op) const { return Of(op).size(); }
};

// The fixture is itself the event receiver, so every edit made through Shown reports to the one
// change counter, which runs on for the whole test even when the test creates several edits.
class EditTest : public StandardControlTest, public YEventReceiver {
protected:
    // An edit filling the shown window.
    YEdit* Shown(const char* text, uint8_t flags = YEdit::WrapLines)
    {
        // The text goes in through the constructor, before the change handler is connected below,
        // so the initial text is not counted as a change.
        auto* edit = new YEdit(window.get(), YString("edit"), YString::FromLatin1(text), EditKeyboardButton::None);
        edit->EditFlags = flags;
        window->SetClientControl(edit);
        edit->OnChangeEvent.Connect(this, &EditTest::OnChanged);
        window->ShowWindow();
        // The layout runs during the pump. Without these two steps the edit would not have its
        // size when the test starts to measure and click.
        window->InvalidateLayout();
        Pump();
        return edit;
    }
    // A multi-line edit whose text area is the width given (height 200), laid out.
    YEdit* MultiLine(const char* text, int32_t width, uint8_t flags = YEdit::WrapLines | YEdit::MultiLine)
    {
        YEdit* edit = Shown(text, flags);
        // Both ends of a rectangle belong to it, so a width of 300 is x from 0 to 299, and 0 to
        // 199 is the height of 200.
        edit->SetClientArea(YRect{0, 0, width - 1, 199});
        // The line table was built for the size the window gave, so it has to be built again for
        // the width just set.
        edit->LayoutText();
        return edit;
    }
    // Hands the message straight to the edit, without the window's key routing, and returns the
    // edit's answer: 1 when it consumed the key, 0 when it left it to others.
    int32_t Key(YEdit& edit, int32_t key, uint8_t state = 0)
    {
        ControlMessage message;
        message.type = MessageKeyDown;
        message.key = key;
        message.keyState = state;
        return edit.OnMessage(message);
    }
    // Sends one character message for each UTF-16 unit and no key-down messages, so filters and
    // the maximum length are tested apart from the key table.
    void Type(YEdit& edit, const std::u16string& text)
    {
        for (char16_t c : text) {
            ControlMessage message;
            message.type = MessageCharacter;
            message.character = c;
            edit.OnMessage(message);
        }
    }
    // Takes a point relative to the edit, while messages carry window coordinates. With the edit's
    // origin at (10, 20), the point (5, 5) is sent as (15, 25).
    void Mouse(YEdit& edit, int32_t type, int32_t x, int32_t y, uint8_t state = 0)
    {
        ControlMessage message;
        message.type = type;
        message.x = x + edit.GetWindowOrigin().x;
        message.y = y + edit.GetWindowOrigin().y;
        message.keyState = state;
        edit.OnMessage(message);
    }
    void OnChanged(ControlEventArgs&) { ++changes; }
    // Returns the total since the test began, not since the last call. The pump comes first
    // because a posted change reaches the counter only when the queue is processed.
    int32_t Changes()
    {
        Pump();
        return changes;
    }
    int32_t Width(const char* text) { return small.GetTextWidth(YString::FromLatin1(text)); }
    // The calls of one paint.
    Calls Painted(YEdit& edit)
    {
        // The drawer needs the font and the text colour before the paint. Painting also updates
        // the edit itself, such as its horizontal scroll, so some tests call this just for that
        // effect.
        RecordingDrawer drawer;
        drawer.fonts[StyleFont::Normal] = &small;
        drawer.colors[StyleColor::Text] = 0xFF000000;
        edit.Paint(drawer);
        return Calls{drawer.calls};
    }
    int32_t changes = 0;
};

// Gives a braced list a type. EXPECT_EQ could not take the bare braces, because the preprocessor
// would split them at their commas. Each pair is the start and the length of a line.
std::vector<LineSpan> Spans(std::initializer_list<LineSpan> spans)
{
    return std::vector<LineSpan>(spans);
}

}  // namespace

// ----- layout ----------------------------------------------------------------------------------

TEST_F(EditTest, TheLineTableCoversTheTextByTheLayoutRules)
{
    // An empty text still has one line of length 0, so the cursor has a line to stand on.
    EXPECT_EQ(MultiLine("", 300)->GetLines(), Spans({{0, 0}}));
    // The line feed at index 3 belongs to no span, and the text after it, though empty, is a line
    // of its own starting at 4.
    EXPECT_EQ(MultiLine("abc\n", 300)->GetLines(), Spans({{0, 3}, {4, 0}}));
    EXPECT_EQ(MultiLine("ab\ncd", 300)->GetLines(), Spans({{0, 2}, {3, 2}}));
    // A width that fits "hello " but not "hello w": the wrapped line keeps its space.
    const int32_t fits = std::max(Width("hello "), Width("world"));
    // Checks the premise of the next case: in a font where "hello w" also fitted, the wrap would
    // fall elsewhere and the expected spans would mean nothing.
    ASSERT_LT(fits, Width("hello w"));
    // The break drops no character: the first line holds six including the space, and "world"
    // starts right after it at 6.
    EXPECT_EQ(MultiLine("hello world", fits + 1)->GetLines(), Spans({{0, 6}, {6, 5}}));
    // Narrower than one character: one character per line.
    EXPECT_EQ(MultiLine("abc", 2)->GetLines(), Spans({{0, 1}, {1, 1}, {2, 1}}));
    // Without wrapping the lines end only at line feeds, and the longest is measured.
    YEdit* unwrapped = MultiLine("hello world\nab", 20, YEdit::MultiLine);
    // The first line is the 11 characters of "hello world" although the area is only 20 pixels
    // wide. Index 11 is the line feed, so the next line starts at 12.
    EXPECT_EQ(unwrapped->GetLines(), Spans({{0, 11}, {12, 2}}));
    EXPECT_EQ(unwrapped->LongestLine, Width("hello world"));
}

TEST_F(EditTest, ANegativeWidthLeavesNoLinesAndNoCursorLine)
{
    YEdit* edit = MultiLine("abc", 0);
    // With both ends included, x from 10 to 8 is a width of 8 - 10 + 1 = -1.
    edit->SetClientArea(YRect{10, 0, 8, 100});
    edit->LayoutText();
    EXPECT_TRUE(edit->GetLines().empty());
    EXPECT_EQ(edit->GetCursorLine(), -1);
    // Home, End, Up and a scroll to the cursor have no line to work on and read none.
    edit->Cursor = 2;
    Key(*edit, vk::Home);
    Key(*edit, vk::End);
    Key(*edit, vk::Up);
    edit->ScrollToCursor();
    EXPECT_EQ(edit->Cursor, 2);
    // With no lines to search, every point maps to the start of the text.
    EXPECT_EQ(edit->PositionFromPoint(5, 5), 0);
}

TEST_F(EditTest, TheScrollBarsFollowTheLines)
{
    YEdit* edit = MultiLine("a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 100, YEdit::MultiLine);
    const int32_t line = small.face->lineHeight;
    // Exactly three line heights, so three of the ten lines fit with no part of a fourth.
    edit->SetClientArea(YRect{0, 0, 99, 3 * line - 1});
    edit->LayoutText();
    EXPECT_EQ(edit->VisibleLines, 3);
    EXPECT_TRUE(edit->VerticalBar->IsVisible());
    EXPECT_TRUE(edit->HorizontalBar->IsVisible());
    // The maximum is the index of the last of the ten lines, not the highest first line that
    // scrolling reaches.
    EXPECT_EQ(edit->VerticalBar->GetMaximum(), 9);
    EXPECT_EQ(edit->VerticalBar->GetPageSize(), 3);
    EXPECT_TRUE(edit->VerticalBar->IsEffectivelyEnabled());
    // The longest line fits: the horizontal page is never larger than it plus 1, and the bar is off.
    EXPECT_LE(edit->HorizontalBar->GetPageSize(), edit->LongestLine + 1);
    EXPECT_FALSE(edit->HorizontalBar->TestFlag(ControlFlag::Enabled));
    // The cursor on the last line scrolls it into view.
    edit->Cursor = edit->GetText().Length();
    edit->ScrollToCursor();
    EXPECT_EQ(edit->FirstLine, 7);
    EXPECT_EQ(edit->VerticalBar->GetScrollPosition(), 7);
}

// ----- keys --------------------------------------------------------------------------------------

TEST_F(EditTest, WordAndSelectionMovesFollowTheKeyTable)
{
    YEdit* edit = Shown("ab cd");
    // Ctrl+Right stops at the end of a word and Ctrl+Left at its start, so the two directions stop
    // at different places: from 2 the blank is skipped and the cursor lands at 5, while from 5 it
    // goes back to 3.
    struct Case {
        int32_t from;
        int32_t key;
        int32_t expected;
    } cases[] = {{0, vk::Right, 2}, {2, vk::Right, 5}, {5, vk::Left, 3}, {3, vk::Left, 0}};
    for (const Case& c : cases) {
        edit->Cursor = c.from;
        edit->Anchor = c.from;
        Key(*edit, c.key, CtrlKey);
        EXPECT_EQ(edit->Cursor, c.expected) << c.from << " " << c.key;
    }
    edit->Cursor = 1;
    edit->Anchor = 1;
    Key(*edit, vk::Right, ShiftKey);
    Key(*edit, vk::Right, ShiftKey);
    EXPECT_EQ(edit->Anchor, 1);
    EXPECT_EQ(edit->SelectionEnd, 3);
    EXPECT_EQ(edit->Cursor, 3);
    // Without Shift, Left drops the selection and goes to its start. The cursor moves from 3 to 1,
    // not one step back to 2, and a selection end of -1 means that nothing is selected.
    Key(*edit, vk::Left);
    EXPECT_EQ(edit->Cursor, 1);
    EXPECT_EQ(edit->SelectionEnd, -1);
    EXPECT_EQ(edit->Anchor, 1);
}

TEST_F(EditTest, BackspaceAndDeleteAtTheEndsChangeNothingButStillPostTheChange)
{
    YEdit* edit = Shown("ab");
    // The cursor is still at 0, with nothing before it to remove. The event is posted all the
    // same, so a listener may not take it as proof that the text differs.
    Key(*edit, vk::Backspace);
    EXPECT_EQ(edit->GetText(), YString("ab"));
    EXPECT_EQ(Changes(), 1);
    edit->Cursor = 2;
    Key(*edit, vk::Delete);
    EXPECT_EQ(edit->GetText(), YString("ab"));
    EXPECT_EQ(Changes(), 2);
    Key(*edit, vk::Backspace);
    EXPECT_EQ(edit->GetText(), YString("a"));
    EXPECT_EQ(edit->Cursor, 1);
}

TEST_F(EditTest, UpAndDownKeepTheColumnByPixels)
{
    // The three lines start at 0, 7 and 10, and the line feeds are at 6 and 9.
    YEdit* edit = MultiLine("abcdef\nab\nabcdef", 300);
    edit->Cursor = 4;
    // Four characters in lies to the right of the whole of "ab", so the nearest position is that
    // line's end, 7 + 2 = 9.
    Key(*edit, vk::Down);
    EXPECT_EQ(edit->Cursor, 9);  // the end of "ab"
    Key(*edit, vk::Down);
    // The column is measured from where the cursor stands now, two characters in, which gives 10 +
    // 2 = 12. The column it started from is not remembered; that would give 14.
    EXPECT_EQ(edit->Cursor, 12);
    // With Shift the selection end moves together with the cursor, here backwards in the text.
    Key(*edit, vk::Up, ShiftKey);
    EXPECT_EQ(edit->Cursor, 9);
    EXPECT_EQ(edit->SelectionEnd, 9);
    Key(*edit, vk::Home);
    EXPECT_EQ(edit->Cursor, 7);
    Key(*edit, vk::End);
    EXPECT_EQ(edit->Cursor, 9);
}

TEST_F(EditTest, EnterIsConsumedOnlyWithAnOnEnterHandler)
{
    YEdit* edit = Shown("x");
    // Without a handler the control core gets the key (the window's default button may take it).
    EXPECT_EQ(Key(*edit, vk::Enter), 0);
    int32_t entered = 0;
    // A receiver of its own, so that this handler counts apart from the fixture's change counter.
    // It writes through a pointer because a local struct cannot use the test's local variables.
    struct Counter : YEventReceiver {
        int32_t* count;
        void On(ControlEventArgs&) { ++*count; }
    } counter;
    counter.count = &entered;
    edit->OnEnterEvent.Connect(&counter, &Counter::On);
    // The answer comes at once, but the handler runs only when the queue is pumped, so the count
    // is read after that.
    EXPECT_EQ(Key(*edit, vk::Enter), 1);
    Pump();
    EXPECT_EQ(entered, 1);
    // A multi-line edit inserts the line feed.
    YEdit* multi = MultiLine("ab", 300);
    multi->Cursor = 1;
    EXPECT_EQ(Key(*multi, vk::Enter), 1);
    EXPECT_EQ(multi->GetText(), YString(u"a\nb"));
}

// ----- typing, filters and the maximum length ----------------------------------------------------

TEST_F(EditTest, TheFiltersAndTheMaximumLengthDecideWhatTypingInserts)
{
    // Filters judge single characters, not the whole text: "1-2" passes the integer filter
    // although it is no integer, and the number filter lets both the comma and the point through.
    // Control characters such as \x01 and the tab are dropped even when the filter accepts
    // everything.
    struct Case {
        const CharacterFilter* filter;
        int32_t maximum;
        std::u16string typed;
        std::u16string expected;
    } cases[] = {
        {&CharacterFilter::Integer(), YEdit::Unlimited, u"1-2x", u"1-2"},
        {&CharacterFilter::Number(), YEdit::Unlimited, u"1,5.", u"1,5."},
        {&CharacterFilter::AcceptAll(), 3, u"abcdef", u"abc"},
        {&CharacterFilter::AcceptAll(), YEdit::Unlimited, u"a\x01\tb", u"ab"},
    };
    for (const Case& c : cases) {
        YEdit* edit = Shown("");
        edit->SetFilter(*c.filter);
        // Setting the field does not shorten a text that is already there, which does not matter
        // here because the edit is empty. SetMaxLength is the call that cuts.
        edit->MaxLength = c.maximum;
        Type(*edit, c.typed);
        EXPECT_EQ(edit->GetText(), YString(c.expected));
        EXPECT_EQ(edit->Cursor, edit->GetText().Length());
        // Ends this case's edit before the next case puts another one into the same window.
        delete edit;
    }
}

TEST_F(EditTest, PasteTurnsBlanksIntoSpacesInASingleLineEditAndKeepsThemInAMultiLineOne)
{
    YClipboard::SetText(YString(u"a\tb\nc"));
    YEdit* single = Shown("");
    single->Paste();
    EXPECT_EQ(single->GetText(), YString(u"a b c"));
    EXPECT_EQ(single->Cursor, 5);
    // The whole paste posts a single change, not one for each of its five characters.
    EXPECT_EQ(Changes(), 1);
    YEdit* multi = MultiLine("", 300);
    multi->Paste();
    EXPECT_EQ(multi->GetText(), YString(u"a\tb\nc"));
    // The pasted tab is an ordinary character of the first line, which makes its length 3. The
    // pasted line feed at index 3 ends that line.
    EXPECT_EQ(multi->GetLines(), Spans({{0, 3}, {4, 1}}));
}

TEST_F(EditTest, APasteAtTheMaximumInsertsNothingAndWithASelectionWhatFits)
{
    YClipboard::SetText(YString(u"wxyz"));
    YEdit* edit = Shown("abc");
    edit->MaxLength = 3;
    edit->Cursor = 3;
    // The text is full and nothing is selected, so there is no room. Unlike Backspace at the start
    // of the text, this posts no change.
    edit->Paste();
    EXPECT_EQ(edit->GetText(), YString(u"abc"));
    EXPECT_EQ(Changes(), 0);
    edit->SetSelection(1, 2);  // "b"
    // The selected character counts as free room: 3 - (3 - 1) = 1, so only the "w" of the four
    // characters goes in, and the cursor ends after it at 2.
    edit->Paste();
    EXPECT_EQ(edit->GetText(), YString(u"awc"));
    EXPECT_EQ(edit->Cursor, 2);
    EXPECT_EQ(Changes(), 1);
}

// ----- mouse -------------------------------------------------------------------------------------

TEST_F(EditTest, ADoubleClickSelectsTheWordOfLettersAndDigits)
{
    // The underscore ends a word, so "foo_bar" gives 0 to 3 or 4 to 7 depending on the side
    // clicked. The accented letter does not end one: the third word runs from 2 to 7 across it.
    struct Case {
        const char16_t* text;
        int32_t at;
        int32_t anchor;
        int32_t end;
    } cases[] = {{u"foo_bar", 1, 0, 3}, {u"foo_bar", 5, 4, 7}, {u"x caf\u00e9s y", 4, 2, 7}};
    for (const Case& c : cases) {
        YEdit* edit = Shown("");
        edit->SetText(YString(c.text));
        // One pixel past the left edge of the character at this index, so the hit falls on its
        // near side and gives that index rather than the next.
        const int32_t x = small.GetTextWidth(YString(c.text).Left(c.at)) + 1;
        Mouse(*edit, MessageLeftDoubleClick, x, 5);
        EXPECT_EQ(edit->Anchor, c.anchor) << c.at;
        EXPECT_EQ(edit->SelectionEnd, c.end) << c.at;
        // The cursor stays at the clicked position and does not follow the selection to its end.
        EXPECT_EQ(edit->Cursor, c.at);
        delete edit;
    }
}

TEST_F(EditTest, AClickMovesTheCursorExceptInCentredText)
{
    YEdit* edit = Shown("abcdef");
    Mouse(*edit, MessageLeftDown, Width("abc") + 1, 5);
    EXPECT_EQ(edit->Cursor, 3);
    // The click also starts the blink in its shown phase, so the cursor is visible at its new
    // place at once.
    EXPECT_EQ(edit->BlinkPhase, 1);
    edit->EditFlags |= YEdit::CenterText;
    // In text that is not centred this point would give position 0, so a cursor still at 3 shows
    // that the click was ignored.
    Mouse(*edit, MessageLeftDown, 1, 5);
    EXPECT_EQ(edit->Cursor, 3);
}

TEST_F(EditTest, APasswordEditMeasuresHitTestsAndPaintsItsMask)
{
    auto* edit = new YPasswordEdit(window.get(), YString("pw"), YString("iiii"), EditKeyboardButton::None);
    window->SetClientControl(edit);
    window->ShowWindow();
    window->InvalidateLayout();
    Pump();
    // The point lies two mask characters into the text, so the expected position counts widths of
    // "#" and not of the "i" that the text really holds.
    const int32_t x = edit->GetTextRect().x0 + Width("##") + 1;
    EXPECT_EQ(edit->PositionFromPoint(x, 5), 2);
    Calls drawer = Painted(*edit);
    ASSERT_EQ(drawer.Count("AlignedTextOutDirect"), 1u);
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect")[0].text, "####");
    YElement state;
    edit->SaveWindowState(state);
    EXPECT_FALSE(state.HasAttribute(YKey("text")));
}

// ----- painting ----------------------------------------------------------------------------------

TEST_F(EditTest, AnEmptyEditPaintsNothingUnlessFocusedAndThenOnlyTheBar)
{
    YEdit* edit = Shown("");
    window->GetControlWindow()->SetFocusedControl(nullptr);  // the window's only control took the focus when shown
    EXPECT_TRUE(Painted(*edit).Of("AlignedTextOutDirect").empty());
    EXPECT_TRUE(Painted(*edit).Of("Line").empty());
    edit->SetFocus();
    ASSERT_TRUE(edit->IsFocused());
    // Sets the shown phase directly, so the paint does not depend on the blink timer.
    edit->BlinkPhase = 1;
    Calls drawer = Painted(*edit);
    EXPECT_EQ(drawer.Count("Line"), 1u);
    // The bar inverts what lies under it, so it needs no colour of its own.
    EXPECT_EQ(drawer.Of("Line")[0].mode, BlendMode::Invert);
    EXPECT_EQ(drawer.Count("FillRectangle"), 0u);
}

TEST_F(EditTest, ASingleLineEditScrollsByWholeCharactersToKeepTheCursorShown)
{
    YEdit* edit = Shown("abcdefghijklmnopqrstuvwxyz");
    const int32_t room = Width("abcde");
    edit->SetClientArea(YRect{0, 0, room, 19});
    edit->Cursor = 26;
    // The scroll is worked out during the paint, so it has to be painted before it is read.
    Painted(*edit);
    const int32_t s = edit->HorizontalScroll;
    EXPECT_GT(s, 0);
    // Together the two checks pin the scroll to the smallest that works: the text from character s
    // on fits the room, and with one more character in front it would not.
    EXPECT_LE(Width("abcdefghijklmnopqrstuvwxyz") - small.GetTextWidth(YString("abcdefghijklmnopqrstuvwxyz").Left(s)),
              room);
    EXPECT_GT(Width("abcdefghijklmnopqrstuvwxyz") -
                  small.GetTextWidth(YString("abcdefghijklmnopqrstuvwxyz").Left(s - 1)),
              room);
    // Moving before the first shown character makes it the first.
    edit->Cursor = 3;
    Painted(*edit);
    EXPECT_EQ(edit->HorizontalScroll, 3);
}

TEST_F(EditTest, PaintingStopsAtTheFirstLineBelowTheTextArea)
{
    YEdit* edit = MultiLine("a\nb\nc\nd\ne\nf", 100);
    const int32_t line = small.face->lineHeight;
    edit->SetClientArea(YRect{0, 0, 99, 2 * line - 1});
    edit->LayoutText();
    // Each shown line is one text call, so six lines in an area two lines high give two calls.
    EXPECT_EQ(Painted(*edit).Count("AlignedTextOutDirect"), 2u);
}

// ----- clipboard, context menu commands, and what a paste, a cut or a loaded state may not break ---

TEST_F(EditTest, SelectAllSelectsToTheLimitAndCopyTakesTheWholeText)
{
    YEdit* edit = Shown("hello");
    edit->Cursor = 2;
    edit->OnContextMenuCommand(YEdit::MenuCommand::SelectAll);
    EXPECT_EQ(edit->Anchor, 0);
    // The selection end is left far beyond the five characters. Code that reads it has to limit it
    // to the text length, as Copy does when it returns just "hello".
    EXPECT_EQ(edit->SelectionEnd, YEdit::Unlimited);
    EXPECT_EQ(edit->Cursor, 2);
    EXPECT_TRUE(edit->Copy());
    EXPECT_EQ(YClipboard::GetText(), YString("hello"));
    EXPECT_EQ(Changes(), 0);
}

TEST_F(EditTest, AChangeOfCaseIsAChangeAndTheSameTextTouchesNothing)
{
    // The first two pairs differ only in case, one of them outside ASCII, so a comparison that
    // folds case would miss the change.
    struct Case {
        const char16_t* before;
        const char16_t* after;
        bool changes;
    } cases[] = {{u"ABC", u"abc", true}, {u"\u00e9", u"\u00c9", true}, {u"abc", u"abc", false}};
    for (const Case& c : cases) {
        YEdit* edit = Shown("");
        edit->SetText(YString(c.before));
        edit->Cursor = 1;
        edit->SetSelection(0, 1);
        edit->SetText(YString(c.after));
        EXPECT_EQ(edit->GetText(), YString(c.after));
        // A real change drops the selection, giving -1. Setting an equal text returns without
        // touching it, so the end stays at 1.
        EXPECT_EQ(edit->SelectionEnd, c.changes ? -1 : 1);
        EXPECT_EQ(edit->Cursor, 1);
        delete edit;
    }
    YEdit* edit = Shown("abcdef");
    edit->Cursor = 6;
    edit->SetText(YString("ab"));
    EXPECT_EQ(edit->Cursor, 2);  // clamped, not moved to the end of a longer text
}

TEST_F(EditTest, AMaskedPasswordCopiesNothingAndItsMenuOffersNeitherCopyNorCut)
{
    YClipboard::SetText(YString("before"));
    auto* edit = new YPasswordEdit(window.get(), YString("pw"), YString("secret"), EditKeyboardButton::None);
    edit->SetSelection(0, 6);
    // The same key press copies "secret" further down once the password is revealed, so here it is
    // the mask that stops it.
    Key(*edit, 0x43, CtrlKey);
    edit->OnContextMenuCommand(YEdit::MenuCommand::Cut);
    // The text placed beforehand shows that the clipboard was not written at all, not even with
    // the mask characters.
    EXPECT_EQ(YClipboard::GetText(), YString("before"));
    EXPECT_EQ(edit->GetText(), YString("secret"));
    EXPECT_FALSE(edit->IsMenuCommandEnabled(YEdit::MenuCommand::Copy));
    EXPECT_FALSE(edit->IsMenuCommandEnabled(YEdit::MenuCommand::Cut));
    EXPECT_TRUE(edit->IsMenuCommandEnabled(YEdit::MenuCommand::Paste));
    // Revealed, it copies as a plain edit.
    edit->Revealed = true;
    ControlEventArgs args;
    edit->OnShowToggled(args);
    Key(*edit, 0x43, CtrlKey);
    EXPECT_EQ(YClipboard::GetText(), YString("secret"));
    // Shown or not, the password never goes into the window state.
    YElement state;
    edit->SaveWindowState(state);
    EXPECT_FALSE(state.HasAttribute(YKey("text")));
}

TEST_F(EditTest, AReplacedTextClampsThePositionsAndLaysTheLinesOutAgain)
{
    // Positions beyond the new text move to its end and the others stay: with "abc" the cursor
    // goes from 6 to 3 and the selection end from 5 to 3, while the anchor keeps its 2. With an
    // empty text anchor and end would meet at 0, so the selection is dropped and its end is -1.
    struct Case {
        const char* state;
        int32_t length;
        int32_t cursor, anchor, end;  // after the load
    } cases[] = {{"abc", 3, 3, 2, 3}, {"abcdefghijkl", 12, 6, 2, 5}, {"", 0, 0, 0, -1}};
    for (const Case& c : cases) {
        YEdit* edit = MultiLine("abcdefgh", 300);
        edit->Cursor = 6;
        edit->SetSelection(2, 5);
        YElement state;
        state.SetAttribute(YKey("text"), YVariant(YString::FromLatin1(c.state)));
        edit->LoadWindowState(state);
        EXPECT_LE(edit->Cursor, c.length);
        EXPECT_LE(edit->Anchor, c.length);
        EXPECT_LE(edit->SelectionEnd, c.length);
        EXPECT_EQ(edit->Cursor, c.cursor) << c.state;
        EXPECT_EQ(edit->Anchor, c.anchor) << c.state;
        EXPECT_EQ(edit->SelectionEnd, c.end) << c.state;
        ASSERT_FALSE(edit->GetLines().empty());
        const LineSpan last = edit->GetLines().back();
        // The last line has to end where the new text ends, which shows that the line table was
        // built from the new text and not kept from the old one.
        EXPECT_EQ(last.start + last.length, c.length);
        // Uses the loaded positions and lines in editing, moving, hit testing and painting, where
        // a leftover from the longer text would reach past its end.
        Key(*edit, vk::Backspace);
        Key(*edit, vk::Delete);
        Key(*edit, vk::End);
        Mouse(*edit, MessageLeftDown, 200, 5);
        Painted(*edit);
        EXPECT_LE(edit->Cursor, edit->GetText().Length());
        delete edit;
    }
    YEdit* edit = Shown("abcdefgh");
    edit->Cursor = 6;
    edit->SetSelection(2, 5);
    // Cuts the text to "abc" and brings the cursor from 6 to 3. The selection from 2 to 5 shrinks
    // to the one character left in it.
    edit->SetMaxLength(3);
    EXPECT_EQ(edit->GetText(), YString("abc"));
    EXPECT_EQ(edit->Cursor, 3);
    EXPECT_LE(edit->SelectionEnd, 3);
    EXPECT_EQ(edit->Anchor, 2);
    Key(*edit, vk::Backspace);  // removes the selection that still fits: "c"
    EXPECT_EQ(edit->GetText(), YString("ab"));
}

TEST_F(EditTest, HelpNamesTheControlAndListsFiveUsageItems)
{
    YEdit* edit = Shown("");
    YElement help;
    edit->BuildHelpText(help);
    // This must come before the read below: GetAttribute takes no name and returns the attribute
    // that HasAttribute has just found.
    ASSERT_TRUE(help.HasAttribute(YKey("controlname")));
    EXPECT_EQ(help.GetAttribute().ToText(), YString("Edit"));
    EXPECT_EQ(help.CountDescendants(YString("controlitem")), 5);
    EXPECT_FALSE(edit->TestFlag(ControlFlag::UpperCaseText));  // the text is shown as typed
}

// Without a window system the clipboard cannot open: Cut keeps everything and shows why.
TEST(EditClipboardFailure, CutLeavesTextCursorAndSelectionWhenTheCopyFails)
{
    // Static, so the lambda can use it without capturing it. It outlives the test, so it is
    // cleared first in case the test is repeated in one run.
    static std::vector<std::string> shown;
    shown.clear();
    ControlDialogs dialogs;
    dialogs.showErrorBox = [](YControl*, const YString& text, const YString&) {
        shown.push_back(text.ToUTF8StdString());
    };
    BindControlDialogs(dialogs);
    {
        YEdit edit(nullptr, YString("edit"), YString("abcdef"), EditKeyboardButton::None);
        edit.Cursor = 4;
        edit.SetSelection(1, 4);
        // Cut copies first and removes the selection only if that worked, so a failed copy costs
        // the user no text.
        edit.OnContextMenuCommand(YEdit::MenuCommand::Cut);
        EXPECT_EQ(edit.GetText(), YString("abcdef"));
        EXPECT_EQ(edit.Cursor, 4);
        EXPECT_EQ(edit.Anchor, 1);
        EXPECT_EQ(edit.SelectionEnd, 4);
    }
    // The binding is global, so it is reset here; otherwise later tests would still call this
    // test's lambda.
    BindControlDialogs(ControlDialogs());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error opening system clipboard. ", 0), 0u) << shown[0];
    // The reason is fetched from the system at run time, because its wording differs between
    // platforms.
    EXPECT_EQ(shown[0], (YString("Error opening system clipboard. ") + GetSystemErrorText(ENODEV)).ToUTF8StdString());
}

TEST_F(EditTest, TheCursorBlinksEvery200MillisecondsWhileFocusedAndStopsHidden)
{
    YEdit* edit = Shown("abc");
    ControlMessage gained;
    gained.type = MessageFocusGained;
    edit->OnMessage(gained);
    EXPECT_EQ(edit->BlinkPhase, 1);
    // One millisecond short of the period nothing may change; the next single millisecond
    // completes the 200 and hides the cursor.
    clock.Advance(199);
    Pump();
    EXPECT_EQ(edit->BlinkPhase, 1);
    clock.Advance(1);
    Pump();
    EXPECT_EQ(edit->BlinkPhase, 0);
    clock.Advance(200);
    Pump();
    EXPECT_EQ(edit->BlinkPhase, 1);
    ControlMessage lost;
    lost.type = MessageFocusLost;
    edit->OnMessage(lost);
    EXPECT_EQ(edit->BlinkPhase, 0);
    // Five periods without a change show that losing the focus stops the timer and does not merely
    // hide the cursor.
    clock.Advance(1000);
    Pump();
    EXPECT_EQ(edit->BlinkPhase, 0);
    EXPECT_TRUE(Painted(*edit).Of("Line").empty());
}

TEST_F(EditTest, ABlinkPaintsTheEditAtOnceAndWakesNoTimerThatIdles)
{
    // A timer idling until work waits sleeps through the blinks: each blink's repaint is handed
    // to the window system and painted at once.
    standardtest::IdlingTimer idling;
    idling.Start(100);
    YEdit* edit = Shown("abc");
    ControlMessage gained;
    gained.type = MessageFocusGained;
    edit->OnMessage(gained);
    clock.Advance(100);
    Pump();
    // The idling timer has ticked by now and sleeps until other work turns up, so this number must
    // not move during the blinks.
    const int32_t ticks = idling.ticks;
    ASSERT_GE(ticks, 1);
    const auto presents = [&] { return Display().GetWindows().at(Native(*window)).presents; };
    for (int32_t blink = 0; blink < 4; ++blink) {
        const int32_t before = presents();
        // 100 ms have already passed since the focus came, so the first round runs from 100 to 300
        // and crosses the blink due at 200. Each round holds one blink, hence exactly one more
        // present.
        clock.Advance(200);
        Pump();
        EXPECT_EQ(edit->BlinkPhase, blink % 2 == 0 ? 0 : 1);
        EXPECT_EQ(presents(), before + 1) << blink;
    }
    EXPECT_EQ(idling.ticks, ticks);
    // An invalidation left for the event processing still wakes it.
    edit->Invalidate();
    Pump();
    EXPECT_EQ(idling.ticks, ticks + 1);
}

TEST_F(EditTest, ARightClickOpensTheMenuOfTheEntriesTheStateAllowsAndRunsTheChoice)
{
    // Entries 0 and 2 need a selection and are disabled without one. A read-only edit's menu
    // leaves out 1, 2 and 3 altogether instead of disabling them.
    struct Case {
        bool readOnly;
        bool selection;
        std::vector<int64_t> ids;
        std::vector<bool> enabled;
    } cases[] = {
        {false, false, {0, 1, 2, 3, 4}, {false, true, false, true, true}},
        {false, true, {0, 1, 2, 3, 4}, {true, true, true, true, true}},
        {true, false, {0, 4}, {false, true}},
    };
    for (const Case& c : cases) {
        YEdit* edit = Shown("abc");
        edit->SetReadOnly(c.readOnly);
        if (c.selection)
            edit->SetSelection(0, 2);
        Mouse(*edit, MessageRightUp, 5, 5);
        // The open menu is reached through the module's current popup. If the click had opened
        // none, or another kind of popup, the assertion stops the test before the menu is used.
        auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetId(), YString("Menu"));
        std::vector<int64_t> ids;
        std::vector<bool> enabled;
        for (int32_t i = 0; i < menu->GetItems()->GetCount(); ++i) {
            ids.push_back(menu->GetItems()->At(i)->id);
            enabled.push_back(menu->GetItems()->At(i)->IsEnabled());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(enabled, c.enabled);
        PopupChoiceArgs choice;
        choice.value = 4;
        // Runs the handler within this call, so no pump is needed before the checks. The choice's
        // value is the entry's id, and 4 selects all, which works in each of the three states.
        menu->choiceEvent.ExecuteImmediately(choice);
        EXPECT_EQ(edit->Anchor, 0);
        EXPECT_EQ(edit->SelectionEnd, YEdit::Unlimited);
        delete edit;
    }
}
