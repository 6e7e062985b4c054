/*
 * Opens message boxes over an owner window and checks their titles, buttons, answers, colours,
 * sizes and cursor. A Show function blocks in the box's own modal loop, so a test first queues its
 * inspection or answer and then makes the call; the queued work runs inside that loop and ends the
 * box. Locals captured by reference are therefore filled when the call returns, and the
 * expectations follow it. Where no native window can be made, the call returns at once and nothing
 * is queued. The owner is the fixture's window, which has to go before the GUI, styles or fonts it
 * uses do.
 */
#include "windows/dialogs/MessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

YTextPainterPtr Message(const char* text)
{
    return MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter);
}

// One of the box kinds, shown over a window with a title; its answer as a number.
enum class Kind { Error, Information, InformationOk, Question, YesNoIgnore, YesNoCancel, Choice };

// Puts the kinds behind one call with a number as result, so that tables can drive them. The kinds
// without an answer ignore choice and give 0. For a question, choice 0 makes Yes the default and
// any other number No, and its true or false becomes 1 or 0.
int32_t ShowKind(Kind kind, YControl& parent, const YTextPainterPtr& message, const YString& title, int32_t choice = 0)
{
    switch (kind) {
    case Kind::Error: ShowErrorBox(parent, message, title); return 0;
    case Kind::Information: ShowInformationBox(parent, message, title); return 0;
    case Kind::InformationOk: ShowInformationOkBox(parent, message, title); return 0;
    case Kind::Question:
        return ShowQuestionBox(parent, message, choice == 0 ? BoxDefault::Yes : BoxDefault::No, title,
                               CloseWhenInactive::No)
                   ? 1
                   : 0;
    case Kind::YesNoIgnore: return ShowYesNoIgnoreBox(parent, message, choice, title);
    case Kind::YesNoCancel: return ShowYesNoCancelBox(parent, message, choice, title);
    case Kind::Choice:
        return ShowChoiceBox(parent, message, Message("Keep"), Message("Discard"), Message("Merge"), choice, title);
    }
    // Reached by no enumerator that has a case above; no table expects -99, so a kind added
    // without a case fails its test.
    return -99;
}

class MessageBoxTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        OpenWindow();
    }
    void TearDown() override
    {
        // As a fixture member the window would otherwise live until the fixture object is
        // destroyed, which is after the base class's teardown.
        window.reset();
        StandardWindowsTest::TearDown();
    }
    void OpenWindow() { window = ShowMainWindow(); }
    // Fixes the type of the base's template, since T cannot be deduced from a lambda passed for a
    // std::function. The tests can then pass a lambda directly.
    void InspectThenAnswer(std::function<void(MessageBoxWindow& dialog)> inspect, const DialogAnswer& answer)
    {
        StandardWindowsTest::InspectThenAnswer<MessageBoxWindow>(std::move(inspect), answer);
    }
    std::unique_ptr<YControl> window;
};

// A null control also gives "(none)", because dynamic_cast of null is null: a missing button fails
// the comparison instead of crashing the test.
YString ContentText(YControl* control)
{
    auto* captioned = dynamic_cast<YCaptionedControl*>(control);
    return captioned != nullptr ? captioned->ContentHandle().GetText() : YString("(none)");
}

TEST_F(MessageBoxTest, AnEmptyTitleIsTheBoxsDefaultAndAGivenOneStays)
{
    struct Case {
        Kind kind;
        const char* defaultTitle;
    } cases[] = {
        {Kind::Error, "Error"},       {Kind::Information, "Information"}, {Kind::InformationOk, "Information"},
        {Kind::Question, "Question"}, {Kind::YesNoIgnore, "Question"},    {Kind::YesNoCancel, "Question"},
        {Kind::Choice, "Question"},
    };
    for (const Case& c : cases)
        for (const char* given : {"", "Saving the preset"}) {
            // Queued before the box opens, because ShowKind does not return until something inside
            // the box's loop has ended it.
            AnswerNext(DialogAnswer::Press("Button0"));
            ShowKind(c.kind, *window, Message("The preset was saved."), YString::FromLatin1(given));
            // Calling back() on an empty vector is undefined, so the test stops here if no answer
            // was recorded.
            ASSERT_FALSE(Answered().empty());
            // The records pile up over the iterations, so the last one belongs to the box just
            // closed. An empty given title selects the default: "" for an error box expects
            // "Error", while "Saving the preset" is expected unchanged.
            EXPECT_EQ(Answered().back().title, YString::FromLatin1(*given != 0 ? given : c.defaultTitle))
                << c.defaultTitle;
            EXPECT_EQ(Answered().back().message, YString("The preset was saved."));
        }
}

