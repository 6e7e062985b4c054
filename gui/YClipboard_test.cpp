/*
 * Checks the clipboard's text, raw block and element paths against a headless display. Tests
 * either put data in through YClipboard and read the bytes the display serves for a target, or
 * plant another client's bytes with SetForeignClipboard and read them back through YClipboard. The
 * fixture brings up the headless GUI and the compression streams before a test body runs, and the
 * clipboard cannot be opened once its module is gone. The line-break test at the end needs no
 * fixture, since it works on a string alone.
 */
#include "gui/YClipboard.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/YException.h"
#include "gui/GuiTestSupport.h"
#include "io/BindCompressionStreams.h"

namespace {

class ClipboardTest : public HeadlessGuiTest {
protected:
    void SetUp() override
    {
        HeadlessGuiTest::SetUp();
        BindCompressionStreams();
    }
    // Turns both outcomes into one string, so a test can compare the exact error or the absence of
    // one. Only YException is caught; another exception type leaves the helper and fails the test.
    std::string Message(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const YException& e) {
            return e.message.ToUTF8StdString();
        }
        return "(no exception)";
    }
    static std::string Text(const YString& text) { return text.ToUTF8StdString(); }
    std::string Target(platform::ClipboardTarget target)
    {
        std::string bytes;
        EXPECT_EQ(Display().GetClipboardTarget(target, bytes), 0);
        return bytes;
    }
};

TEST_F(ClipboardTest, TextGoesOutInBothTargetsAndComesBackAsGiven)
{
    // The literal is split before "e" because a hex escape takes every hex digit that follows:
    // "\x9Fe" would be read as one escape.
    YClipboard::SetText(GuiText("Gr\xC3\xBC\xC3\x9F"
                                "e \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_EQ(Target(platform::ClipboardTarget::Utf8String), "Gr\xC3\xBC\xC3\x9F"
                                                             "e \xE2\x82\xAC \xF0\x9F\x98\x80");
    // U+00FC and U+00DF fit in one byte each, FC and DF. The euro sign and the emoji lie above
    // U+00FF; the emoji is two UTF-16 units and still gives a single '?'.
    EXPECT_EQ(Target(platform::ClipboardTarget::Latin1String), "Gr\xFC\xDF"
                                                               "e ? ?");  // one '?' a character
    EXPECT_EQ(Text(YClipboard::GetText()), "Gr\xC3\xBC\xC3\x9F"
                                           "e \xE2\x82\xAC \xF0\x9F\x98\x80");

    // Empty text is still text: the clipboard then offers a block with just the two-byte
    // terminator, and reading it is no error.
    YClipboard::SetText(YString());
    YBuffer block;
    YClipboard::GetData(ClipboardUnicodeText, block);
    EXPECT_EQ(block.GetSize(), 2);  // one zero unit
    // The attribute set beforehand shows that GetElement empties its target even when the
    // clipboard text holds no element.
    YElement element;
    element.SetAttribute(YKey(YString("a")), YString("1"));
    YClipboard::GetElement(element);
    EXPECT_EQ(element.attributeCount, 0);
}

TEST_F(ClipboardTest, AnEmptyBufferChangesNothingAndOtherFormatsAreRefused)
{
    YClipboard::SetText(YString("kept"));
    YClipboard::SetData(ClipboardUnicodeText, YBuffer());
    EXPECT_EQ(Text(YClipboard::GetText()), "kept");
    YBuffer other(4);
    std::memset(other.GetData(), 'x', 4);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // message starts with this prefix; the system's part after it is not compared.
    EXPECT_EQ(
        Message([&] { YClipboard::SetData(49, std::move(other)); }).rfind("Error accessing system clipboard. ", 0), 0u);
    EXPECT_EQ(Text(YClipboard::GetText()), "kept");
}

TEST_F(ClipboardTest, OtherClientsDataAreDecoded)
{
    struct Case {
        std::optional<std::string> utf8, latin1;
        std::string text;
    };
    // An absent optional is a target the other client does not offer. In the last two cases a
    // sequence cut short (E2 82) gives one U+FFFD for both bytes, while the encoded surrogate ED
    // A0 80 gives one for each of its three bytes.
    const Case cases[] = {
        {std::string("x\r\ny\rz"), std::nullopt, "x\ny\nz"},
        {std::nullopt, std::string("\xE9"), "\xC3\xA9"},  // only 8-bit text
        {std::string("a\x07"
                     "b\tc\x1B"),
         std::nullopt, "ab\tc"},  // control characters go
        // Bad UTF-8 gives U+FFFD: a stray byte, a sequence cut short, an encoded surrogate.
        {std::string("\xFFok\xE2\x82"), std::nullopt, "\xEF\xBF\xBDok\xEF\xBF\xBD"},
        {std::string("\xF0\x9F\x98\x80\xED\xA0\x80"), std::nullopt,
         "\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        Display().SetForeignClipboard(c.utf8, c.latin1);
        EXPECT_EQ(Text(YClipboard::GetText()), c.text);
    }
    // With neither target offered, text, element and block readers must all fail with the same
    // message, also for a format number other than the text one.
    Display().SetForeignClipboard(std::nullopt, std::nullopt);
    std::string expected = "No data present in clipboard. " + Text(GetSystemErrorText(ENODATA));
    EXPECT_EQ(Message([] { YClipboard::GetText(); }), expected);
    YElement element;
    EXPECT_EQ(Message([&] { YClipboard::GetElement(element); }), expected);
    YBuffer block;
    EXPECT_EQ(Message([&] { YClipboard::GetData(7, block); }), expected);
}

TEST_F(ClipboardTest, ElementTreesSurviveBothForms)
{
    YElement tree;
    tree.name = YString("Preset");
    tree.SetAttribute(YKey(YString("Gain")), GuiText("-3 dB \xE2\x82\xAC"));
    YElement* child = tree.AddChild(YString("Knob"));
    child->SetAttribute(YKey(YString("Value")), YString("0.25"));
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        // This has to be an assertion that stops the test: after a failed SetElement the lines
        // below would examine whatever the clipboard held before.
        ASSERT_EQ(Message([&] { YClipboard::SetElement(tree, compact); }), "(no exception)");
        std::string text = Text(YClipboard::GetText());
        if (compact) {
            ASSERT_EQ(text[0], '$');
            // The search starts at index 1 to skip the '$'; everything after it must come from
            // this alphabet, so the compact form holds no spaces or line breaks.
            EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-=", 1),
                      std::string::npos);
        } else {
            EXPECT_EQ(text.back(), '\n');
        }
        YElement back;
        YClipboard::GetElement(back);
        EXPECT_EQ(Text(back.GetName()), "Preset");
        EXPECT_EQ(Text(back.GetAttributeText(YKey(YString("Gain")))), "-3 dB \xE2\x82\xAC");
        ASSERT_NE(back.firstChild, nullptr);
        EXPECT_EQ(Text(back.firstChild->GetAttributeText(YKey(YString("Value")))), "0.25");
    }
}

