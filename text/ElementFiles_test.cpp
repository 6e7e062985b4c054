/*
 * Checks the YBX writer, the reader and the name coding byte by byte, then the form-detecting Load
 * and the file functions built on them. Expected or damaged input is put together with Bytes and
 * Magic, Fill places it in a memory stream, an element loads it, and Thrown hands back the
 * exception for its message and code to be compared. Round trips save one element with SaveYbx and
 * load the bytes into a second one. The two loaders differ after a failure: LoadYBX leaves what it
 * had read, Load leaves only the name. State shared by the whole process is the switch
 * YElement::disableYBX and the compression stream factories, so a test that changes the switch
 * does so through DisableYbxScope.
 */
#include "text/ElementFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/CompressionStream.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "text/Base64.h"
#include "text/BinaryValue.h"
#include "text/YElement.h"
#include "text/YVariant.h"

using testsupport::Utf8;

// The tests here run without compression streams (the text library lies below them): every
// deflated form falls back to its plain form. The round trips with compression are in
// io/ElementFilesRoundTrip_test.cpp.

namespace {

// Takes integers so that characters and raw byte values can be mixed in one list. A string built
// from a plain literal would stop at its first zero byte, and nearly every YBX sequence holds one.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Built through Bytes because the first byte is zero: as a plain literal the string would come out
// empty.
const std::string Magic = Bytes({0x00, 'Y', 'B', 'X'});

// Rewinds after writing, since the loaders read from the stream's current position and would
// otherwise start behind the data. Meant for a stream that is still empty.
void Fill(YMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, YStream::FromStart);
}

// Takes the whole buffer whatever the current position is, so no rewind is needed after a save.
std::string Contents(YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Gives the undeflated bytes, magic included. While a DisableYbxScope is alive SaveYBX writes XML
// instead, so a YBX image for comparison has to be taken outside such a scope.
std::string SaveYbx(const YElement& element)
{
    YMemoryStream memory;
    element.SaveYBX(memory, false);
    return Contents(memory);
}

YException Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return YException(YString("(none)"), -1);
}

// Sets the switch for one scope.
struct DisableYbxScope {
    DisableYbxScope() { YElement::disableYBX = true; }
    // Runs on every way out of the scope, a thrown exception included, so later tests see YBX
    // enabled again. It sets false rather than the earlier value, so one scope must not be opened
    // inside another.
    ~DisableYbxScope() { YElement::disableYBX = false; }
};

// An element that already holds content, so that a load has to remove it.
void FillWithOldContent(YElement& element)
{
    element.name = "Keep";
    element.value = YVariant(12);
    element.SetAttribute("Old", 1);
    element.AddChild("OldChild")->SetAttribute("x", 2);
}

// An element without a value holds an empty text, hence the two value checks. Counts and first
// pointers are both compared because a clear that resets only one of them would leave the lists
// inconsistent.
void ExpectEmptyButForName(const YElement& element, const char* name)
{
    EXPECT_EQ(Utf8(element.name), name);
    EXPECT_TRUE(element.value.IsText());
    EXPECT_TRUE(element.value.IsEmpty());
    EXPECT_EQ(element.attributeCount, 0);
    EXPECT_EQ(element.firstAttribute, nullptr);
    EXPECT_EQ(element.childCount, 0);
    EXPECT_EQ(element.firstChild, nullptr);
}

// Nested elements: 'X' "e" 00 repeated, closed again; the element being loaded is level 1.
std::string NestedYbx(int32_t levels)
{
    // Opens one element more than it closes with '/', because the outermost is closed by '~'. For
    // levels = 2 the commands are X e 00, X e 00, '/', '~'.
    std::string s = Magic;
    for (int32_t i = 0; i < levels; ++i)
        s += Bytes({'X', 'e', 0});
    for (int32_t i = 1; i < levels; ++i)
        s += '/';
    s += '~';
    return s;
}

// Follows first children only, which is enough for the single chains built here. An element
// without children has depth 1, matching the way YbxMaximumDepth counts.
int32_t Depth(const YElement& element)
{
    int32_t depth = 1;
    for (const YElement* e = element.firstChild; e != nullptr; e = e->firstChild)
        ++depth;
    return depth;
}

}  // namespace

// --- the writer ----------------------------------------------------------------------------------

TEST(ElementFilesWrite, SettingsExampleGivesTheDocumentedBytes)
{
    // Pins the exact bytes, so a change of the written format shows up here even when writer and
    // reader still agree with each other.
    YElement settings("Settings");
    settings.SetAttribute("Version", YVariant(int32_t{3}));
    settings.AddChild("Item")->value = YVariant(YString(u"ab"));

    std::string expected = Magic;
    expected += 'X' + std::string("Settings") + '\0';
    // The int32_t 3 is written in one byte: 0x31 is the type character '1' and 0x03 the number.
    expected += 'A' + std::string("Version") + '\0' + Bytes({0x31, 0x03});
    expected += 'X' + std::string("Item") + '\0';
    // In characters: 'V', then the type character 's', then "ab" and its closing zero.
    expected += Bytes({0x56, 0x73, 0x61, 0x62, 0x00});
    // '/' closes Item, and '~' closes Settings and ends the stream.
    expected += Bytes({0x2F, 0x7E});
    EXPECT_EQ(SaveYbx(settings), expected);
}

