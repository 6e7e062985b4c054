// YElement::Load on arbitrary bytes: YBX, XML, their deflated forms, '$' and base64 of any.
// A tree that loads is saved in every form and loaded back:
//  - plain YBX, deflated YBX and "$" + base64 must give the same tree. Texts are compared
//    without the characters that the UTF-8 form cannot carry: unpaired surrogates (dropped by
//    the encoder) and, in values, the byte-order mark (dropped by the decoder wherever it
//    stands);
//  - XML (indented, compact and deflated) carries every value as its text; the reader drops
//    every carriage return and the zero characters of attribute values, and collapses the
//    blanks of an element's own text (every run of codes up to 32 but the line feed, which is
//    written as an entity, becomes one space; none, line feeds included, at the ends). The
//    tree read back must equal the tree under those rules. A tree that the writer refuses must
//    hold a name that CheckXmlName refuses. What XML read back is then saved as XML again and
//    must read back exactly the same (the form is a fixed point).
// Where the processor has the wide text kernels, the plain reader must read what the wide one
// reads (or refuse it with the same message), and the plain writer write the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"
#include "text/YVariant.h"

namespace {

[[noreturn]] void Fail(const char* what, const YString& detail, bool throughXml = false)
{
    std::fprintf(stderr, "fuzz_element_load: %s%s (%s)\n", throughXml ? "XML: " : "", what,
                 detail.ToUTF8StdString().c_str());
    std::abort();
}

template <class Text>
std::u16string Comparable(const Text& text, bool dropByteOrderMark)
{
    std::u16string out;
    const int32_t n = text.Length();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text.CharAt(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char16_t next = text.CharAt(i + 1);
            if (i + 1 < n && next >= 0xDC00 && next <= 0xDFFF) {
                out.push_back(c);
                out.push_back(next);
                ++i;
            }
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            continue;
        if (dropByteOrderMark && c == 0xFEFF)
            continue;
        out.push_back(c);
    }
    return out;
}

bool SameValue(const YVariant& a, const YVariant& b)
{
    // Empty texts and empty buffers are not written for an element's value.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    // Integers are written in the narrowest form that holds them, so a file that used a wider
    // code reads back in a narrower kind: the number must be the same.
    if (a.IsInteger() || b.IsInteger())
        return a.IsInteger() && b.IsInteger() && a.ToInt64() == b.ToInt64();
    if (a.GetKind() != b.GetKind())
        return false;
    if (a.IsText())
        return Comparable(a.GetText(), true) == Comparable(b.GetText(), true);
    if (a.IsBuffer()) {
        const YBuffer* x = a.GetBuffer();
        const YBuffer* y = b.GetBuffer();
        return a.GetCompression() == b.GetCompression() && x->GetSize() == y->GetSize() &&
               std::memcmp(x->GetData(), y->GetData(), static_cast<size_t>(x->GetSize())) == 0;
    }
    // Floating-point numbers keep their bits (NaN included).
    const uint64_t mask = a.GetKind() == VariantKind::Float ? 0xFFFFFFFFu : ~uint64_t{0};
    return (a.GetPayloadBits() & mask) == (b.GetPayloadBits() & mask);
}

// The text XML carries for a value (an attribute's empty buffer too: it is written as "$").
std::u16string XmlText(const YVariant& value)
{
    if (value.IsText())
        return Comparable(value.GetText(), true);
    return Comparable(value.ToText(), true);
}

// An attribute's text as the reader gives it back: carriage returns and zero characters are
// written as they are and the reader drops them.
std::u16string AttributeText(const YVariant& value)
{
    std::u16string out = XmlText(value);
    std::erase_if(out, [](char16_t c) { return c == u'\r' || c == 0; });
    return out;
}

// An element's own text as the reader gives it back: every run of blanks one space, none at the
// ends. A line feed is written as "&#10;", so it is no blank to the collapsing, but the trimming
// of the ends removes it; carriage returns are written as they are and dropped by the reader.
std::u16string Collapsed(const std::u16string& text)
{
    std::u16string out;
    bool blank = false;
    for (const char16_t c : text) {
        if (c == u'\r')
            continue;
        if (c <= 32 && c != u'\n') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out.push_back(u' ');
        blank = false;
        out.push_back(c);
    }
    // The ends are trimmed after the entities are replaced: line feeds go there too, and with
    // them the blank that a run between them left.
    const size_t first = out.find_first_not_of(u" \n");
    if (first == std::u16string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(u" \n") - first + 1);
}

// The same tree: exactly (the YBX forms), or as XML carries it (element texts collapsed, an empty
// value not written, attribute texts without the characters the reader drops).
void ExpectSameTree(const YElement& expected, const YElement& actual, bool throughXml = false)
{
    const auto sameElementValue = [&](const YVariant& e, const YVariant& a) {
        if (!throughXml)
            return SameValue(e, a);
        const std::u16string ownText = e.IsEmpty() ? std::u16string() : Collapsed(XmlText(e));
        return ownText == (a.IsEmpty() ? std::u16string() : XmlText(a));
    };
    const auto sameAttributeValue = [&](const YVariant& e, const YVariant& a) {
        return throughXml ? AttributeText(e) == XmlText(a) : SameValue(e, a);
    };
    std::vector<std::pair<const YElement*, const YElement*>> pending{{&expected, &actual}};
    while (!pending.empty()) {
        auto [e, a] = pending.back();
        pending.pop_back();
        if (Comparable(e->name, false) != Comparable(a->name, false))
            Fail("element name differs", e->name, throughXml);
        if (!sameElementValue(e->value, a->value))
            Fail("element value differs", e->name, throughXml);
        if (e->attributeCount != a->attributeCount)
            Fail("attribute count differs", e->name, throughXml);
        for (const AttributeNode *x = e->firstAttribute, *y = a->firstAttribute; x != nullptr;
             x = x->nextNode, y = y->nextNode) {
            if (y == nullptr)
                Fail("attribute list shorter than its count", e->name, throughXml);
            if (Comparable(x->key.GetName(), false) != Comparable(y->key.GetName(), false))
                Fail("attribute name differs", x->key.GetNameString(), throughXml);
            if (!sameAttributeValue(x->value, y->value))
                Fail("attribute value differs", x->key.GetNameString(), throughXml);
        }
        if (e->childCount != a->childCount)
            Fail("child count differs", e->name, throughXml);
        for (const YElement *x = e->firstChild, *y = a->firstChild; x != nullptr;
             x = x->nextSibling, y = y->nextSibling) {
            if (y == nullptr || y->parent != a)
                Fail("child list broken", e->name, throughXml);
            pending.emplace_back(x, y);
        }
    }
}

// True when some element or attribute name of the tree cannot be written as XML.
bool HoldsUnwritableName(const YElement& root)
{
    std::vector<const YElement*> pending{&root};
    while (!pending.empty()) {
        const YElement* e = pending.back();
        pending.pop_back();
        try {
            CheckXmlName(e->name, true);
            for (const AttributeNode* x = e->firstAttribute; x != nullptr; x = x->nextNode)
                CheckXmlName(x->key.GetNameString(), false);
        } catch (const YException&) {
            return true;
        }
        for (const YElement* c = e->firstChild; c != nullptr; c = c->nextSibling)
            pending.push_back(c);
    }
    return false;
}

void LoadBack(YElement& back, YMemoryStream& saved, const char* form)
{
    saved.Seek(0, YStream::FromStart);
    try {
        back.Load(saved);
    } catch (const YException& e) {
        Fail(form, e.message);
    }
}

// Runs f with the plain text kernels, then gives the wide ones back.
template <class F>
void WithPlainKernels(F&& f)
{
    const PlainTextKernels plain;
    f();
}

void CheckXmlForms(const YElement& tree)
{
    for (int layout = 0; layout < 3; ++layout) {
        const bool deflate = layout == 2;
        const bool compact = layout == 1;
        YMemoryStream saved;
        try {
            tree.WriteXML(saved, deflate ? XmlLayout::Deflated : compact ? XmlLayout::Compact : XmlLayout::Indented);
        } catch (const YException& e) {
            if (!HoldsUnwritableName(tree))
                Fail("a tree with writable names could not be saved as XML", e.message);
            return;
        }
        if (!deflate) {
            YMemoryStream plain;
            WithPlainKernels([&] { tree.WriteXML(plain, compact ? XmlLayout::Compact : XmlLayout::Indented); });
            if (plain.GetLength() != saved.GetLength() ||
                std::memcmp(plain.GetData(), saved.GetData(), static_cast<size_t>(saved.GetLength())) != 0)
                Fail("the plain writer wrote other bytes than the wide one", tree.name, true);
        }
        YElement back;
        LoadBack(back, saved, "the saved XML did not load");
        ExpectSameTree(tree, back, true);

        YMemoryStream again;
        try {
            back.WriteXML(again, deflate ? XmlLayout::Deflated : compact ? XmlLayout::Compact : XmlLayout::Indented);
        } catch (const YException& e) {
            Fail("a tree read from XML could not be saved as XML", e.message);
        }
        YElement backAgain;
        LoadBack(backAgain, again, "the XML saved again did not load");
        ExpectSameTree(back, backAgain);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;

    YElement plain;
    YString plainError;
    bool plainLoaded = true;
    WithPlainKernels([&] {
        YMemoryStream input(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        try {
            plain.Load(input);
        } catch (const YException& e) {
            plainLoaded = false;
            plainError = e.message;
        }
    });

    YMemoryStream input(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    YElement tree;
    try {
        tree.Load(input);
    } catch (const YException& e) {
        // A failed load leaves nothing but the name.
        if (tree.firstChild != nullptr || tree.firstAttribute != nullptr || !tree.value.IsEmpty())
            Fail("failed load left content", tree.name);
        if (plainLoaded || plainError != e.message)
            Fail("the plain reader did not refuse what the wide one refused", e.message);
        return 0;
    }
    if (!plainLoaded)
        Fail("the plain reader refused what the wide one read", plainError);
    ExpectSameTree(tree, plain);

    for (const bool deflate : {false, true}) {
        YMemoryStream saved;
        try {
            tree.SaveYBX(saved, deflate);
        } catch (const YException& e) {
            Fail("a loaded tree could not be saved as YBX", e.message);
        }
        YElement back;
        LoadBack(back, saved, deflate ? "the saved deflated YBX did not load" : "the saved YBX did not load");
        ExpectSameTree(tree, back);
    }
    {
        std::string text;
        try {
            text = tree.ToBase64Text().ToUTF8StdString();
        } catch (const YException& e) {
            Fail("a loaded tree could not be written as base64 text", e.message);
        }
        YMemoryStream saved(text.data(), static_cast<int64_t>(text.size()));
        YElement back;
        LoadBack(back, saved, "the base64 text did not load");
        ExpectSameTree(tree, back);
    }
    CheckXmlForms(tree);
    return 0;
}
