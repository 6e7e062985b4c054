/*
 * Tests the on-screen keyboard from the keys it builds up to the window that an edit opens for it.
 * KeyboardTest makes a bare keyboard or one typing into an edit beside it, finds keys by id and
 * clicks them; KeyboardWindowTest builds on it and reaches the keyboard through the edit's own
 * button. Clicks are posted, so the helpers pump the queue before a test looks at the result. The
 * caps mode boxes are pressed by routed pointer messages instead, which need the "Symbols" panel
 * unfolded and in view. What a key did is read from the edit's text and cursor, or from the
 * messages a recording target kept.
 */
#include "controls/standard/YOnScreenKeyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YCollapsibleContainer.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/KeyboardIcons.h"
#include "core/CharFold.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

// Records the messages it receives.
class RecordingTarget : public YControl {
public:
    using YControl::YControl;
    // The defaulted comparison lets a test compare a whole list of messages in one EXPECT_EQ, so
    // an extra, missing or reordered message fails it too.
    struct Received {
        int32_t type;
        int32_t key;
        char16_t character;
        uint8_t keyState;
        bool operator==(const Received&) const = default;
    };
    // Answers 1 without calling YControl::OnMessage, so the base handling of a key does not run
    // and the list holds the messages just as they were sent.
    int32_t OnMessage(ControlMessage& message) override
    {
        received.push_back(Received{message.type, message.key, char16_t(message.character), message.keyState});
        return 1;
    }
    std::vector<Received> received;
};