// A value is left out when it is an empty text or a buffer of no bytes; the number 0 is content
// and must be written. Without that difference a stored zero would come back as an empty text.
TEST(ElementFilesWrite, EmptyValuesAreLeftOutNumbersAreNot)
{
    YElement root("R");
    root.AddChild("Zero")->value = YVariant(0);
    root.AddChild("Empty")->value = YVariant(YString());
    root.AddChild("NoBytes")->value.SetStoredBuffer(nullptr, 0, 0);
    std::string expected = Magic + Bytes({'X', 'R', 0});
    expected += Bytes({'X', 'Z', 'e', 'r', 'o', 0, 'V', '1', 0, '/'});
    expected += Bytes({'X', 'E', 'm', 'p', 't', 'y', 0, '/'});
    expected += Bytes({'X', 'N', 'o', 'B', 'y', 't', 'e', 's', 0, '/'});
    expected += '~';
    EXPECT_EQ(SaveYbx(root), expected);
}

// The depth argument alone decides the closing command: b is written with depth 1 and ends with
// '/', although it is the element the call starts from. WriteYBXElement adds no magic, so the
// expected bytes begin directly with 'X'.
TEST(ElementFilesWrite, SubtreeBelowTheSavedElementClosesWithSlash)
{
    YElement root("a");
    YElement* b = root.AddChild("b");
    b->AddChild("c");
    b->AddChild("d");
    root.AddChild("e");

    YMemoryStream memory;
    {
        // The block ends the writer's life before the stream is read, so the check does not depend
        // on when the writer hands its bytes on.
        BinaryWriter writer(memory, 64);
        WriteYBXElement(*b, writer, 1);
    }
    EXPECT_EQ(Contents(memory), Bytes({'X', 'b', 0, 'X', 'c', 0, '/', 'X', 'd', 0, '/', '/'}));
    // The whole tree: exactly one '~', at the end.
    EXPECT_EQ(SaveYbx(root), Magic + Bytes({'X', 'a', 0, 'X', 'b', 0,   'X', 'c', 0,   '/',
                                            'X', 'd', 0, '/', '/', 'X', 'e', 0,   '/', '~'}));
}

// Values of 0 to 39 characters move the field edges to ever different places relative to the
// writer's buffer, and the last child adds one text of 5000 characters. Children whose index is a
// multiple of 40 have an empty text, so no value is written for them and they must read back with
// length 0.
TEST(ElementFilesWrite, LargeTreeGoesThroughTheStagingBufferIntact)
{
    YElement root("Root");
    for (int i = 0; i < 500; ++i) {
        YElement* child = root.AddChild("Child");
        child->SetAttribute("i", i);
        child->value = YVariant(YString(std::u16string(static_cast<size_t>(i % 40), u'x')));
    }
    root.AddChild("Big")->value = YVariant(YString(std::u16string(5000, u'q')));
    YMemoryStream memory;
    root.SaveYBX(memory, false);
    memory.Seek(0, YStream::FromStart);
    YElement back;
    back.LoadYBX(memory);
    // Has to stop the test when it fails, because the loop below relies on lastChild being the Big
    // element.
    ASSERT_EQ(back.childCount, 501);
    int i = 0;
    // Ends before the last child, which follows another pattern. Child 85, for example, must carry
    // i = 85 and a text of 85 % 40 = 5 characters.
    for (YElement* c = back.firstChild; c != back.lastChild; c = c->nextSibling, ++i) {
        EXPECT_EQ(c->GetRequiredAttribute("i").ToInt(), i);
        EXPECT_EQ(c->value.GetText().Length(), i % 40);
    }
    EXPECT_EQ(back.lastChild->value.GetText().Length(), 5000);
}

// --- the reader ----------------------------------------------------------------------------------

TEST(ElementFilesRead, MessageTable)
{
    // The label goes into the failure output, since several rows expect the same message.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The rows tell the two closing errors apart: '~' while a child is still open gives
    // "Unexpected YBX end.", whereas '/' on the loaded element itself gives "Incorrect YBX
    // ending.". Input that stops where a command or a value is due fails as a data range error,
    // while a name that stops early gives one of the two GetStringLength messages.
    const std::vector<Case> cases = {
        {"nothing", "", "Not an YBX file."},
        {"three bytes of magic", Bytes({0, 'Y', 'B'}), "Not an YBX file."},
        {"wrong magic", Bytes({0, 'Y', 'B', 'Y', 'X', 'a', 0, '~'}), "Not an YBX file."},
        {"only the magic", Magic, "Data range not available."},
        {"end before any element", Magic + "~", "Unexpected YBX end."},
        {"end with a child open", Magic + Bytes({'X', 'a', 0, 'X', 'b', 0, '~'}), "Unexpected YBX end."},
        {"closing the root", Magic + Bytes({'X', 'A', 0, '/'}), "Incorrect YBX ending."},
        {"attribute first", Magic + Bytes({'A', 'n', 0, '1', 5}), "YBX data before the first element."},
        {"value first", Magic + Bytes({'V', '1', 5}), "YBX data before the first element."},
        {"close first", Magic + "/", "YBX data before the first element."},
        {"unknown command", Magic + Bytes({'X', 'a', 0, 'Q'}), "Incorrect YBX command identifier."},
        {"cut before the end", Magic + Bytes({'X', 'a', 0, 'X', 'b', 0, '/'}), "Data range not available."},
        {"name without its zero", Magic + Bytes({'X', 'a', 'b'}), "Not a terminated string for GetStringLength."},
        {"name missing", Magic + "X", "Invalid buffer GetStringLength call."},
        {"unknown value type", Magic + Bytes({'X', 'a', 0, 'A', 'n', 0, '!', '~'}), "Unknown variant type."},
        {"value cut short", Magic + Bytes({'X', 'a', 0, 'V', '4', 1, 2}), "Data range not available."},
        {"attribute value missing", Magic + Bytes({'X', 'a', 0, 'A', 'n', 0}), "Data range not available."},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        Fill(stream, c.bytes);
        YElement element;
        const YException e = Thrown([&] { element.LoadYBX(stream); });
        EXPECT_EQ(Utf8(e.message), c.message) << c.what;
        // Format errors met by LoadYBX itself carry code 0. The nesting error is the exception
        // with 256, and Load reports its failures with 256 too.
        EXPECT_EQ(e.code, 0) << c.what;
    }
}