// Each button gives its answer, with its face.
TEST_F(MessageBoxTest, EachButtonGivesItsAnswer)
{
    struct Case {
        Kind kind;
        const char* button;
        const char* face;
        // The numbers belong to the kind and are not button indexes: buttons 0, 1 and 2 answer 3,
        // 4 and 2 in the Yes/No/Cancel box, but 1, 0 and -1 in the Yes/No/Ignore box.
        int32_t answer;
    } cases[] = {
        {Kind::Error, "Button0", "Close", 0},         {Kind::InformationOk, "Button0", "Ok", 0},
        {Kind::Question, "Button0", "Yes", 1},        {Kind::Question, "Button1", "No", 0},
        {Kind::YesNoIgnore, "Button0", "Yes", 1},     {Kind::YesNoIgnore, "Button1", "No", 0},
        {Kind::YesNoIgnore, "Button2", "Ignore", -1}, {Kind::YesNoCancel, "Button0", "Yes", 3},
        {Kind::YesNoCancel, "Button1", "No", 4},      {Kind::YesNoCancel, "Button2", "Cancel", 2},
        {Kind::Choice, "Button0", "Keep", 1},         {Kind::Choice, "Button1", "Discard", 2},
        {Kind::Choice, "Button2", "Merge", 3},
    };
    for (const Case& c : cases) {
        // Stays empty if the inspection does not run, which matches no face in the table.
        YString face;
        InspectThenAnswer(
            [&](MessageBoxWindow& box) { face = ContentText(box.FindById(YString::FromLatin1(c.button))); },
            DialogAnswer::Press(c.button));
        EXPECT_EQ(ShowKind(c.kind, *window, Message("Go on?"), YString()), c.answer) << c.button << " " << c.face;
        EXPECT_EQ(face, YString::FromLatin1(c.face));
    }
}

// Esc closes the boxes that offer a way out and does nothing in the question and Yes/No/Ignore
// boxes (which then end by their second button).
TEST_F(MessageBoxTest, EscapeClosesOnlyTheBoxesThatOfferAWayOut)
{
    struct Case {
        Kind kind;
        // Where Esc is ignored, this is the answer of Button1. For Choice both Esc and Button1
        // (Discard) give 2, so the number alone cannot tell which of them closed the box;
        // stillOpen decides that.
        int32_t answer;
    } cases[] = {
        {Kind::Error, 0},       {Kind::Information, 0}, {Kind::InformationOk, 0}, {Kind::Question, 0},
        {Kind::YesNoIgnore, 0}, {Kind::YesNoCancel, 2}, {Kind::Choice, 2},
    };
    for (const Case& c : cases) {
        bool stillOpen = false;
        RunSoon([&] {
            YControl* box = FindOpenDialog();
            ASSERT_NE(box, nullptr);
            PressKey(*box, vk::Escape);
            // PressKey only injects the messages. Without this step the box would not have handled
            // the key yet, and stillOpen would be true whatever the kind.
            system->ProcessPendingMessages();  // the key, inside the box's loop
            stillOpen = !box->IsModalEndRequested();
            // A box that ignored Esc would keep ShowKind from returning, so its second button ends
            // it; a box already ending gets no further input.
            if (stillOpen)
                Answer(DialogAnswer::Press("Button1"));
        });
        EXPECT_EQ(ShowKind(c.kind, *window, Message("Go on?"), YString(), 0), c.answer) << int(c.kind);
        const bool ignoresEscape = c.kind == Kind::Question || c.kind == Kind::YesNoIgnore;
        EXPECT_EQ(stillOpen, ignoresEscape) << int(c.kind);
    }
}