TEST_F(ClipboardTest, AMebibyteOfTextGoesBothWays)
{
    // Characters of one to four bytes (UTF-16 pairs among them) and line feeds, 1 MiB in all.
    std::string text;
    // A round adds 14 bytes: 13 from the literal and one letter. The loop ends after 74898 rounds
    // at 1048572 bytes, and four 'z' fill the rest. The changing letter lets a lost or repeated
    // stretch show up as a difference.
    for (size_t i = 0; text.size() + 15 <= 1024 * 1024; ++i)
        text.append("ab\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\n").append(1, static_cast<char>('a' + i % 26));
    text.append(1024 * 1024 - text.size(), 'z');
    YClipboard::SetText(GuiText(text));
    const std::string served = Target(platform::ClipboardTarget::Utf8String);
    EXPECT_EQ(served.size(), text.size());
    // Compared as a boolean so that a failure does not print two strings of a mebibyte each.
    EXPECT_TRUE(served == text);
    const std::string read = Text(YClipboard::GetText());
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);

    // The leading "x" moves every character by one byte, so multi-byte characters fall across
    // different block boundaries than before. Dropping the last byte cuts no character, because
    // the text ends in 'z'.
    const std::string other = "x" + text.substr(0, text.size() - 1);
    Display().SetForeignClipboard(other, std::nullopt);
    const std::string decoded = Text(YClipboard::GetText());
    EXPECT_EQ(decoded.size(), other.size());
    EXPECT_TRUE(decoded == other);
}

TEST_F(ClipboardTest, WithoutAWindowSystemTheClipboardCannotBeOpened)
{
    module.reset();
    std::string message = Message([] { YClipboard::SetText(YString("x")); });
    EXPECT_EQ(message.rfind("Error opening system clipboard. ", 0), 0u);
}

TEST(ClipboardLineBreaks, CarriageReturnsBecomeLineFeeds)
{
    // CR LF counts as one break, but LF CR does not: the "\n\r\r" after c becomes three line
    // feeds, and the lone CR at the very end is converted too.
    YString text = DecodeUTF8(std::string_view("a\r\nb\rc\n\r\rd\r"));
    NormalizeLineBreaks(text);
    EXPECT_EQ(text.ToUTF8StdString(), "a\nb\nc\n\n\nd\n");
}

}  // namespace
