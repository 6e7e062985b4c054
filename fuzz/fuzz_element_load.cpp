// YElement::Load on arbitrary bytes: YBX, XML, their deflated forms, '$' and base64 of any.
// A tree that loads is saved as YBX and must load back equal. Texts are compared without the
// characters that the UTF-8 form cannot carry: unpaired surrogates (dropped by the encoder) and,
// in values, the byte-order mark (dropped by the decoder wherever it stands).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/YElement.h"
#include "text/YVariant.h"

namespace {

[[noreturn]] void Fail(const char* what, const YString& detail) {
    std::fprintf(stderr, "fuzz_element_load: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

template <class Text>
std::u16string Comparable(const Text& text, bool dropByteOrderMark) {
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

bool SameValue(const YVariant& a, const YVariant& b) {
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

void ExpectSameTree(const YElement& expected, const YElement& actual) {
    std::vector<std::pair<const YElement*, const YElement*>> pending{{&expected, &actual}};
    while (!pending.empty()) {
        auto [e, a] = pending.back();
        pending.pop_back();
        if (Comparable(e->name, false) != Comparable(a->name, false))
            Fail("element name differs", e->name);
        if (!SameValue(e->value, a->value))
            Fail("element value differs", e->name);
        if (e->attributeCount != a->attributeCount)
            Fail("attribute count differs", e->name);
        for (const AttributeNode *x = e->firstAttribute, *y = a->firstAttribute; x != nullptr;
             x = x->nextNode, y = y->nextNode) {
            if (y == nullptr)
                Fail("attribute list shorter than its count", e->name);
            if (Comparable(x->key.GetName(), false) != Comparable(y->key.GetName(), false))
                Fail("attribute name differs", x->key.GetNameString());
            if (!SameValue(x->value, y->value))
                Fail("attribute value differs", x->key.GetNameString());
        }
        if (e->childCount != a->childCount)
            Fail("child count differs", e->name);
        for (const YElement *x = e->firstChild, *y = a->firstChild; x != nullptr; x = x->nextSibling, y = y->nextSibling) {
            if (y == nullptr || y->parent != a)
                Fail("child list broken", e->name);
            pending.emplace_back(x, y);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;

    YMemoryStream input(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    YElement tree;
    try {
        tree.Load(input);
    } catch (const YException&) {
        // A failed load leaves nothing but the name.
        if (tree.firstChild != nullptr || tree.firstAttribute != nullptr || !tree.value.IsEmpty())
            Fail("failed load left content", tree.name);
        return 0;
    }

    YMemoryStream saved;
    try {
        tree.SaveYBX(saved, false);
    } catch (const YException& e) {
        Fail("a loaded tree could not be saved as YBX", e.message);
    }
    saved.Seek(0, YStream::FromStart);
    YElement back;
    try {
        back.Load(saved);
    } catch (const YException& e) {
        Fail("the saved YBX did not load", e.message);
    }
    ExpectSameTree(tree, back);
    return 0;
}