// The default button has the focus and Enter; the recommended answer is green, the others red.
TEST_F(MessageBoxTest, TheDefaultChoiceIsFocusedAndTheColoursMarkTheAnswers)
{
    constexpr YColor Green = RecommendedButtonColor;
    constexpr YColor Red = DiscouragedButtonColor;
    constexpr YColor Style = 0x808080;  // the button's own: the style's colour
    struct Case {
        Kind kind;
        // The meaning depends on the kind: 0 focuses Yes in the question box but No in the
        // Yes/No/Cancel box. In the Yes/No/Ignore box 5, a number past the last button, focuses
        // the last one, Ignore.
        int32_t choice;
        int32_t focused;  // -1: none
        // Expected colour for each button, with 0 read as Style. Green does not follow the focus
        // in the Yes/No/Ignore box: choice 0 focuses Yes, and Enter answers 1, while No is the
        // green one.
        YColor colors[3];
        int32_t enterAnswer;
    } cases[] = {
        {Kind::Question, 1, 1, {Red, Green, 0}, 0},  // No is the default: Enter answers No
        {Kind::Question, 0, 0, {Green, Red, 0}, 1},
        {Kind::YesNoCancel, 0, 1, {Red, Green, Red}, 4},  // 0 makes No the default
        {Kind::YesNoCancel, 1, 0, {Green, Red, Red}, 3},
        {Kind::YesNoCancel, 2, 2, {Red, Red, Green}, 2},
        {Kind::YesNoIgnore, 0, 0, {Red, Green, Style}, 1},
        {Kind::YesNoIgnore, 1, 1, {Green, Red, Style}, 0},  // No focused while Yes is green
        {Kind::YesNoIgnore, 5, 2, {Green, Red, Style}, -1},
        {Kind::Choice, 2, 2, {Red, Red, Green}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " choice " << c.choice);
        // No row expects -2, so a box in which none of the buttons has the focus fails.
        int32_t focused = -2;
        YColor colors[3] = {};
        int32_t count = 0;
        InspectThenAnswer(
            [&](MessageBoxWindow& box) {
                // Both colour arrays have three entries; a kind with more buttons needs them
                // enlarged.
                count = box.GetButtonCount();
                for (int32_t i = 0; i < count; ++i) {
                    colors[i] = box.GetButton(i)->GetColorizeSetting();
                    if (box.GetFocusedControl() == box.GetButton(i))
                        focused = i;
                }
            },
            DialogAnswer::Enter());
        EXPECT_EQ(ShowKind(c.kind, *window, Message("Go on?"), YString(), c.choice), c.enterAnswer);
        EXPECT_EQ(focused, c.focused);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(colors[i], c.colors[i] == 0 ? Style : c.colors[i]) << "button " << i;
    }
}