// Parsing stops at '~', so bytes behind it are neither read as commands nor reported. The name the
// element had before is replaced by the one in the stream.
TEST(ElementFilesRead, SmallestDocumentAndBytesAfterTheEnd)
{
    YMemoryStream stream;
    Fill(stream, Magic + Bytes({'X', 'A', 0, '~', 'g', 'a', 'r', 'b', 'a', 'g', 'e'}));
    YElement element("Before");
    element.LoadYBX(stream);
    EXPECT_EQ(Utf8(element.name), "A");
    EXPECT_EQ(element.childCount, 0);
    EXPECT_EQ(element.attributeCount, 0);
}

TEST(ElementFilesRead, AttributesKeepWhatTheFileHolds)
{
    YMemoryStream stream;
    // Four attributes named "a b", "n", "N" and "c, tab, d", with the values 1 to 4, so a value
    // tells which of them was found.
    Fill(stream, Magic + Bytes({'X', 'e', 0,   'A', 'a', ' ', 'b', 0,   '1',  1,   'A', 'n', 0, '1',
                                2,   'A', 'N', 0,   '1', 3,   'A', 'c', '\t', 'd', 0,   '1', 4, '~'}));
    YElement element;
    element.LoadYBX(stream);
    // The reader appends without looking for an equal name, so n and N both stay, in file order.
    ASSERT_EQ(element.attributeCount, 4);
    const AttributeNode* node = element.firstAttribute;
    // A name with a blank loses every character up to 32; without a blank it is kept.
    EXPECT_EQ(Utf8(node->key.GetNameString()), "ab");
    node = node->nextNode;
    EXPECT_EQ(Utf8(node->key.GetNameString()), "n");
    node = node->nextNode;
    EXPECT_EQ(Utf8(node->key.GetNameString()), "N");
    EXPECT_EQ(Utf8(node->nextNode->key.GetNameString()), "c\td");
    // Two attributes of one name (in any case): the first is found.
    ASSERT_TRUE(element.HasAttribute("n"));
    // GetAttribute takes no name here; it returns the attribute the HasAttribute call before it
    // found, so the order of the two calls matters. The value 2 belongs to n, the value 3 would be
    // N.
    EXPECT_EQ(element.GetAttribute().ToInt(), 2);
}

// The kind of a number is not kept, only its value: the writer picks the narrowest form, so an
// int64_t of 7 returns as Int8 while 1 << 40 stays Int64. An empty attribute is still written,
// because its name counts, but an empty element value is not; both read back as empty text.
TEST(ElementFilesRead, ValuesComeBackInTheNarrowestKind)
{
    YElement root("R");
    root.SetAttribute("i64", YVariant(int64_t{7}));
    root.SetAttribute("big", YVariant(int64_t{1} << 40));
    root.SetAttribute("empty", YVariant(YString()));
    root.value = YVariant(YString());
    YMemoryStream memory;
    root.SaveYBX(memory, false);
    memory.Seek(0, YStream::FromStart);
    YElement back;
    back.LoadYBX(memory);
    EXPECT_EQ(back.GetRequiredAttribute("i64").GetKind(), VariantKind::Int8);
    EXPECT_EQ(back.GetRequiredAttribute("i64").ToInt(), 7);
    EXPECT_EQ(back.GetRequiredAttribute("big").GetKind(), VariantKind::Int64);
    EXPECT_EQ(back.GetRequiredAttribute("big").ToInt64(), int64_t{1} << 40);
    EXPECT_TRUE(back.GetRequiredAttribute("empty").IsText());
    EXPECT_TRUE(back.GetRequiredAttribute("empty").IsEmpty());
    EXPECT_TRUE(back.value.IsText());
    EXPECT_TRUE(back.value.IsEmpty());
}

TEST(ElementFilesRead, FailureLeavesWhatWasReadAndLoadYbxClearsFirst)
{
    YElement element;
    FillWithOldContent(element);
    YMemoryStream stream;
    // Opens r with a = 1, then child c with the value 9, and fails at the unknown command Q while
    // c is still open.
    Fill(stream, Magic + Bytes({'X', 'r', 0, 'A', 'a', 0, '1', 1, 'X', 'c', 0, 'V', '1', 9, 'Q'}));
    EXPECT_EQ(Utf8(Thrown([&] { element.LoadYBX(stream); }).message), "Incorrect YBX command identifier.");
    EXPECT_EQ(Utf8(element.name), "r");
    // One attribute and one child prove that the earlier content was removed before parsing began;
    // otherwise Old and OldChild would be counted as well.
    ASSERT_EQ(element.attributeCount, 1);
    ASSERT_EQ(element.childCount, 1);
    EXPECT_EQ(Utf8(element.firstChild->name), "c");
    EXPECT_EQ(element.firstChild->value.ToInt(), 9);
    // Even after the failure the partial tree is properly linked, so it can be walked and
    // destroyed as usual.
    EXPECT_EQ(element.firstChild->parent, &element);
}

TEST(ElementFilesRead, LoadingIntoAnElementInsideATree)
{
    YElement root("Top");
    YElement* inner = root.AddChild("Inner");
    YMemoryStream stream;
    // The first '/' closes c, the second one aims at the loaded element, which only '~' may close.
    // The reader therefore has to compare with the element it was given; looking for a missing
    // parent would let this input climb into Top.
    Fill(stream, Magic + Bytes({'X', 'L', 0, 'X', 'c', 0, '/', '/'}));
    // Its own parent does not make a '/' of the loaded element valid.
    EXPECT_EQ(Utf8(Thrown([&] { inner->LoadYBX(stream); }).message), "Incorrect YBX ending.");
    // Loading replaces the contents of inner but not its place in the tree.
    EXPECT_EQ(inner->parent, &root);
    EXPECT_EQ(root.childCount, 1);
}