// Also a YEventReceiver, so that the counting handlers below can be connected to an edit's events.
class KeyboardTest : public StandardControlTest, public YEventReceiver {
protected:
    // The keyboard gets the window as its parent but no layout and no target. A test that wants
    // its keys to arrive somewhere sets Target itself.
    YOnScreenKeyboard* Keyboard(const CharacterFilter* filter, bool multiLine = false)
    {
        return new YOnScreenKeyboard(window.get(), YString("Keyboard"), filter, multiLine);
    }
    // The keyboard of a shown window typing into an edit of the window holding the text.
    YOnScreenKeyboard* Typing(const char16_t* text)
    {
        // Made without its own keyboard button, as the keyboard shares the window with it here.
        // The member edit points to the latest edit made, so a second call replaces it.
        edit = new YEdit(window.get(), YString("edit"), YString(text), EditKeyboardButton::None);
        auto* column = new YStackLayout(window.get(), StackVertical);
        column->AddControl(edit);
        YOnScreenKeyboard* keyboard = ShowOnScreenKeyboard(*edit, *window);
        column->AddControl(keyboard);
        window->ShowWindow();
        Pump();
        return keyboard;
    }
    // A click on the key (or button) with the id; the click is posted, so it runs here too.
    void Press(YControl& within, const char16_t* id)
    {
        // The cast gives null both for an unknown id and for a control that is no YButton, and the
        // assertion below reports either. A failed ASSERT leaves just this helper; the calling
        // test goes on.
        auto* key = dynamic_cast<YButton*>(within.FindById(YString(id)));
        ASSERT_NE(key, nullptr) << YString(id).ToUTF8StdString();
        // Calls the button directly instead of routing a pointer message, so the key needs no
        // place on the screen. That is why keys of a keyboard in no layout can be pressed as well.
        key->Click(YPoint{0, 0});
        Pump();
    }
    // A left press and release at the centre of the shown check box with the id, routed from its
    // window as the pointer's are.
    void Check(YControl& within, const char16_t* id)
    {
        auto* box = dynamic_cast<YCheckBox*>(within.FindById(YString(id)));
        ASSERT_NE(box, nullptr) << YString(id).ToUTF8StdString();
        // The press below is routed by position, so a folded or clipped box would not be what it
        // hits. These two checks tell such a failure apart from a box that ignores its press.
        ASSERT_TRUE(box->IsVisible()) << "the \"Symbols\" panel is unfolded";
        // The corners are inclusive: an area one pixel wide has x1 equal to x0, and an empty one
        // has x1 below x0.
        ASSERT_GE(box->GetVisibleArea().x1, box->GetVisibleArea().x0) << "the window shows the box";
        const YPoint size = box->GetEffectiveSize();
        // The centre in window coordinates: an origin of 100 and a width of 21 give 100 + 10 =
        // 110.
        const int32_t x = box->GetWindowOrigin().x + size.x / 2;
        const int32_t y = box->GetWindowOrigin().y + size.y / 2;
        RouteControlMessage(box->GetWindowControl(), MessageLeftDown, x, y, keystate::LeftButton);
        RouteControlMessage(box->GetWindowControl(), MessageLeftUp, x, y);
        Pump();
    }
    // Unfolds the "Symbols" panel of the keyboard typing into the test window, widening the window
    // for the unfolded keys.
    void Unfold(YOnScreenKeyboard& keyboard)
    {
        // Expects the panel still folded, as a new keyboard has it. The window is widened
        // afterwards so that the caps mode boxes lie inside it when Check looks at their visible
        // area.
        Press(keyboard, u"Expand");
        window->SetSize(1200, 400);
        Pump();
    }
    // The index is the order in the group: 0 for "AutoCapsLock", 1 for "CapsLock", 2 for
    // "NoCapsLock".
    static YCheckBox* CapsMode(YOnScreenKeyboard& keyboard, int32_t index)
    {
        return keyboard.CapsModes.GetMember(index);
    }
    // Null if the id is unknown or belongs to something other than a button.
    static YButton* Key(YControl& keyboard, const char16_t* id)
    {
        return dynamic_cast<YButton*>(keyboard.FindById(YString(id)));
    }
    // The texts of the keys of a panel's rows, one string per row.
    static std::vector<std::string> Rows(YControl* panel)
    {
        std::vector<std::string> rows;
        // A missing panel gives no rows, so comparing with the expected rows fails instead of
        // crashing.
        if (panel == nullptr)
            return rows;
        for (int32_t i = 0; i < panel->GetChildren().GetCount(); ++i) {
            YControl* row = panel->GetChildren()[i];
            // Children with another id, such as fillers, are no key rows and are passed over.
            if (row->GetId() != YString("ButtonLine"))
                continue;
            std::string keys;
            // Joins the ids, not the captions. A character key has its character as its id, so the
            // keys 7, 8 and 9 give "789".
            for (int32_t k = 0; k < row->GetChildren().GetCount(); ++k)
                keys += row->GetChildren()[k]->GetId().ToUTF8StdString();
            rows.push_back(keys);
        }
        return rows;
    }

public:
    // Public because KeyboardWindowTest forms pointers such as &KeyboardTest::OnChanged, which C++
    // does not allow a derived class to do with a protected member of its base.
    void OnChanged(ControlEventArgs&) { ++changes; }
    void OnEntered(ControlEventArgs&) { ++enters; }

protected:
    YEdit* edit = nullptr;
    int32_t changes = 0;
    int32_t enters = 0;
};

}  // namespace

TEST(KeyboardIcons, EachIconReadsAtItsSizeWithCoverage)
{
    struct Case {
        KeyboardIcon icon;
        int32_t width;
        int32_t height;
    };
    // The sizes are fixed per icon, so a picture read with the wrong dimensions fails here before
    // its pixels are counted.
    for (const Case& c : {Case{KeyboardIcon::Keyboard, 19, 11}, Case{KeyboardIcon::Enter, 24, 12},
                          Case{KeyboardIcon::Backspace, 20, 5}}) {
        YAlphaMask mask;
        LoadKeyboardIcon(mask, c.icon);
        EXPECT_EQ(mask.width, c.width);
        EXPECT_EQ(mask.height, c.height);
        ASSERT_TRUE(mask.HasPixels());
        // Counts pixels with some coverage, however faint. For the 20 by 5 backspace icon the
        // count has to be above 20 and below 50.
        int32_t covered = 0;
        for (int32_t y = 0; y < mask.height; ++y)
            for (int32_t x = 0; x < mask.width; ++x)
                covered += mask.At(x, y) != 0;
        EXPECT_GT(covered, c.width) << "a picture, not an empty mask";
        EXPECT_LT(covered, c.width * c.height / 2) << "a picture, not a block";
    }
}