// A long message starts the box at 800 pixels times the style's scale; a short one as narrow as
// its text, with the message's room at least 150 wide (scaled).
TEST_F(MessageBoxTest, TheBoxStartsAsWideAsItsMessageUpToTheScaledLimit)
{
    fonttest::FontSet::Get();
    fontlibrary::Start();
    styletest::LoadBuiltInStyleBlock();
    // 46 characters repeated 40 times make 1840, far too many for one line at either scale.
    std::string longText;
    for (int32_t i = 0; i < 40; ++i)
        longText += "A long message that does not fit on one line. ";
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        // 144 dpi gives 1.5, so the width limit becomes 1200 pixels and the least room for the
        // message 225.
        const double scale = dpi / 96.0;
        // The old window goes before the GUI it was made in is restarted. The styles are read and
        // the new window is made only after that.
        window.reset();
        RestartGui(dpi);
        YTexturedStyles builtIn;
        builtIn.ReadDefinition(module.get());
        window = MakeTestWindow(Root(), builtIn, YString("main"), YPoint{100, 100}, YPoint{400, 300}, YPoint{50, 40});
        window->ShowWindow();
        Pump();

        int32_t longWidth = 0;
        InspectThenAnswer([&](MessageBoxWindow& box) { longWidth = box.GetSize().x; }, DialogAnswer::Press("Button0"));
        ShowInformationBox(*window, Message(longText.c_str()), YString());
        EXPECT_EQ(longWidth, int32_t(800 * scale));

        int32_t shortWidth = 0;
        int32_t infoWidth = 0;
        InspectThenAnswer(
            [&](MessageBoxWindow& box) {
                shortWidth = box.GetSize().x;
                // The border counts on both sides, because the least width applies to the label
                // together with its border.
                infoWidth = box.Info->GetSize().x + 2 * box.Info->GetEffectiveBorder(LayoutAxis::X);  // its room
            },
            DialogAnswer::Press("Button0"));
        ShowInformationBox(*window, Message("Done."), YString());
        EXPECT_LT(shortWidth, longWidth / 2);
        EXPECT_GE(infoWidth, int32_t(150 * scale));
        // The window outlives the loop body but builtIn does not, so the window goes first. On the
        // last pass this also puts it before the font library's stop.
        window.reset();
    }
    fontlibrary::Stop();
}

// The message keeps its case, wraps and is centred; the box is neither resizable nor kept in a
// state file and has no caption buttons.
TEST_F(MessageBoxTest, TheBoxHoldsItsMessageAsAFixedWrappingText)
{
    // Shows that the inspection ran; without it a box that returned early would pass with none of
    // the expectations tried.
    bool checked = false;
    InspectThenAnswer(
        [&](MessageBoxWindow& box) {
            checked = true;
            // Message() made this text with SingleLineVCenter, so finding VCenter here means the
            // box itself turned wrapping on.
            EXPECT_EQ(box.Info->ContentHandle()->layoutFlags, TextLayout::VCenter);
            EXPECT_EQ(box.Info->ContentHandle()->alignment, 0);
            EXPECT_FALSE(box.Info->TestFlag(ControlFlag::UpperCaseText));
            EXPECT_TRUE(box.Info->TestFlag(ControlFlag::plasticadaptsize));
            EXPECT_EQ(box.Info->GetMinClientSize().x, 150);
            EXPECT_FALSE(box.TestFlag(ControlFlag::ResizableX));
            EXPECT_FALSE(box.TestFlag(ControlFlag::ResizableY));
            EXPECT_FALSE(box.TestFlag(ControlFlag::autosavestate));
            EXPECT_EQ(box.GetCaptionButtons(), 0);
            EXPECT_EQ(box.GetOwner(), window.get());
            EXPECT_EQ(box.Image->ContentHandle()->iconKind, YTextPainter::IconStdBitmap);
            EXPECT_EQ(box.Image->ContentHandle()->iconNumber, 4);  // "exclamation"
        },
        DialogAnswer::Press("Button0"));
    ShowErrorBox(*window, Message("Disk full"), YString());
    EXPECT_TRUE(checked);
}

// A busy cursor set before the box is lifted while it runs and back afterwards.
TEST_F(MessageBoxTest, ABusyCursorIsNotShownOverABox)
{
    YWindows* gui = GetGuiObject();
    gui->SetCursor(StdCursor::Wait);
    // Starts as Wait so that an inspection that never ran fails the comparison with Unset.
    StdCursor during = StdCursor::Wait;
    InspectThenAnswer([&](MessageBoxWindow&) { during = gui->GetCursorType(); }, DialogAnswer::Press("Button0"));
    ShowErrorBox(*window, Message("Disk full"), YString());
    EXPECT_EQ(during, StdCursor::Unset);
    EXPECT_EQ(gui->GetCursorType(), StdCursor::Wait);
    gui->RefreshCursor();
}