// --- names ---------------------------------------------------------------------------------------

TEST(ElementFilesNames, NonAsciiNamesAreWrittenAsUtf8AndReadBack)
{
    // Covers UTF-8 sequences of two, three and four bytes; U+1D11E is a surrogate pair in the
    // string and must become one sequence of four bytes.
    YElement root(YString(u"Größe€"));
    root.SetAttribute(YKey(YString(u"Äpfel\U0001D11E")), 1);
    root.AddChild(YString(u"日本"));
    const std::string bytes = SaveYbx(root);
    // The literal is split before the e because e is a hexadecimal digit and would otherwise be
    // taken into the escape \x9F. The zero at the end shows that the name stops right there.
    EXPECT_NE(bytes.find("Gr\xC3\xB6\xC3\x9F"
                         "e\xE2\x82\xAC" +
                         std::string(1, '\0')),
              std::string::npos);
    EXPECT_NE(bytes.find("\xC3\x84pfel\xF0\x9D\x84\x9E" + std::string(1, '\0')), std::string::npos);

    YMemoryStream stream;
    Fill(stream, bytes);
    YElement back;
    back.LoadYBX(stream);
    EXPECT_EQ(back.name.ToU16String(), u"Größe€");
    EXPECT_EQ(back.firstAttribute->key.GetNameString().ToU16String(), u"Äpfel\U0001D11E");
    EXPECT_EQ(back.firstChild->name.ToU16String(), u"日本");
}

TEST(ElementFilesNames, ReadingTable)
{
    struct Case {
        std::string bytes;
        std::u16string name;
    };
    // A name is decoded in one way as a whole: a single malformed sequence turns every byte into a
    // character of its own. So a, C3, ( gives three characters, and the two bytes C0 80 give
    // U+00C0 and U+0080 rather than a zero character.
    const std::vector<Case> cases = {
        {"Plain", u"Plain"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         u"Größe"},  // well-formed UTF-8
        {"Gr\xF6\xDF"
         "e",
         u"Größe"},                                         // an older Latin-1 name
        {"a\xC3(", u"a\u00C3("},                            // a lead byte without its continuation
        {"\xC0\x80", u"\u00C0\u0080"},                      // an overlong form
        {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},  // above U+10FFFF
        {"\xE2\x82", u"\u00E2\u0082"},                      // cut short
        {"\xEF\xBB\xBFx", u"\uFEFFx"},                      // a byte-order mark is a character of the name
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        const YString name =
            DecodeYBXName(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(name.ToU16String(), c.name) << c.bytes;
    }
}

TEST(ElementFilesNames, ZeroCharactersAndLoneSurrogatesAreLeftOut)
{
    std::string out;
    // The length 3 is passed because the literal has a zero inside, where a search for its end
    // would stop.
    AppendYBXName(out, YString(u"a\0b", 3));
    EXPECT_EQ(out, "ab");
    out.clear();
    // D800 has no low surrogate after it and so has no UTF-8 form; it is dropped and the
    // characters around it are kept.
    AppendYBXName(out, YString(u"x\xD800y", 3));
    EXPECT_EQ(out, "xy");
    out.clear();
    AppendYBXName(out, YShortString("Literal"));
    EXPECT_EQ(out, "Literal");

    // The file stays readable: the name cannot swallow the commands after it.
    YElement root(YString(u"n\0m", 3));
    // A zero that was kept in the name n, 0, m would end it after the n, and the m would then be
    // read as an unknown command.
    root.SetAttribute(YKey(YString(u"k\0", 2)), 5);
    YMemoryStream stream;
    Fill(stream, SaveYbx(root));
    YElement back;
    back.LoadYBX(stream);
    EXPECT_EQ(Utf8(back.name), "nm");
    EXPECT_EQ(back.GetRequiredAttribute("k").ToInt(), 5);
}

// --- nesting -------------------------------------------------------------------------------------

TEST(ElementFilesDepth, DeepestAllowedTreeRoundTripsOneMoreLevelFails)
{
    // The root is level 1, so the loop starts at 2 and adds 1023 children to reach the limit of
    // 1024.
    YElement root("e");
    YElement* e = &root;
    for (int32_t level = 2; level <= YbxMaximumDepth; ++level)
        e = e->AddChild("e");
    e->value = YVariant(YString(u"bottom"));
    YMemoryStream memory;
    root.SaveYBX(memory, false);
    memory.Seek(0, YStream::FromStart);
    YElement back;
    // Goes through Load, so the detection of the form has to accept a tree at the limit as well.
    back.Load(memory);
    EXPECT_EQ(Depth(back), YbxMaximumDepth);

    YMemoryStream deeper;
    Fill(deeper, NestedYbx(YbxMaximumDepth + 1));
    const YException e1 = Thrown([&] { back.LoadYBX(deeper); });
    EXPECT_EQ(Utf8(e1.message), "Invalid file contents. Elements are nested too deeply.");
    // Code 256 sets this error apart from the other YBX reader errors, which have code 0.
    EXPECT_EQ(e1.code, 256);
}

TEST(ElementFilesDepth, HundredThousandNestedElementsFailCleanly)
{
    std::string bytes = Magic;
    // The elements are opened and never closed, and the depth check must stop the reader long
    // before the data runs out. The name is the same byte as the open command, so a reader that
    // lost its place by one byte would not notice from the byte alone.
    for (int i = 0; i < 100000; ++i)
        bytes += Bytes({'X', 'X', 0});
    YMemoryStream stream;
    Fill(stream, bytes);
    YElement element("Mine");
    const YException e = Thrown([&] { element.LoadYBX(stream); });
    EXPECT_EQ(Utf8(e.message), "Invalid file contents. Elements are nested too deeply.");
    EXPECT_EQ(e.code, 256);
    // The element that would exceed the limit is not added: the partial tree is exactly as deep as
    // allowed.
    EXPECT_EQ(Depth(element), YbxMaximumDepth);

    stream.Seek(0, YStream::FromStart);
    const YException viaLoad = Thrown([&] { element.Load(stream); });
    EXPECT_EQ(viaLoad.code, 256);
    // The name kept is the one the element had when Load began. That is X, left behind by the
    // failed LoadYBX above, and no longer Mine.
    ExpectEmptyButForName(element, "X");
}

// --- Load ----------------------------------------------------------------------------------------

TEST(ElementFilesLoad, PlainFormsLoadAlike)
{
    YElement tree("Doc");
    tree.SetAttribute("id", 42);
    YElement* item = tree.AddChild("Item");
    // The name attribute holds characters of two, three and four UTF-8 bytes, so each form has to
    // carry text beyond Latin-1.
    item->SetAttribute("name", YString(u"Größe € 𝄞"));
    item->value = YVariant(YString(u"text"));

    YMemoryStream ybx;
    tree.SaveYBX(ybx, false);
    YMemoryStream xml;
    tree.WriteXML(xml, XmlLayout::Indented);
    // Saving leaves both streams at their end, hence the rewind before encoding. The last row adds
    // a second line to show that only the first line after '$' is decoded.
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"YBX", Contents(ybx)},
        {"XML", Contents(xml)},
        {"$ YBX", Utf8(Base64EncodeStream(ybx, {.rewind = true, .dollar = true}))},
        {"$ XML", Utf8(Base64EncodeStream(xml, {.rewind = true, .dollar = true})) + "\r\nignored"},
    };
    for (const auto& [what, bytes] : forms) {
        YMemoryStream stream;
        Fill(stream, bytes);
        YElement back;
        // Old content is put in before every load, so the counts below also prove that it was
        // removed.
        FillWithOldContent(back);
        back.Load(stream);
        EXPECT_EQ(Utf8(back.name), "Doc") << what;
        ASSERT_EQ(back.attributeCount, 1) << what;
        // Compared through conversions such as ToInt and ToText, so the check does not depend on
        // the kind of value a form reads back.
        EXPECT_EQ(back.GetRequiredAttribute("id").ToInt(), 42) << what;
        ASSERT_EQ(back.childCount, 1) << what;
        EXPECT_EQ(back.firstChild->GetRequiredAttribute("name").ToText().ToU16String(), u"Größe € 𝄞") << what;
        EXPECT_EQ(Utf8(back.firstChild->value.ToText()), "text") << what;
    }
}

