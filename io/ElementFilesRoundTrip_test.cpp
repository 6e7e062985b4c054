/*
 * Google Tests that write YElement trees as YBX, XML and base64 text, load them back and compare
 * the result with the source tree. BuildFullTree supplies a tree with many value kinds, AllForms
 * supplies the writers as functions returning bytes, and ExpectSameTree walks source and result in
 * step, with a looser rule for element text that went through XML. Bytes travel through
 * YMemoryStream: Contents takes them out, Fill puts them into a new stream and rewinds it for the
 * reader. The tests share one process-wide switch, YElement::disableYBX, which turns YBX output
 * into XML, so a test that sets it must set it back. The compression streams have to be bound
 * before anything is deflated, which the fixture does before each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CompressionStream.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "core/testsupport/TextConversions.h"
#include "text/Base64.h"
#include "text/ElementFiles.h"
#include "text/YElement.h"
#include "text/YVariant.h"
#include "core/CoreTestHelpers.h"

using testsupport::Utf8;

// Element trees through every file form, with the compression streams bound.

namespace {

std::string Contents(YMemoryStream& stream)
{
    // The length is passed explicitly because the packed and binary forms contain zero bytes, at
    // which a plain C string would end. The whole buffer is taken, so callers need no seek after
    // writing.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Expects a newly made stream: the bytes are written at the current position, and nothing old is
// removed first.
void Fill(YMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position behind the last byte, so without this a reader would start at
    // the end and find nothing.
    stream.Seek(0, YStream::FromStart);
}

using coretest::Thrown;

// Gives n repeatable bytes that pack well but are not one unbroken cycle: a 14-character phrase
// repeats, and its characters move up by 0, 1 or 2 in turn every 997 bytes. At i = 997 the index
// is 997 % 14 = 3, the letter 'm', and the shift is 1, so 'n' is stored. For n below 998 there is
// no shift at all.
std::string Compressible(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>("element files "[i % 14] + (i / 997) % 3));
    return s;
}

std::string DeflateBytes(const std::string& plain)
{
    // Declared before the writer so that it is destroyed after it; the writer refers to this
    // stream.
    YMemoryStream packed;
    std::unique_ptr<YCompressionStream> writer = CreateDeflateStream(packed, true, 100);
    writer->Write(plain.data(), static_cast<int64_t>(plain.size()));
    // The writer is still alive when the result is read below, so the end of the deflate stream
    // has to be forced out here; otherwise the returned bytes could be incomplete.
    writer->Finish();
    return Contents(packed);
}

// Every value kind, texts above 255 and with surrogate pairs, the three buffer kinds, empty
// texts, repeated attribute and element names.
void BuildFullTree(YElement& root)
{
    root.name = "Database";
    root.SetAttribute("Version", YVariant(int32_t{3}));
    root.value = YVariant(YString(u"root text"));

    // The integers cover widths from 8 to 64 bits. 1 << 40 and -9000000000 do not fit in 32 bits,
    // while i64small is a 64-bit value that would fit in 8. A reader may return a narrower kind,
    // because the tree comparison looks at values and not at kinds.
    YElement* numbers = root.AddChild("Numbers");
    numbers->AppendAttribute("i8", YVariant(int8_t{-5}));
    numbers->AppendAttribute("i16", YVariant(int16_t{-300}));
    numbers->AppendAttribute("i32", YVariant(int32_t{100000}));
    numbers->AppendAttribute("i64", YVariant(int64_t{1} << 40));
    numbers->AppendAttribute("i64small", YVariant(int64_t{7}));
    numbers->AppendAttribute("min64", YVariant(INT64_MIN));
    numbers->AppendAttribute("flag", YVariant(true));
    // 0.5 and -3.25 are exact in binary, while -0.1 below is not, so that one needs enough digits
    // in the text forms to come back as the same double.
    numbers->AppendAttribute("f", YVariant(0.5f));
    numbers->AppendAttribute("f2", YVariant(-3.25f));
    numbers->AppendAttribute("d", YVariant(1e20));
    numbers->AppendAttribute("d2", YVariant(-0.1));
    numbers->value = YVariant(int64_t{-9000000000});

    YElement* texts = root.AddChild("Texts");
    texts->AppendAttribute("latin", YVariant(YString(u"Größe ä")));
    texts->AppendAttribute("wide", YVariant(YString(u"€ 日本 \U0001D11E\U0001F600")));
    texts->AppendAttribute("empty", YVariant(YString()));
    // Attributes are compared exactly even after XML, so the line break, the double blank and the
    // markup characters all have to survive escaping.
    texts->AppendAttribute("lines", YVariant(YString(u"one\ntwo  three <&>\"'")));
    // Two attributes share a name and a third differs only in case. ExpectSameTree pairs
    // attributes by position, so merging or reordering them would fail the test.
    texts->AppendAttribute("same", YVariant(1));
    texts->AppendAttribute("same", YVariant(2));
    texts->AppendAttribute("SAME", YVariant(YString(u"three")));
    // The run of three blanks is compared exactly for the YBX forms, but only after Collapsed for
    // XML, since this is an element value.
    texts->value = YVariant(YString(u"Wide \U0001F600 value € with   blanks"));

    YElement* buffers = root.AddChild("Buffers");
    const std::string raw = Compressible(300);
    buffers->AppendAttribute("raw", YVariant())
        ->value.SetStoredBuffer(raw.data(), static_cast<int64_t>(raw.size()), YVariant::CompressionNone);
    // SetStoredBuffer is given bytes already in the form its last argument names, so the 5000
    // plain bytes are deflated first. SetBuffer below is handed the plain bytes instead.
    const std::string deflated = DeflateBytes(Compressible(5000));
    buffers->AppendAttribute("deflate", YVariant())
        ->value.SetStoredBuffer(deflated.data(), static_cast<int64_t>(deflated.size()), YVariant::CompressionDeflate);
    const std::string big = Compressible(70000);
    buffers->AppendAttribute("zstd", YVariant())->value.SetBuffer(big.data(), static_cast<int64_t>(big.size()), true);
    buffers->AddChild("Blob")->value.SetBuffer(raw.data(), static_cast<int64_t>(raw.size()), false);

    for (int i = 0; i < 3; ++i) {
        YElement* item = root.AddChild("Item");
        item->SetAttribute("n", i);
        // The child has the same name as its parent, so a reader that matched elements by name
        // alone and not by nesting would build a different tree.
        item->AddChild("Item")->value = YVariant(YString(u"nested"));
        item->AddChild("Empty");
    }
    // Both the element name and the attribute key go beyond ASCII, and the euro sign beyond 255,
    // so names are tested for wide text as well as values.
    root.AddChild(YString(u"Ünïcode€"))->SetAttribute(YKey(YString(u"Schlüssel")), YVariant(YString(u"Wert")));
}

// The XML reader collapses blanks in element values and trims them.
std::u16string Collapsed(const std::u16string& text)
{
    std::u16string out;
    // Remembers a run of blanks instead of writing it at once. The blank is written only when
    // another character follows, which drops runs at the end, and only when out already has text,
    // which drops runs at the start: "  a \n b " becomes "a b".
    bool blank = false;
    for (char16_t c : text) {
        // Every UTF-16 unit up to 32 counts as blank, so tabs and line breaks are folded too; a
        // no-break space (160) is kept.
        if (c <= 32) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out.push_back(u' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

void ExpectSameValue(const YVariant& expected, const YVariant& actual, bool elementValue, bool xml,
                     const std::string& where)
{
    // Only element values that went through XML get the loose comparison, and both sides are
    // collapsed so that the blanks of the source do not count. Numbers take this path too once
    // they come back as text. Buffers are left out and go to Compare, as do attributes.
    if (elementValue && xml && (expected.IsText() || actual.IsText()) && !expected.IsBuffer()) {
        EXPECT_EQ(Collapsed(expected.ToText().ToU16String()), Collapsed(actual.ToText().ToU16String())) << where;
        return;
    }
    // The texts are cut to 80 characters because a buffer of 70000 bytes would otherwise flood the
    // failure message.
    EXPECT_EQ(expected.Compare(actual), 0)
        << where << ": " << Utf8(expected.ToText()).substr(0, 80) << " / " << Utf8(actual.ToText()).substr(0, 80);
}

// Same names, attribute order, child order and values, walking both trees side by side.
void ExpectSameTree(const YElement& expected, const YElement& actual, bool xml, const std::string& form)
{
    // An explicit stack replaces recursion, so the depth of the tree does not use up the call
    // stack. Children are visited last first, but each pair is formed by position, so child order
    // is still checked.
    std::vector<std::pair<const YElement*, const YElement*>> pending{{&expected, &actual}};
    while (!pending.empty()) {
        // The pair is copied out before pop_back; a reference into the vector would dangle after
        // it.
        auto [e, a] = pending.back();
        pending.pop_back();
        const std::string where = form + " " + Utf8(e->name);
        ASSERT_EQ(e->name.ToU16String(), a->name.ToU16String()) << where;
        ExpectSameValue(e->value, a->value, true, xml, where + " value");
        // Must come before the loop, which tests only x for the end: with unequal lists y could
        // become null and be dereferenced. The child count below guards its loop in the same way.
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(e->attributeCount, a->attributeCount) << where;
        for (const AttributeNode *x = e->firstAttribute, *y = a->firstAttribute; x != nullptr;
             x = x->nextNode, y = y->nextNode) {
            const std::string at = where + "@" + Utf8(x->key.GetNameString());
            ASSERT_EQ(x->key.GetNameString().ToU16String(), y->key.GetNameString().ToU16String()) << at;
            ExpectSameValue(x->value, y->value, false, xml, at);
        }
        ASSERT_EQ(e->childCount, a->childCount) << where;
        for (const YElement *x = e->firstChild, *y = a->firstChild; x != nullptr;
             x = x->nextSibling, y = y->nextSibling) {
            // Checks the upward link as well, which a walk through firstChild and nextSibling
            // would never notice.
            ASSERT_EQ(y->parent, a) << where;
            pending.emplace_back(x, y);
        }
    }
}

// One way of writing a tree to bytes. The xml flag tells the checks to expect XML's losses:
// collapsed blanks in element text and attributes that come back as text.
struct Form {
    const char* name;
    std::function<std::string(const YElement&)> save;
    bool xml;
};

std::vector<Form> AllForms()
{
    // Turns a function that writes to a stream into one that returns the bytes, so stream writers
    // and ToBase64Text fit the same save signature. The writer is captured by value because the
    // returned function outlives this call.
    const auto through = [](auto write) {
        return [write](const YElement& tree) {
            YMemoryStream memory;
            write(tree, memory);
            return Contents(memory);
        };
    };
    return {
        {"YBX", through([](const YElement& t, YMemoryStream& m) { t.SaveYBX(m, false); }), false},
        {"deflated YBX", through([](const YElement& t, YMemoryStream& m) { t.SaveYBX(m, true); }), false},
        {"XML", through([](const YElement& t, YMemoryStream& m) { t.WriteXML(m, XmlLayout::Indented); }), true},
        {"deflated XML", through([](const YElement& t, YMemoryStream& m) { t.WriteXML(m, XmlLayout::Deflated); }),
         true},
        {"base64 text", [](const YElement& t) { return Utf8(t.ToBase64Text()); }, false},
    };
}

class ElementFilesRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { BindCompressionStreams(); }
    // The switch is static and would outlive a test that ended early while it was on; later tests
    // would then write XML where they expect YBX.
    void TearDown() override { YElement::disableYBX = false; }
};

}  // namespace

TEST_F(ElementFilesRoundTrip, EveryFormLoadsBackTheSameTree)
{
    YElement tree;
    BuildFullTree(tree);
    for (const Form& form : AllForms()) {
        YMemoryStream stream;
        Fill(stream, form.save(tree));
        // The target starts with a name and an attribute of its own, so a Load that added to the
        // element instead of replacing its contents would fail on the name or the attribute count.
        YElement back("Old");
        back.SetAttribute("stale", 1);
        back.Load(stream);
        ExpectSameTree(tree, back, form.xml, form.name);

        // '$' and base64 of any form is a form too.
        YMemoryStream text;
        // Load has already moved the position, hence the rewind. For the base64 form this wraps
        // text that is itself '$' and base64, so Load has to unwrap two layers.
        Fill(text, Utf8(Base64EncodeStream(stream, {.rewind = true, .dollar = true})));
        YElement again;
        again.Load(text);
        ExpectSameTree(tree, again, form.xml, std::string("$ ") + form.name);
    }
}

TEST_F(ElementFilesRoundTrip, DeflatedFormsAreZlibStreams)
{
    YElement tree;
    BuildFullTree(tree);
    for (bool xml : {false, true}) {
        YMemoryStream packed;
        if (xml)
            tree.WriteXML(packed, XmlLayout::Deflated);
        else
            tree.SaveYBX(packed, true);
        const std::string bytes = Contents(packed);
        ASSERT_GE(bytes.size(), 2u);
        // The casts matter: where char is signed, 0xDA reads as -38 and would never equal 218.
        EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x78);  // zlib header, level 9
        EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xDA);

        packed.Seek(0, YStream::FromStart);
        std::unique_ptr<YCompressionStream> expander = CreateDeflateStream(packed, false, 100);
        YMemoryStream plain;
        // The limit is simply larger than any content, so the copy runs to the end of the expanded
        // data.
        CopyStream(*expander, plain, INT64_MAX);
        const std::string inside = Contents(plain);
        if (xml) {
            EXPECT_EQ(inside.rfind("<?xml", 0), 0u);
        } else {
            // The length 4 is spelled out because the marker begins with a zero byte; without it
            // the string would be empty.
            EXPECT_EQ(inside.substr(0, 4), std::string("\0YBX", 4));
        }
    }
}

TEST_F(ElementFilesRoundTrip, DamagedCompressedFilesThrowAndLeaveTheElementEmpty)
{
    YElement tree;
    BuildFullTree(tree);
    YMemoryStream ybx;
    tree.SaveYBX(ybx, true);
    YMemoryStream xml;
    tree.WriteXML(xml, XmlLayout::Deflated);
    const std::string deflatedYbx = Contents(ybx);
    const std::string deflatedXml = Contents(xml);
    // Half a file loses compressed data. Removing only the last byte damages just the checksum
    // that closes a zlib stream, so the third case shows that a reader must not accept data whose
    // end it could not verify.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"deflated XML cut in half", deflatedXml.substr(0, deflatedXml.size() / 2)},
        {"deflated YBX cut in half", deflatedYbx.substr(0, deflatedYbx.size() / 2)},
        {"deflated YBX without its last byte", deflatedYbx.substr(0, deflatedYbx.size() - 1)},
    };
    for (const auto& [what, bytes] : cases) {
        YMemoryStream stream;
        Fill(stream, bytes);
        YElement element("Keep");
        element.SetAttribute("a", 1);
        element.AddChild("c");
        const YException e = Thrown([&] { element.Load(stream); });
        EXPECT_EQ(Utf8(e.message), "Invalid file contents. The data is neither YBX nor XML.") << what;
        EXPECT_EQ(e.code, 256) << what;
        // A failed Load clears attributes, children and value but leaves the element's own name,
        // so "empty" does not include the name.
        EXPECT_EQ(Utf8(element.name), "Keep") << what;
        EXPECT_EQ(element.attributeCount, 0) << what;
        EXPECT_EQ(element.childCount, 0) << what;
        EXPECT_TRUE(element.value.IsEmpty()) << what;

        // ReadYBX reports what it found instead.
        stream.Seek(0, YStream::FromStart);
        EXPECT_EQ(Utf8(Thrown([&] { element.ReadYBX(stream); }).message), "Not an YBX file.") << what;
    }
}

TEST_F(ElementFilesRoundTrip, FilesThroughSaveAndLoadFile)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "elementroundtrip_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and dir can be
    // copied only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const auto read = [&](const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };

    YElement tree;
    BuildFullTree(tree);
    struct Case {
        const char* file;
        bool deflate;
        bool disableYbx;
        bool xml;
    };
    // In all four rows xml equals disableYbx: the switch alone decides the format, and deflate
    // only adds the packing around it.
    for (const Case& c : {Case{"plain.ybx", false, false, false}, Case{"packed.ybx", true, false, false},
                          Case{"plain.xml", false, true, true}, Case{"packed.xml", true, true, true}}) {
        YElement::disableYBX = c.disableYbx;
        tree.Save(PathFromSystem(dir + "/" + c.file), c.deflate);
        // Turned off before LoadFile, so the XML files are read back while YBX output is enabled;
        // loading must not depend on the state the file was saved in.
        YElement::disableYBX = false;

        // With the switch on, the file is XML (deflated: a zlib stream holding XML).
        const std::string bytes = read(c.file);
        if (c.disableYbx && !c.deflate) {
            EXPECT_EQ(bytes.rfind("<?xml", 0), 0u) << c.file;
        }
        if (c.deflate) {
            YMemoryStream packed;
            Fill(packed, bytes);
            std::unique_ptr<YCompressionStream> expander = CreateDeflateStream(packed, false, 100);
            YMemoryStream plain;
            CopyStream(*expander, plain, INT64_MAX);
            // rfind with position 0 can match only at the start, so this tests for a prefix
            // without searching the whole text.
            EXPECT_EQ(Contents(plain).rfind(c.xml ? "<?xml" : std::string("\0YBX", 4), 0), 0u) << c.file;
        }

        YElement back;
        back.LoadFile(PathFromSystem(dir + "/" + c.file));
        ExpectSameTree(tree, back, c.xml, c.file);
    }

    // ToBase64Text follows the switch as well: deflated XML inside.
    YElement::disableYBX = true;
    // The switch is on only around this call, as it affects what is written. The comparison below
    // then has to use the XML rule although the outer form is base64.
    const YString text = tree.ToBase64Text();
    YElement::disableYBX = false;
    YMemoryStream stream;
    Fill(stream, Utf8(text));
    YElement back;
    back.Load(stream);
    ExpectSameTree(tree, back, true, "base64 of deflated XML");

    // The error_code overload keeps a failed cleanup from throwing and failing the test. Failed
    // checks in ExpectSameTree return only from that helper, so this point is still reached after
    // them.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(ElementFilesRoundTrip, LargeTreeRoundTripsThroughDeflate)
{
    YElement tree("Index");
    // Makes 6001 elements: the root and 3000 packages with one Version each. The text length runs
    // from 0 to 199, so every 200th Version has an empty text.
    for (int i = 0; i < 3000; ++i) {
        YElement* e = tree.AddChild("Package");
        e->SetAttribute("id", i);
        e->SetAttribute("name", YVariant(YString(u"Package ü ") + YString::FromLatin1(std::to_string(i).c_str())));
        e->AddChild("Version")->value = YVariant(YString(std::u16string(static_cast<size_t>(i % 200), u'é')));
    }
    YMemoryStream packed;
    tree.SaveYBX(packed, true);
    packed.Seek(0, YStream::FromStart);
    YElement back;
    // Calls ReadYBX directly instead of Load, so this also shows that the YBX reader expands
    // deflated input by itself.
    back.ReadYBX(packed);
    ExpectSameTree(tree, back, false, "large deflated YBX");
}

namespace {

// The kind a YBX file gives back: integers in the narrowest kind that holds them, every other
// kind as it was.
VariantKind KindAfterYbx(const YVariant& value)
{
    if (!value.IsInteger())
        return value.GetKind();
    const int64_t n = value.ToInt64();
    // Ranges are tried from narrow to wide with both ends included: -128 stays Int8, -300 becomes
    // Int16, an Int32 holding 5 becomes Int8, and -9000000000 fails all three tests and stays
    // Int64.
    if (n >= INT8_MIN && n <= INT8_MAX)
        return VariantKind::Int8;
    if (n >= INT16_MIN && n <= INT16_MAX)
        return VariantKind::Int16;
    if (n >= INT32_MIN && n <= INT32_MAX)
        return VariantKind::Int32;
    return VariantKind::Int64;
}

YVariant StoredBuffer(const std::string& bytes, uint8_t compression)
{
    YVariant v;
    v.SetStoredBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), compression);
    return v;
}

}  // namespace

// Each value kind, with the values at the edges of their text and binary forms, both as an
// element's own value and as an attribute, through every form.
TEST_F(ElementFilesRoundTrip, EveryKindAsValueAndAttributeInEveryForm)
{
    YVariant zstd;
    const std::string big = Compressible(70000);
    zstd.SetBuffer(big.data(), static_cast<int64_t>(big.size()), true);
    struct Case {
        const char* name;
        YVariant value;
    };
    // The values are checked with Compare directly, without Collapsed, so the texts here must have
    // no leading, trailing or repeated blanks, or the XML forms would fail. The NaN case needs
    // Compare to return 0 for two NaNs, unlike ==.
    const std::vector<Case> cases = {
        {"Int8 min", YVariant(int8_t{-128})},
        {"Int16", YVariant(int16_t{-300})},
        {"Int32 narrow", YVariant(int32_t{5})},
        {"Int32", YVariant(int32_t{100000})},
        {"Int32 min", YVariant(INT32_MIN)},
        {"Int64 max", YVariant(INT64_MAX)},
        {"Int64 min", YVariant(INT64_MIN)},
        {"Int64 wide", YVariant(int64_t{-9000000000})},
        {"true", YVariant(true)},
        {"false", YVariant(false)},
        {"Float inexact", YVariant(0.1f)},
        {"Float max", YVariant(-std::numeric_limits<float>::max())},
        {"Float denormal", YVariant(std::numeric_limits<float>::denorm_min())},
        {"Float infinity", YVariant(std::numeric_limits<float>::infinity())},
        {"Double third", YVariant(1.0 / 3.0)},
        {"Double negative zero", YVariant(-0.0)},
        {"Double denormal", YVariant(1e-310)},
        {"Double max", YVariant(std::numeric_limits<double>::max())},
        {"Double -infinity", YVariant(-std::numeric_limits<double>::infinity())},
        {"Double NaN", YVariant(std::numeric_limits<double>::quiet_NaN())},
        {"Text wide", YVariant(YString(u"\u20ac \U0001F600 \u00fc \uFFFD\uE000"))},
        {"Text like a buffer", YVariant(YString(u"$YWJj"))},
        {"Text like markup", YVariant(YString(u"&amp;&#10;<a/>]]><!-- x -->"))},
        {"Text long", YVariant(YString(std::u16string(5000, u'\u00e9')))},
        {"raw buffer", StoredBuffer(std::string("\0\1\xff~", 4), YVariant::CompressionNone)},
        {"deflate buffer", StoredBuffer(DeflateBytes(Compressible(3000)), YVariant::CompressionDeflate)},
        {"Zstandard buffer", zstd},
    };
    YElement tree("Values");
    for (const Case& c : cases) {
        // All children share one name and are told apart by position alone, so the loop over the
        // loaded tree must go through cases in this same order.
        YElement* child = tree.AddChild("V");
        child->value = c.value;
        child->AppendAttribute("a", c.value);
    }
    // Empty values: an empty text or buffer as an element value is not written and comes back
    // as the empty text; as an attribute it is kept.
    YElement* empty = tree.AddChild("Empty");
    empty->AppendAttribute("text", YVariant(YString()));
    empty->AppendAttribute("buffer", StoredBuffer(std::string(), YVariant::CompressionNone));
    empty->value = StoredBuffer(std::string(), YVariant::CompressionNone);

    for (const Form& form : AllForms()) {
        YMemoryStream stream;
        Fill(stream, form.save(tree));
        YElement back;
        back.Load(stream);
        // The extra one is the Empty element. Stopping here on a wrong count keeps the sibling
        // walk below from running into a null pointer.
        ASSERT_EQ(back.childCount, static_cast<int32_t>(cases.size()) + 1) << form.name;
        const YElement* child = back.firstChild;
        for (const Case& c : cases) {
            const std::string where = std::string(form.name) + " " + c.name;
            ASSERT_EQ(child->attributeCount, 1) << where;
            const YVariant& attribute = child->firstAttribute->value;
            EXPECT_EQ(child->value.Compare(c.value), 0)
                << where << " value " << Utf8(child->value.ToText()).substr(0, 60);
            EXPECT_EQ(attribute.Compare(c.value), 0)
                << where << " attribute " << Utf8(attribute.ToText()).substr(0, 60);
            // An XML attribute carries no kind, so even numbers return as text and only Compare
            // ties them to the source. The YBX forms, base64 included, must also keep the kind and
            // the buffer's compression.
            if (form.xml) {
                EXPECT_EQ(attribute.GetKind(), VariantKind::Text) << where;
            } else {
                EXPECT_EQ(child->value.GetKind(), KindAfterYbx(c.value)) << where;
                EXPECT_EQ(attribute.GetKind(), KindAfterYbx(c.value)) << where;
                EXPECT_EQ(attribute.GetCompression(), c.value.GetCompression()) << where;
            }
            child = child->nextSibling;
        }
        // After the loop child stands on the element behind the last case, which is Empty.
        ASSERT_EQ(child->attributeCount, 2) << form.name;
        EXPECT_TRUE(child->value.IsText()) << form.name;
        EXPECT_TRUE(child->value.IsEmpty()) << form.name;
        EXPECT_TRUE(child->firstAttribute->value.IsText()) << form.name;
        EXPECT_TRUE(child->firstAttribute->value.IsEmpty()) << form.name;
        EXPECT_EQ(child->firstAttribute->nextNode->value.GetKind(), form.xml ? VariantKind::Text : VariantKind::Buffer)
            << form.name;
        // XML holds a buffer as '$' and its base64, so an empty one comes back as the text "$".
        EXPECT_EQ(child->firstAttribute->nextNode->value.Compare(empty->firstAttribute->nextNode->value), 0)
            << form.name;
        // This holds for the YBX forms too, where the value is still a buffer: the text of an
        // empty buffer is also "$".
        EXPECT_EQ(Utf8(child->firstAttribute->nextNode->value.ToText()), "$") << form.name;
    }
}

// The text form is '$' and the base64 of the deflated YBX file.
TEST_F(ElementFilesRoundTrip, Base64TextIsDollarAndDeflatedYbx)
{
    YElement tree;
    BuildFullTree(tree);
    const std::string text = Utf8(tree.ToBase64Text());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '$');
    // The search starts at 1 to skip the '$'. The allowed set has '-' but no '/', and no line
    // breaks, so any of those left out would fail here.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-=", 1),
              std::string::npos);
    YMemoryStream decoded;
    Base64Decode(decoded, std::string_view(text).substr(1), false);
    YMemoryStream ybx;
    tree.SaveYBX(ybx, true);
    // Compares bytes, not trees, so it also requires that saving the same tree twice gives
    // identical output.
    EXPECT_EQ(Contents(decoded), Contents(ybx));
}