// ----- the keys for each keyboard kind ---------------------------------------------------------

TEST_F(KeyboardTest, TheKeysFollowTheFiltersKeyboardKind)
{
    struct Case {
        const char* name;
        const CharacterFilter* filter;
        bool letters;
        int32_t numbersMinimumWidth;
        bool capsModes;
        bool symbols;
        bool dotEnabled;  // the '.' of the ".0-" row
    };
    // In these cases the number panel has its minimum width of 150 just where the letters are
    // absent, and the caps modes come with the letters. The symbols appear only without a filter.
    const Case cases[] = {
        {"no filter (0x17)", nullptr, true, 0, true, true, true},
        {"digits and '-' (2)", &CharacterFilter::Integer(), false, 150, false, false, false},
        {"digits, ',', '-', '.' (6)", &CharacterFilter::Number(), false, 150, false, false, true},
        {"letters and digits (3)", &CharacterFilter::Alphanumeric(), true, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YOnScreenKeyboard* keyboard = Keyboard(c.filter);
        YControl* letters = keyboard->FindById(YString("Letters"));
        EXPECT_EQ(letters != nullptr, c.letters);
        EXPECT_EQ(keyboard->FindById(YString("Spacebar")) != nullptr, c.letters);
        if (c.letters) {
            EXPECT_EQ(Rows(letters), (std::vector<std::string>{"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"}));
            EXPECT_TRUE(Key(*keyboard, u"Spacebar")->TestFlag(ControlFlag::Enabled))
                << "the space bar is never filtered";
            EXPECT_EQ(YOnScreenKeyboard::KeyValueOf(*Key(*keyboard, u"Spacebar")), 32);
        }
        YControl* numbers = keyboard->FindById(YString("Numbers"));
        ASSERT_NE(numbers, nullptr);
        // The rows are the same for all four filters: a character the filter refuses leaves its
        // key in place but disabled, as the checks of '.' and '-' show.
        EXPECT_EQ(Rows(numbers), (std::vector<std::string>{"789", "456", "123", ".0-"}));
        EXPECT_EQ(numbers->GetMinClientSize().x, c.numbersMinimumWidth);
        EXPECT_EQ(numbers->FindById(YString("."))->TestFlag(ControlFlag::Enabled), c.dotEnabled);
        EXPECT_TRUE(numbers->FindById(YString("-"))->TestFlag(ControlFlag::Enabled) ==
                    (c.filter != &CharacterFilter::Alphanumeric()));
        EXPECT_NE(keyboard->FindById(YString("BackSpace")), nullptr);
        EXPECT_NE(keyboard->FindById(YString("Delete")), nullptr);
        EXPECT_EQ(keyboard->FindById(YString("Tab")), nullptr) << "single-line";
        EXPECT_EQ(keyboard->FindById(YString("Enter")), nullptr) << "single-line";

        // One folded panel holds both the caps modes and the symbols, so either is enough for it
        // to exist. Letters and digits get it for the caps modes alone, without "SpecChar".
        EXPECT_EQ(keyboard->Symbols != nullptr, c.capsModes || c.symbols);
        if (keyboard->Symbols != nullptr) {
            EXPECT_TRUE(keyboard->Symbols->IsAppliedCollapsed()) << "the panel starts folded";
            EXPECT_EQ(keyboard->Symbols->Caption, YString("Symbols"));
        }
        EXPECT_EQ(keyboard->FindById(YString("SpecKeys1")) != nullptr, c.capsModes);
        EXPECT_EQ(keyboard->FindById(YString("AutoCapsLock")) != nullptr, c.capsModes);
        YControl* symbols = keyboard->FindById(YString("SpecChar"));
        EXPECT_EQ(symbols != nullptr, c.symbols);
        if (c.symbols) {
            EXPECT_EQ(Rows(symbols), (std::vector<std::string>{"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"}));
        }
        // Ends this round's keyboard before the next one is made with the same id in the same
        // window.
        delete keyboard;
    }
}

// The type of TextLayout tells the two kinds apart: a stack for several lines, a side layout at
// the top for one line. The buttons are docked at the bottom in both.
TEST_F(KeyboardTest, AMultiLineKeyboardAddsTabAndEnterAndGivesTheEditTheRestOfTheWindow)
{
    YOnScreenKeyboard* lines = Keyboard(nullptr, true);
    // 9 and 13 are the character codes of tab and carriage return.
    EXPECT_EQ(YOnScreenKeyboard::KeyValueOf(*Key(*lines, u"Tab")), 9);
    EXPECT_EQ(YOnScreenKeyboard::KeyValueOf(*Key(*lines, u"Enter")), 13);
    EXPECT_NE(dynamic_cast<YStackLayout*>(lines->TextLayout), nullptr);
    ASSERT_NE(dynamic_cast<YSideLayout*>(lines->ButtonLayout), nullptr);
    EXPECT_EQ(static_cast<YSideLayout*>(lines->ButtonLayout)->side, SideBottom);

    YOnScreenKeyboard* single = Keyboard(nullptr, false);
    ASSERT_NE(dynamic_cast<YSideLayout*>(single->TextLayout), nullptr);
    EXPECT_EQ(static_cast<YSideLayout*>(single->TextLayout)->side, SideTop);
    EXPECT_EQ(static_cast<YSideLayout*>(single->ButtonLayout)->side, SideBottom);
    // No key takes the focus from the edit it types into.
    for (const char16_t* id : {u"Q", u"7", u"Spacebar", u"BackSpace", u"Delete"})
        EXPECT_FALSE(Key(*single, id)->TestFlag(ControlFlag::tabstop));
}

// ----- the case of the letters -------------------------------------------------------------------

TEST_F(KeyboardTest, AutoCapsCapitalisesAtTheStartOfASentence)
{
    struct Case {
        const char16_t* text;
        int32_t cursor;
        int32_t anchor;  // with end: the selection (end -1: none)
        int32_t end;
        const char16_t* expected;
    };
    // A letter or digit before the cursor keeps the letter small, even with a space between, as in
    // "One two". A full stop or question mark makes it a capital, also across a space or a closing
    // bracket, and so does the start of the text. With a selection, what stands before it counts:
    // in "ab. cd" with 4 to 6 selected, ". " comes before, so "cd" becomes "A"; in "abc" with 1 to
    // 3 selected, 'a' comes before, giving "aa".
    const Case cases[] = {
        {u"", 0, 0, -1, u"A"},
        {u"word", 4, 4, -1, u"worda"},
        {u"r2", 2, 2, -1, u"r2a"},
        {u"Done. ", 6, 6, -1, u"Done. A"},
        {u"Done.)", 6, 6, -1, u"Done.)A"},
        {u"Why? ", 5, 5, -1, u"Why? A"},
        {u"One. two", 5, 5, -1, u"One. Atwo"},  // before a word after a full stop and a space
        {u"One two", 4, 4, -1, u"One atwo"},
        {u"ab. cd", 6, 4, 6, u"ab. A"},  // the scan starts before the selection
        {u"abc", 3, 1, 3, u"aa"},
        {u"ab", 0, 0, -1, u"Aab"},  // the start of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(YString(c.text).ToUTF8StdString());
        YOnScreenKeyboard* keyboard = Typing(c.text);
        // The cursor is set first and the selection after it, so that the selection is what the
        // key press finds.
        edit->Cursor = c.cursor;
        edit->SetSelection(c.anchor, c.end);
        Press(*keyboard, u"A");
        EXPECT_EQ(edit->GetText(), YString(c.expected));
        // Typing adds an edit, a keyboard and a stack layout to the same window on each call. Both
        // children and layouts are cleared, or the next case would share the window with this
        // one's controls.
        window->RemoveChildren(0);
        window->GetLayouts().Clear();
    }
}

TEST_F(KeyboardTest, TheCapsModesAreOneGroupOfRadioButtonsBoundToTheFlags)
{
    YOnScreenKeyboard* keyboard = Typing(u"");
    // Has to hold before the loops below index the group up to 2.
    ASSERT_EQ(keyboard->CapsModes.GetCount(), 3);
    YControl* column = keyboard->FindById(YString("SpecKeys1"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetChildren()[0]->GetId(), YString("Filler"));
    // Two modes have a flag of the keyboard as their storage. The third has none: "Disabled" is
    // the state in which both flags are 0.
    struct Mode {
        const char16_t* id;
        const char16_t* text;
        const int8_t* storage;  // null: the box's own
    };
    const Mode modes[] = {{u"AutoCapsLock", u" Auto Caps ", &keyboard->AutoCaps},
                          {u"CapsLock", u" Caps Lock ", &keyboard->CapsLock},
                          {u"NoCapsLock", u" Disabled ", nullptr}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(YString(modes[i].id).ToUTF8StdString());
        YCheckBox* box = CapsMode(*keyboard, i);
        // The filler is child 0, so the box with index i is child i + 1.
        EXPECT_EQ(column->GetChildren()[i + 1], box) << "in this order below the filler";
        EXPECT_EQ(box->GetId(), YString(modes[i].id));
        EXPECT_EQ(box->ContentHandle().GetText(), YString(modes[i].text));
        EXPECT_TRUE(box->IsRadioButton());
        if (modes[i].storage != nullptr)
            EXPECT_EQ(box->GetStateStorage(), modes[i].storage);
        else
            EXPECT_TRUE(box->UsesOwnStorage());
        EXPECT_EQ(box->GetState(), i == 0 ? 1 : 0) << "auto caps is the default";
        EXPECT_FALSE(box->TestFlag(ControlFlag::tabstop)) << "the edit keeps the focus";
        EXPECT_FALSE(box->TestFlag(ControlFlag::enablesavestate)) << "no part of a window state";
    }
    EXPECT_EQ(keyboard->CapsModes.GetCurrent(), CapsMode(*keyboard, 0));

    // A press checks the mode and unchecks the others; pressing it again keeps it checked.
    Unfold(*keyboard);
    // The flags and the index of the checked box expected after the press. Each step starts from
    // the state the one before it left.
    struct Step {
        const char16_t* pressed;
        int8_t autoCaps;
        int8_t capsLock;
        int32_t checked;
    };
    // "CapsLock" comes twice in a row to show that a radio button does not toggle off.
    // "NoCapsLock" is reached from both other modes and has to clear whichever flag was set.
    for (const Step& step : {Step{u"CapsLock", 0, 1, 1}, Step{u"CapsLock", 0, 1, 1}, Step{u"NoCapsLock", 0, 0, 2},
                             Step{u"AutoCapsLock", 1, 0, 0}, Step{u"NoCapsLock", 0, 0, 2}}) {
        SCOPED_TRACE(YString(step.pressed).ToUTF8StdString());
        Check(*keyboard, step.pressed);
        EXPECT_EQ(keyboard->AutoCaps, step.autoCaps);
        EXPECT_EQ(keyboard->CapsLock, step.capsLock);
        // Looks at all three boxes, so a box left checked beside the new one fails as well.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(CapsMode(*keyboard, i)->GetState(), i == step.checked ? 1 : 0) << i;
        EXPECT_EQ(keyboard->CapsModes.GetCurrent(), CapsMode(*keyboard, step.checked));
    }
}

TEST_F(KeyboardTest, CapsLockTypesCapitalsDisabledSmallLettersAndDigitsAndSymbolsStayAsTheyAre)
{
    YOnScreenKeyboard* keyboard = Typing(u"");
    Unfold(*keyboard);
    EXPECT_FALSE(keyboard->Symbols->IsAppliedCollapsed());

    Check(*keyboard, u"CapsLock");
    // The 1 and the space between the letters show that caps lock changes letters alone.
    for (const char16_t* key : {u"Q", u"W", u"1", u"Spacebar", u"E"})
        Press(*keyboard, key);
    EXPECT_EQ(edit->GetText(), YString(u"QW1 E"));

    Check(*keyboard, u"NoCapsLock");
    // After "End. " auto caps would type a capital, so the small 'z' expected below proves that
    // the sentence start is ignored in this mode. Cursor 5 is the end of the text, so the keys
    // append.
    edit->SetText(YString(u"End. "));
    edit->SetCursorPos(5);
    for (const char16_t* key : {u"Z", u"7", u"-"})
        Press(*keyboard, key);
    EXPECT_EQ(edit->GetText(), YString(u"End. z7-"));

    // The symbols' own keys send what they show.
    for (const char16_t* key : {u"@", u"`", u"\""})
        Press(*keyboard, key);
    EXPECT_EQ(edit->GetText(), YString(u"End. z7-@`\""));
}

// ----- what the target receives ------------------------------------------------------------------

TEST_F(KeyboardTest, EditingKeysSendKeyPressesAndCharacterKeysOneCharacterMessage)
{
    using Received = RecordingTarget::Received;
    // Multi-line, as "Tab" and "Enter" are missing from a single-line keyboard.
    YOnScreenKeyboard* keyboard = Keyboard(nullptr, true);
    Press(*keyboard, u"Q");  // without a target: nothing, and no crash
    auto* target = new RecordingTarget(window.get(), YString("target"));
    keyboard->Target = target;
    // Fixes the case, so the capital Q expected below does not depend on any text before a cursor;
    // the target is no edit and has none.
    keyboard->AutoCaps = false;
    keyboard->CapsLock = true;

    struct Case {
        const char16_t* key;
        std::vector<Received> expected;
    };
    // A character key sends one message with the character and key 0. An editing key sends a press
    // and a release with its key code and no character, and "Tab" carries Ctrl in both.
    const Case cases[] = {
        {u"Q", {{MessageCharacter, 0, u'Q', 0}}},
        {u"Tab", {{MessageKeyDown, 9, 0, keystate::Ctrl}, {MessageKeyUp, 9, 0, keystate::Ctrl}}},
        {u"Enter", {{MessageKeyDown, 13, 0, 0}, {MessageKeyUp, 13, 0, 0}}},
        {u"BackSpace", {{MessageKeyDown, 8, 0, 0}, {MessageKeyUp, 8, 0, 0}}},
        {u"Delete", {{MessageKeyDown, 46, 0, 0}, {MessageKeyUp, 46, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(YString(c.key).ToUTF8StdString());
        // Each case compares the whole list, so what earlier keys sent has to go first.
        target->received.clear();
        Press(*keyboard, c.key);
        EXPECT_EQ(target->received, c.expected);
    }
}

// With the cursor at 1 in "abc", "Delete" takes the 'b' after it and "BackSpace" the 'a' before
// it, which leaves "c" with the cursor at 0.
TEST_F(KeyboardTest, TheEditingKeysEditTheTargetEdit)
{
    YOnScreenKeyboard* keyboard = Typing(u"abc");
    edit->SetCursorPos(1);
    Press(*keyboard, u"Delete");
    EXPECT_EQ(edit->GetText(), YString(u"ac"));
    Press(*keyboard, u"BackSpace");
    EXPECT_EQ(edit->GetText(), YString(u"c"));
    EXPECT_EQ(edit->Cursor, 0);
}

// ----- the edit's keyboard window ------------------------------------------------------------------

namespace {

// Adds the way through the edit's own button: the button opens a separate keyboard window with a
// copy of the edit, and the tests type there.
class KeyboardWindowTest : public KeyboardTest {
protected:
    // An edit with its keyboard button on the shown window.
    template <class Edit = YEdit>
    Edit* WithButton(const char16_t* text)
    {
        // The edit's class is a parameter so that the password test can run the same steps with a
        // YPasswordEdit.
        auto* made = new Edit(window.get(), YString("edit"), YString(text), EditKeyboardButton::Shown);
        (new YStackLayout(window.get(), StackVertical))->AddControl(made);
        made->OnChangeEvent.Connect(static_cast<KeyboardTest*>(this), &KeyboardTest::OnChanged);
        made->OnEnterEvent.Connect(static_cast<KeyboardTest*>(this), &KeyboardTest::OnEntered);
        window->ShowWindow();
        Pump();
        return made;
    }
    // Presses the edit's button with the id "Key" and returns the window the edit then has, or
    // null if none opened. A window opened earlier by the same edit is destroyed by this, so
    // pointers to it must not be used afterwards.
    YOnScreenKeyboard* Open(YEdit& owner)
    {
        Press(owner, u"Key");
        return owner.GetKeyboardWindow();
    }
    // Closing hides the window without destroying it, so the reference stays valid until the owner
    // opens another one or is deleted.
    void Close(YOnScreenKeyboard& keyboard)
    {
        Press(keyboard, u"Close");
        Pump();
    }
    // Whether any state file written under the user folder holds the text, decoded.
    bool AStateFileHolds(const YString& text)
    {
        // Looks at the entries directly in the folder, not in folders below it. The iterator
        // throws if the folder does not exist, which fails the test instead of passing for "not
        // found".
        for (const auto& entry : std::filesystem::directory_iterator(temp / "user")) {
            YElement root;
            root.LoadFile(GuiText(entry.path().string()));
            if (Holds(root, text))
                return true;
        }
        return false;
    }
    // Searches the element's value, its attributes and then its children, recursively. Find gives
    // a negative index for no match, so a text inside a longer value counts as held.
    static bool Holds(const YElement& element, const YString& text)
    {
        if (element.value.ToText().Find(text) >= 0)
            return true;
        for (AttributeNode* a = element.firstAttribute; a != nullptr; a = a->nextNode)
            if (a->value.ToText().Find(text) >= 0)
                return true;
        for (const YElement* child = element.firstChild; child != nullptr; child = child->nextSibling)
            if (Holds(*child, text))
                return true;
        return false;
    }
};

}  // namespace

TEST_F(KeyboardWindowTest, TheKeyboardButtonOpensACopyBelowTheEditAndCloseCopiesItBack)
{
    YEdit* owner = WithButton(u"");
    ASSERT_NE(owner->KeyboardButton, nullptr);
    EXPECT_FALSE(owner->KeyboardButton->TestFlag(ControlFlag::tabstop));
    // Set before the window opens, as the copy's settings are checked right after opening.
    owner->SetMaxLength(40);
    YOnScreenKeyboard* keyboard = Open(*owner);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->IsWindow());
    EXPECT_EQ(keyboard->GetId(), YString("Keyboard"));
    EXPECT_EQ(keyboard->Kind(), ControlKind::Window);
    EXPECT_TRUE(keyboard->IsVisible());
    YEdit* copy = owner->GetKeyboardEdit();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), YString("Edit"));
    EXPECT_EQ(keyboard->Target, copy);
    EXPECT_EQ(copy->MaxLength, 40) << "the copy has the edit's settings";
    EXPECT_FALSE(copy->HasKeyboardButton());
    EXPECT_TRUE(copy->IsFocused());
    // The edit's last row is origin + height - 1: at y 100 with a height of 20 that is 119, so the
    // window may share this one row but not start higher.
    EXPECT_GE(keyboard->GetPosition().y, owner->GetScreenOrigin().y + owner->GetEffectiveSize().y - 1)
        << "placed below the edit";

    // Auto caps is on in a new window: the 'A' starts the text and is a capital, the 'B' follows
    // "A " and is small.
    for (const char16_t* key : {u"A", u"Spacebar", u"B"})
        Press(*keyboard, key);
    EXPECT_EQ(copy->GetText(), YString(u"A b"));
    EXPECT_EQ(owner->GetText(), YString(u"")) << "the edit waits for the close";
    // Reset here so that the counts cover the close alone: the three typed characters reach the
    // edit as one change and one enter event.
    changes = enters = 0;
    Close(*keyboard);
    EXPECT_EQ(owner->GetText(), YString(u"A b"));
    EXPECT_EQ(owner->Cursor, 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(owner->GetKeyboardEdit(), nullptr);

    // A read-only edit hides its button.
    owner->SetReadOnly(true);
    EXPECT_FALSE(owner->KeyboardButton->IsVisible());
    owner->SetReadOnly(false);
    EXPECT_TRUE(owner->KeyboardButton->IsVisible());
}

TEST_F(KeyboardWindowTest, APasswordTypedThereIsNeverStoredAndTheNextWindowShowsTheEditsText)
{
    YPasswordEdit* password = WithButton<YPasswordEdit>(u"");
    YOnScreenKeyboard* keyboard = Open(*password);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(password->GetKeyboardEdit()->PasswordChar, u'#') << "masked there too";
    // Auto caps raises just the first letter and leaves the digit, which gives "Secr7".
    for (const char16_t* key : {u"S", u"E", u"C", u"R", u"7"})
        Press(*keyboard, key);
    Close(*keyboard);
    EXPECT_EQ(password->GetText(), YString(u"Secr7"));
    const std::filesystem::path kept = temp / "user/Window_Keyboard.winstate";
    // Without this check the search below would also succeed if no state had been written at all.
    ASSERT_TRUE(std::filesystem::exists(kept)) << "the keyboard window keeps its state";
    YElement state;
    state.LoadFile(GuiText(kept.string()));
    EXPECT_TRUE(state.HasAttribute(YKey("WindowSize"))) << "its size is still kept";
    EXPECT_FALSE(AStateFileHolds(YString(u"Secr7")));

    // Another text: the next window shows it, not what a state file kept.
    password->SetText(YString(u"other"));
    keyboard = Open(*password);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(password->GetKeyboardEdit()->GetText(), YString(u"other"));
    Close(*keyboard);
    EXPECT_EQ(password->GetText(), YString(u"other"));
    EXPECT_FALSE(AStateFileHolds(YString(u"other")));
}

TEST_F(KeyboardWindowTest, OpeningAgainReplacesTheWindowAndTheEditsEndDestroysIt)
{
    YEdit* owner = WithButton(u"first");
    int32_t destroyed = 0;
    // Counts the destroyed windows through one counter. It lives to the end of the test, after the
    // three windows connected to it are gone.
    struct Witness : YEventReceiver {
        int32_t* count;
        void On(ControlEventArgs&) { ++*count; }
    } witness;
    witness.count = &destroyed;
    YOnScreenKeyboard* first = Open(*owner);
    ASSERT_NE(first, nullptr);
    first->DestroyedEvent.Connect(&witness, &Witness::On);
    // Puts the cursor at the end of "first" before the second window opens, so the T typed there
    // is appended; it is small because a letter comes before it.
    owner->SetCursorPos(5);
    YOnScreenKeyboard* second = Open(*owner);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(destroyed, 1) << "the first window went";
    second->DestroyedEvent.Connect(&witness, &Witness::On);
    Press(*second, u"T");
    Close(*second);
    EXPECT_EQ(owner->GetText(), YString(u"firstt"));
    EXPECT_EQ(destroyed, 1) << "a closed window stays, hidden, until the next one";
    // The third window replaces the second, which was closed but still existed, so the count rises
    // to 2.
    Open(*owner)->DestroyedEvent.Connect(&witness, &Witness::On);
    EXPECT_EQ(destroyed, 2);
    delete owner;  // with its window open
    EXPECT_EQ(destroyed, 3);
    // Handles what is still queued now that the edit and its window are gone.
    Pump();
}

TEST_F(KeyboardWindowTest, EveryKeyboardWindowStartsFoldedInAutoCaps)
{
    YEdit* owner = WithButton(u"");
    YOnScreenKeyboard* keyboard = Open(*owner);
    ASSERT_NE(keyboard, nullptr);
    // Not Unfold, which would resize the test window; this keyboard has a window of its own.
    Press(*keyboard, u"Expand");
    Check(*keyboard, u"CapsLock");
    // Makes sure the first window really left the defaults, or finding them in the second would
    // prove nothing.
    ASSERT_FALSE(keyboard->Symbols->IsAppliedCollapsed());
    ASSERT_EQ(keyboard->CapsLock, 1);
    Close(*keyboard);
    keyboard = Open(*owner);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->Symbols->IsAppliedCollapsed());
    EXPECT_EQ(keyboard->AutoCaps, 1);
    EXPECT_EQ(keyboard->CapsLock, 0);
    EXPECT_EQ(keyboard->CapsModes.GetCurrent(), keyboard->FindById(YString("AutoCapsLock")));
}