TEST(ElementFilesLoad, StartsAtTheStreamsPosition)
{
    YElement tree("T");
    tree.AddChild("c");
    const std::string ybx = SaveYbx(tree);
    YMemoryStream stream;
    Fill(stream, "prefix" + ybx);
    // The six bytes of the word prefix are skipped. A Load that went back to the start of the
    // stream would meet the letter p and find no known form.
    stream.Seek(6, YStream::FromStart);
    YElement back;
    back.Load(stream);
    EXPECT_EQ(Utf8(back.name), "T");
    EXPECT_EQ(back.childCount, 1);
}

TEST(ElementFilesLoad, UnreadableInputThrowsAndLeavesTheElementEmpty)
{
    YElement tree("Doc");
    tree.SetAttribute("a", 1);
    tree.AddChild("c")->AddChild("d");
    std::string cut = SaveYbx(tree);
    // Without its '~' the stream is an incomplete document although all of its elements' data is
    // there. LoadYBX alone would report a missing data range; Load turns that into its general
    // message.
    cut.pop_back();  // the '~'

    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Input with content that no form can read gets the general message, whereas an empty stream
    // and a '$' with nothing behind it keep the message of the read that failed. The code is 256
    // in all rows.
    const std::vector<Case> cases = {
        {"one byte x", "x", "Invalid file contents. The data is neither YBX nor XML."},
        {"YBX cut before its end", cut, "Invalid file contents. The data is neither YBX nor XML."},
        {"an unclosed XML element", "<Doc><c>", "Invalid file contents. The data is neither YBX nor XML."},
        {"empty stream", "", "Could not read the required data from stream."},
        {"$ and nothing", "$", "Could not load a line from stream."},
        {"$ and a cut YBX", "$" + Utf8([&] {
                                YMemoryStream m;
                                Fill(m, cut);
                                // Encoded without the dollar option because the '$' is already put
                                // in front by hand.
                                return Base64EncodeStream(m, {.rewind = true});
                            }()),
         "Invalid file contents. The data is neither YBX nor XML."},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        Fill(stream, c.bytes);
        YElement element;
        FillWithOldContent(element);
        const YException e = Thrown([&] { element.Load(stream); });
        EXPECT_EQ(Utf8(e.message), c.message) << c.what;
        EXPECT_EQ(e.code, 256) << c.what;
        // Keep is the name set by FillWithOldContent. Everything else, including what was parsed
        // before the failure, must be gone.
        ExpectEmptyButForName(element, "Keep");
    }
}

TEST(ElementFilesLoad, NestedBase64Forms)
{
    YElement tree("Inside");
    tree.SetAttribute("v", YVariant(2.5));
    YMemoryStream ybx;
    tree.SaveYBX(ybx, false);
    YMemoryStream once;
    once.WriteText(Base64EncodeStream(ybx, {.rewind = true, .dollar = true}));
    // Encodes the text that already begins with '$', so Load has to detect the form again after
    // the first decoding and decode a second time.
    const YString twice = Base64EncodeStream(once, {.rewind = true, .dollar = true});
    YMemoryStream stream;
    Fill(stream, Utf8(twice));
    YElement back;
    back.Load(stream);
    EXPECT_EQ(Utf8(back.name), "Inside");
    EXPECT_EQ(back.GetRequiredAttribute("v").ToDouble(), 2.5);
}