// A box that cannot be shown takes its default choice and never reads as consent.
TEST_F(MessageBoxTest, ABoxWithoutANativeWindowAnswersItsDefaultChoice)
{
    window.reset();
    RestartWithoutNativeWindows();
    OpenWindow();
    // No answer is queued in this test, so a box that did get a native window would wait in its
    // loop with nothing to end it.
    ASSERT_FALSE(window->HasNativeWindow());

    struct Case {
        Kind kind;
        int32_t choice;
        // The Yes/No/Ignore box gives the answer of its default button: choices 0, 1 and 2 give 1,
        // 0 and -1. The others decline whatever the default: a question with Yes as default still
        // gives 0, and Yes/No/Cancel with Yes as default gives 2, its Cancel.
        int32_t answer;
    } cases[] = {
        {Kind::YesNoIgnore, 0, 1}, {Kind::YesNoIgnore, 1, 0}, {Kind::YesNoIgnore, 2, -1}, {Kind::Question, 0, 0},
        {Kind::Question, 1, 0},    {Kind::YesNoCancel, 1, 2}, {Kind::Choice, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowKind(c.kind, *window, Message("Go on?"), YString(), c.choice), c.answer)
            << int(c.kind) << " choice " << c.choice;
}

// A size the window system reports after the box was laid out (a window manager's late echo of
// the native window's first, tiny size) leaves the box as large as its message: the box is
// never smaller than its wrapped message with the image and the buttons.
TEST_F(MessageBoxTest, ALateSmallSizeFromTheWindowSystemKeepsTheWholeMessage)
{
    fonttest::FontSet::Get();
    fontlibrary::Start();
    styletest::LoadBuiltInStyleBlock();
    window.reset();
    YTexturedStyles builtIn;
    builtIn.ReadDefinition(module.get());
    window = MakeTestWindow(Root(), builtIn, YString("main"), YPoint{100, 100}, YPoint{840, 523}, YPoint{50, 40});
    window->ShowWindow();
    Pump();
    struct Case {
        const char* text;
        int32_t lines;
    } cases[] = {
        {"Install/change of selected plugins finished successfully.", 1},
        {"Invalid plugin interface configuration detected. At least one interface must be selected.", 1},
        {"An (un)installation is in progress. Exiting now may result in an inconsistent data state. Please wait a "
         "few seconds until the current process is finished, and then you can close the application. Are you sure "
         "you want to exit now?",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        YPoint before, after;
        int32_t needed = 0, room = 0, lineHeight = 0;
        InspectThenAnswer(
            [&](MessageBoxWindow& box) {
                before = box.GetSize();
                // Reports a size of 16 x 16 for the box's own native window while its modal loop
                // runs. The Pump below delivers it before the size is read again.
                platform::NativeMessage size;
                size.window = Native(box);
                size.code = platform::NativeMessageCode::Size;
                size.width = 16;
                size.height = 16;
                size.sizeKind = platform::SizeRestored;
                Display().Inject(size);
                Pump();
                after = box.GetSize();
                // The corners are inclusive, hence the + 1 in both directions: x from 0 to 149 is
                // 150 pixels wide.
                const YRect client = box.Info->GetClientArea();
                needed = box.Info->ComputePlasticSize(0, client.x1 - client.x0 + 1);
                room = client.y1 - client.y0 + 1;
                // At a width of 100000 none of the messages wraps, so the height needed is that of
                // a single line.
                lineHeight = box.Info->ComputePlasticSize(0, 100000);
            },
            DialogAnswer::Press("Button0"));
        ShowInformationOkBox(*window, Message(c.text), YString());
        EXPECT_EQ(after, before);
        EXPECT_LE(needed, room) << "the last line is cut";
        // Compares heights to count lines: the third message has to need exactly twice the height
        // of one line, the others exactly one.
        EXPECT_EQ(needed, c.lines * lineHeight) << "the message wraps where it need not";
    }
    // Before the font library stops and before the local builtIn is destroyed, as the window was
    // made with both in place.
    window.reset();
    fontlibrary::Stop();
}

}  // namespace
