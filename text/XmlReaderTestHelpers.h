#pragma once
// Test helpers shared by the XML reader's tests (the tokenizer and markup engine, and the in-place
// reading): documents loaded from their bytes, trees compared, and a stream that keeps a document
// from the in-place reading. Header only, for test programs.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"

namespace xmlreadertest {

// The document's bytes in a plain memory stream, which is read in place first.
inline void LoadText(YElement& root, const std::string& bytes)
{
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, YStream::FromStart);
    root.LoadXML(stream);
}

inline std::string ValueOf(const YElement& e)
{
    return testsupport::Utf8(e.value.ToText());
}

// A memory stream of a derived kind: its documents go through the tokenizer and the markup
// engine, never the in-place reading.
class NotPlainMemoryStream : public YMemoryStream {};

// Names, attribute names and texts, values as text and children in order, without recursion.
inline void ExpectSameTree(const YElement& a, const YElement& b)
{
    std::vector<std::pair<const YElement*, const YElement*>> todo{{&a, &b}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        ASSERT_EQ(testsupport::Utf8(x->name), testsupport::Utf8(y->name));
        ASSERT_EQ(ValueOf(*x), ValueOf(*y)) << testsupport::Utf8(x->name);
        ASSERT_EQ(x->attributeCount, y->attributeCount);
        for (const AttributeNode *p = x->firstAttribute, *q = y->firstAttribute; p; p = p->nextNode, q = q->nextNode) {
            ASSERT_EQ(testsupport::Utf8(p->key.GetName()), testsupport::Utf8(q->key.GetName()));
            ASSERT_EQ(testsupport::Utf8(p->value.ToText()), testsupport::Utf8(q->value.ToText()));
        }
        ASSERT_EQ(x->childCount, y->childCount);
        for (const YElement *p = x->firstChild, *q = y->firstChild; p; p = p->nextSibling, q = q->nextSibling)
            todo.push_back({p, q});
    }
}

}  // namespace xmlreadertest