// --- files ---------------------------------------------------------------------------------------

class ElementFilesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and dir may be set only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "elementfiles_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The error code form of remove_all reports a failed removal through its argument instead
        // of throwing, so cleaning up cannot turn a passed test into a failed one.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    YString Path(const std::string& name) const { return PathFromSystem(dir + "/" + name); }
    // Opened in binary mode so the bytes arrive unchanged. A file that cannot be opened gives an
    // empty string, not an error.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
};

TEST_F(ElementFilesFile, SaveAndLoadFile)
{
    YElement tree("Settings");
    tree.SetAttribute("Version", 3);
    tree.AddChild("Item")->value = YVariant(YString(u"ab"));
    tree.Save(Path("s.ybx"), false);
    // A plain save puts the same bytes into the file as SaveYBX puts into a stream, with nothing
    // before or after them.
    EXPECT_EQ(Read("s.ybx"), SaveYbx(tree));
    // After a successful save the temporary file beside the target must be gone.
    EXPECT_FALSE(std::filesystem::exists(dir + "/s.ybx.~tmp"));

    YElement back;
    back.LoadFile(Path("s.ybx"));
    EXPECT_EQ(Utf8(back.name), "Settings");
    EXPECT_EQ(Utf8(back.firstChild->value.ToText()), "ab");
}

TEST_F(ElementFilesFile, DisabledYbxSavesXml)
{
    YElement tree("Settings");
    tree.SetAttribute("Version", 3);
    {
        DisableYbxScope disabled;
        tree.Save(Path("s.xml"), false);
        YMemoryStream memory;
        tree.SaveYBX(memory, false);
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the XML declaration.
        EXPECT_EQ(Contents(memory).rfind("<?xml", 0), 0u);
    }
    EXPECT_EQ(Read("s.xml").rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
    YElement back;
    // The switch is off again here: loading goes by the contents of the file, not by the switch.
    back.LoadFile(Path("s.xml"));
    EXPECT_EQ(back.GetRequiredAttribute("Version").ToInt(), 3);
}

TEST_F(ElementFilesFile, FailedSaveLeavesTheOldFile)
{
    YElement old("Old");
    old.Save(Path("f"), false);
    // Kept to prove after each failed save that the old file is unchanged to the last byte.
    const std::string before = Read("f");

    // Without compression streams a deflated save cannot even start.
    SetCompressionStreamFactories(CompressionStreamFactories{});
    YElement tree("New");
    const YException e = Thrown([&] { tree.Save(Path("f"), true); });
    EXPECT_EQ(Utf8(e.message), "Compression streams are not available.");
    EXPECT_EQ(e.code, 257);
    EXPECT_EQ(Read("f"), before);

    // A name XML cannot carry: the XML save fails before the file is touched, YBX saves.
    tree.SetAttribute(YKey(YString(u"a b")), 1);
    {
        DisableYbxScope disabled;
        // The message is not compared, but Thrown still fails the test if the save succeeds.
        Thrown([&] { tree.Save(Path("f"), false); });
    }
    EXPECT_EQ(Read("f"), before);
    tree.Save(Path("f"), false);
    YElement back;
    back.LoadFile(Path("f"));
    // The lookup uses ab because the reader drops the blank from a b. That it is found also shows
    // that the last save did replace the old file.
    EXPECT_EQ(back.GetRequiredAttribute("ab").ToInt(), 1);
}

TEST_F(ElementFilesFile, MissingFileFailsAsTheFileStreamDoes)
{
    YElement element("Keep");
    const YException e = Thrown([&] { element.LoadFile(Path("missing")); });
    // The error of the file stream comes through with its own code 257 and is not replaced by the
    // general 256 of unreadable contents.
    EXPECT_EQ(e.code, 257);
    EXPECT_NE(Utf8(e.message).find("could not be opened"), std::string::npos) << Utf8(e.message);
}

// --- names read on the fast path -----------------------------------------------------------------

namespace {

// The name the reader must give for the bytes: as DecodeYBXName gives it, and for an attribute
// name holding a blank without any character of code 32 or less.
YString ExpectedName(const std::string& bytes, bool attribute)
{
    std::string kept = bytes;
    // Only a blank starts the removal, but then every code up to 32 goes: a, tab, b stays as it
    // is, while a, blank, tab, b becomes ab.
    if (attribute && bytes.find(' ') != std::string::npos) {
        kept.clear();
        // The cast keeps bytes from 0x80 up from counting as negative where char is signed; they
        // would be dropped otherwise. Removing bytes before decoding cannot split a UTF-8
        // sequence, since all bytes of a longer sequence are 0x80 or more.
        for (char c : bytes)
            if (static_cast<unsigned char>(c) > 32)
                kept.push_back(c);
    }
    return DecodeYBXName(reinterpret_cast<const uint8_t*>(kept.data()), static_cast<int32_t>(kept.size()));
}

// The stream ends with this call, so whatever a test looks at afterwards has to be held by the
// element itself.
void LoadBytes(YElement& element, const std::string& bytes)
{
    YMemoryStream stream;
    Fill(stream, bytes);
    element.LoadYBX(stream);
}

}  // namespace

// Names of every length around the block of 16 bytes and the inline limits, with a byte that is
// not plain ASCII at every position, each read once followed by plenty of bytes and once with only
// two or three bytes left in the buffer.
TEST(ElementFilesNames, EveryLengthAndEveryOddBytePosition)
{
    // A blank, two control characters, a byte that is not UTF-8 on its own, a well-formed pair of
    // bytes, and 0x7F as the last ASCII code. The pair replaces one character by two bytes, so it
    // also lengthens the name by one.
    const std::string odd[] = {" ", "\t", "\x01", "\xE9", "\xC3\xA9", "\x7F"};
    std::vector<std::string> names;
    for (int length : {0, 1, 2, 7, 14, 15, 16, 17, 22, 23, 24, 25, 31, 32, 58, 59, 60, 61}) {
        std::string plain;
        // Alternates small and capital letters, beginning aPcN, so that names of mixed case run
        // through the hashing.
        for (int i = 0; i < length; ++i)
            plain.push_back(static_cast<char>(i % 2 == 0 ? 'a' + i % 26 : 'Q' - i % 10));
        names.push_back(plain);
        // Odd bytes are tried only in names of up to 25 characters, which keeps the number of
        // documents within bounds; longer names are tested plain.
        for (int at = 0; at < length && length <= 25; ++at)
            for (const std::string& o : odd)
                names.push_back(plain.substr(0, static_cast<size_t>(at)) + o +
                                plain.substr(static_cast<size_t>(at) + 1));
    }
    // An attribute z with a text of 40 characters, there to put plenty of bytes behind the name
    // under test. It comes after the child's '/', so it belongs to the root, and the child's own
    // attribute must be looked at first.
    const std::string filler = Bytes({'A', 'z', 0, 's'}) + std::string(40, 'f') + std::string(1, '\0');
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string n0 = name + std::string(1, '\0');
        const std::string documents[] = {
            // followed by plenty of bytes
            Magic + Bytes({'X', 'R', 0, 'X'}) + n0 + "A" + n0 + Bytes({'1', 7, '/'}) + filler + "~",
            // the element name with two bytes after it, then the attribute name with three
            Magic + Bytes({'X', 'R', 0, 'A'}) + n0 + Bytes({'1', 7, 'X'}) + n0 + "/~",
            Magic + Bytes({'X', 'R', 0, 'X'}) + n0 + Bytes({'/', 'A'}) + n0 + Bytes({'1', 7, '~'}),
        };
        for (const std::string& document : documents) {
            YElement root;
            LoadBytes(root, document);
            ASSERT_EQ(root.childCount, 1);
            EXPECT_EQ(root.firstChild->name.ToU16String(), ExpectedName(name, false).ToU16String());
            // The name's attribute is the child's in the first document, the root's in the others.
            const AttributeNode* node =
                root.firstChild->firstAttribute != nullptr ? root.firstChild->firstAttribute : root.firstAttribute;
            ASSERT_NE(node, nullptr);
            const YString expected = ExpectedName(name, true);
            EXPECT_EQ(node->key.GetNameString().ToU16String(), expected.ToU16String());
            // The hash is compared as well as the name, because a key with the right name and a
            // wrong hash could be missed by later lookups.
            EXPECT_EQ(node->key.GetHash(), HashKeyName(expected));
            EXPECT_EQ(node->value.ToInt(), 7);
        }
    }
}

