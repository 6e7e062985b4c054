#include "text/ChildIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The children the index reads: texts that differ only by accents or by case, a number, an
// empty name, one with a zero inside, one without the attribute, and another element name.
void AddChildren(YElement& parent)
{
    const auto add = [&parent](const char* element, const YVariant& name) {
        parent.AddChild(YString::FromLatin1(element))->SetAttribute("name", name);
    };
    add("item", YVariant(YString(u"T\u00eate \u00e0 t\u00eate")));
    add("Item", YVariant(YString(u"tete a tete")));
    add("item", YVariant(YString(u"Tete a tete")));  // the first one's text, folded
    add("other", YVariant(YString(u"Basalt")));
    add("item", YVariant(int32_t(42)));
    add("item", YVariant(YString(u"")));
    add("item", YVariant(YString(u"Ab\0cd", 5)));
    add("item", YVariant(YString(u"\u01fa")));  // A with ring and acute: folds to A
    parent.AddChild(YString("item"))->SetAttribute("other", YVariant(YString(u"Cobalt")));
}

// The index answers as the tree's search does, for every text: the search is the reference.
TEST(ChildAttributeIndexTest, FindsWhatTheSearchFinds)
{
    YElement parent;
    AddChildren(parent);
    const ChildAttributeIndex index(parent, YString("item"), "name");
    const std::vector<YString> queries = {YString(u"T\u00eate \u00e0 t\u00eate"),
                                          YString(u"Tete a tete"),
                                          YString(u"tete a tete"),
                                          YString(u"TETE A TETE"),
                                          YString(u"t\u00eate \u00e0 t\u00eate"),
                                          YString(u"Basalt"),
                                          YString(u"42"),
                                          YString(u"042"),
                                          YString(u""),
                                          YString(u"Ab"),
                                          YString(u"Ab\0xy", 5),
                                          YString(u"Abcd"),
                                          YString(u"A"),
                                          YString(u"\u00c5"),
                                          YString(u"a"),
                                          YString(u"Cobalt"),
                                          YString(u"missing")};
    for (const YString& query : queries) {
        SCOPED_TRACE(query.ToUTF8StdString());
        EXPECT_EQ(index.Find(query), parent.FindSubItemWithAttribute(YString("item"), "name", query));
    }
    // Spot checks of what the reference says, so that both cannot be wrong together.
    EXPECT_EQ(index.Find(YString(u"Tete a tete")), parent.firstChild);
    EXPECT_EQ(index.Find(YString(u"tete a tete")), parent.firstChild->nextSibling);
    EXPECT_EQ(index.Find(YString(u"TETE A TETE")), nullptr);
    EXPECT_EQ(index.Find(YString(u"Basalt")), nullptr);
    EXPECT_NE(index.Find(YString(u"42")), nullptr);
}

// GetOrAdd appends what is missing once, as the tree's own GetOrAdd does, and finds it after.
TEST(ChildAttributeIndexTest, GetOrAddAppendsWhatIsMissingOnce)
{
    YElement indexed, searched;
    AddChildren(indexed);
    AddChildren(searched);
    ChildAttributeIndex index(indexed, YString("item"), "name");
    for (const char16_t* name : {u"Cobalt", u"C\u00f3balt", u"COBALT", u"Tete a tete", u"Cobalt"}) {
        SCOPED_TRACE(YString(name).ToUTF8StdString());
        YElement* got = index.GetOrAdd(YString(name));
        YElement* expected = searched.GetOrAddSubItemWithAttribute(YString("item"), "name", YString(name));
        EXPECT_EQ(got->name.ToUTF8StdString(), expected->name.ToUTF8StdString());
        EXPECT_EQ(got->GetAttributeText("name").ToUTF8StdString(),
                  expected->GetAttributeText("name").ToUTF8StdString());
        EXPECT_EQ(got->nextSibling == nullptr, expected->nextSibling == nullptr);
    }
    int32_t a = 0, b = 0;
    for (const YElement* c = indexed.firstChild; c != nullptr; c = c->nextSibling)
        ++a;
    for (const YElement* c = searched.firstChild; c != nullptr; c = c->nextSibling)
        ++b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, 11);  // Cobalt and COBALT came new; C\u00f3balt is Cobalt
}

}  // namespace