// Names that repeat in any order, with pairs that share a slot of the reader's name cache (the same
// first byte and length, or the first bytes and lengths offsetting each other), names that differ
// only in case (equal hashes), names just over the cached length and names off the fast path:
// every element and attribute reads back with its own name and hash, in its order.
TEST(ElementFilesNames, RepeatedNamesInAnyOrderReadBack)
{
    const std::u16string names[] = {u"size",
                                    u"sizf",
                                    u"Size",
                                    u"ab",
                                    u"f",
                                    u"name",
                                    u"Name",
                                    u"x",
                                    u"abcdefghijklmno",
                                    u"abcdefghijklmnop",
                                    u"abcdefghijklmnoq",
                                    u"Gr\u00F6\u00DFe",
                                    u"",
                                    u"md5",
                                    u"m",
                                    u"version"};
    constexpr int count = static_cast<int>(sizeof names / sizeof names[0]);
    // A fixed seed with wrapping 32-bit arithmetic gives the same document on every run, so a
    // failure can be repeated. The first step yields the state 3554416254; its upper half is
    // 54236, and modulo the 16 names that is index 12, the empty name.
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % count);
    };
    YElement root("R");
    std::vector<std::vector<int>> expected;
    for (int e = 0; e < 300; ++e) {
        YElement* child = root.AddChild(YString(names[next()]));
        std::vector<int> attributes;
        // Counts down to 0 inclusive, so an element gets one to five attributes.
        for (int a = next() % 5; a >= 0; --a) {
            // The index is stored as the value too, so a node whose name and value do not belong
            // together is noticed.
            const int k = next();
            attributes.push_back(k);
            // Appended as they come (a repeated name gives a second node, as a file may hold).
            child->AppendAttributeNode(AttributeNode::New(YKey(YString(names[k])), YVariant(int32_t{k})));
        }
        expected.push_back(attributes);
    }
    YMemoryStream stream;
    Fill(stream, SaveYbx(root));
    YElement back;
    back.LoadYBX(stream);
    // Guards the walk below, which steps through both trees and the expected list together and
    // relies on equal lengths.
    ASSERT_EQ(back.childCount, root.childCount);
    const YElement* original = root.firstChild;
    size_t e = 0;
    for (const YElement* child = back.firstChild; child != nullptr; child = child->nextSibling, ++e) {
        EXPECT_EQ(child->name.ToU16String(), original->name.ToU16String());
        const AttributeNode* node = child->firstAttribute;
        for (int k : expected[e]) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->key.GetNameString().ToU16String(), names[k]);
            EXPECT_EQ(node->key.GetHash(), HashKeyName(YString(names[k])));
            EXPECT_EQ(node->value.ToInt(), k);
            node = node->nextNode;
        }
        // The list must end here: an extra node would mean that the reader added or split an
        // attribute.
        EXPECT_EQ(node, nullptr);
        original = original->nextSibling;
    }
}

// --- the reader against cut data ------------------------------------------------------------------

namespace {

// A document with every value kind, names repeated (found again by the reader) and names that
// are long, not plain or hold a blank.
void FillEveryKind(YElement& root)
{
    root.name = "Root";
    for (int i = 0; i < 3; ++i) {
        // The middle child has a name that is not ASCII, so the plain name Element is met again
        // after a different one.
        YElement* e = root.AddChild(i == 1 ? YString(u"Gr\u00F6\u00DFe") : YString("Element"));
        // The four integers each need their full width: -3000 does not fit in 8 bits, 123456789
        // not in 16 and 1 << 40 not in 32. Smaller numbers would be written in a narrower form and
        // leave a kind untested.
        e->SetAttribute(YKey("i8"), YVariant(int8_t(-5)));
        e->SetAttribute(YKey("i16"), YVariant(int16_t(-3000)));
        e->SetAttribute(YKey("i32"), YVariant(int32_t(123456789)));
        e->SetAttribute(YKey("i64"), YVariant(int64_t(1) << 40));
        e->SetAttribute(YKey("f"), YVariant(1.5f));
        e->SetAttribute(YKey("d"), YVariant(2.25));
        e->SetAttribute(YKey("plain"), YVariant("short"));
        e->SetAttribute(YKey("longplainnamethatisnotcached"), YVariant(YString(std::u16string(70, u'p'))));
        e->SetAttribute(YKey(YString(u"with blank")), YVariant(YString(u"caf\u00E9 \u20AC")));
        YVariant stored;
        stored.SetStoredBuffer("\x01\x02\x03", 3, YVariant::CompressionNone);
        e->SetAttribute(YKey("buffer"), stored);
        e->value = YVariant(YString(u"Stra\u00DFe f\u00FCr 12,50\u20AC"));
        e->AddChild("Inner")->value = YVariant(int32_t(i));
    }
}

}  // namespace

// The document loads back to the same bytes; every shorter part of it (cut at every field edge and
// inside every field) fails with an exception, never reading past what is there.
TEST(ElementFilesRead, EveryCutOfADocumentFails)
{
    YElement document;
    FillEveryKind(document);
    const std::string whole = SaveYbx(document);
    {
        YElement back;
        LoadBytes(back, whole);
        // An attribute name read back loses its blank.
        std::string expected = whole;
        // The blank is the character after the four letters of with, at offset 4. Erasing it gives
        // withblank, which the search no longer matches, so the loop ends once all three children
        // are done.
        for (size_t at = expected.find("with blank"); at != std::string::npos; at = expected.find("with blank"))
            expected.erase(at + 4, 1);
        EXPECT_EQ(SaveYbx(back), expected);
    }
    // Stops one short of the full size, because the complete document is the one that loads. Even
    // the longest cut lacks the closing '~' and has to fail.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Only the cut bytes are in the buffer, so a read past them is a fault the sanitizer sees.
        YMemoryStream stream;
        Fill(stream, whole.substr(0, cut));
        YElement back;
        // Only the type is checked, since the message depends on the field in which the cut falls.
        EXPECT_THROW(back.LoadYBX(stream), YException);
    }
}

// Names the reader has seen, met again with fewer than 16 bytes after them (found without the
// cache) and with more (found in it), in elements and attributes, keep their names and hashes.
TEST(ElementFilesNames, RepeatedNamesNearTheEndOfTheData)
{
    // Lengths 1, 2, 3, 7, 15 and 16, the last two lying on either side of the cached length.
    for (const char* name : {"a", "ab", "abc", "Version", "abcdefghijklmno", "abcdefghijklmnop"}) {
        for (int repeats = 1; repeats <= 3; ++repeats) {
            SCOPED_TRACE(testing::Message() << name << " x" << repeats);
            const std::string n0 = std::string(name) + std::string(1, '\0');
            std::string document = Magic + Bytes({'X', 'R', 0});
            // The repeats move the first names away from the end. For the name a, 12 bytes follow
            // the first child's name with one repeat, and 30 with three.
            for (int r = 0; r < repeats; ++r)
                document += "X" + n0 + "A" + n0 + Bytes({'1', 7, '/'});
            // The root's own attribute comes last, with three bytes after its name, and has the
            // value 9 to tell it from the 7 of the children.
            document += "A" + n0 + Bytes({'1', 9, '~'});
            YElement root;
            LoadBytes(root, document);
            ASSERT_EQ(root.childCount, repeats);
            // The names are plain ASCII, for which one character per byte and UTF-8 decoding give
            // the same result.
            const YString expected = YString::FromLatin1(name, static_cast<int32_t>(std::strlen(name)));
            for (const YElement* child = root.firstChild; child != nullptr; child = child->nextSibling) {
                EXPECT_EQ(child->name.ToU16String(), expected.ToU16String());
                ASSERT_NE(child->firstAttribute, nullptr);
                EXPECT_EQ(child->firstAttribute->key.GetNameString().ToU16String(), expected.ToU16String());
                EXPECT_EQ(child->firstAttribute->key.GetHash(), HashKeyName(expected));
                EXPECT_EQ(child->firstAttribute->value.ToInt(), 7);
            }
            ASSERT_NE(root.firstAttribute, nullptr);
            EXPECT_EQ(root.firstAttribute->key.GetNameString().ToU16String(), expected.ToU16String());
            EXPECT_EQ(root.firstAttribute->key.GetHash(), HashKeyName(expected));
            EXPECT_EQ(root.firstAttribute->value.ToInt(), 9);
        }
    }
}
