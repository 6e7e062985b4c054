/*
 * Checks the element tree against small trees written as text, where "r(a,b(x))" is an r holding a
 * and b and b holds x; Describe and Attributes turn the result back into text for comparison.
 * ExpectConsistent then walks the links, which a textual match alone would not prove right. Later
 * tests take the live counts of the pools and of the carved chunks before the work and compare
 * them once the trees are gone, so their baselines must be read first and other threads joined
 * before the final count. The last groups load carved trees, pass trees between threads, build
 * chains too deep for recursion and, under AddressSanitizer, touch released storage.
 */
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CarvedStorage.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/ElementTestHelpers.h"

namespace {

using elementtest::Attributes;
using elementtest::Build;
using elementtest::Describe;

// Runs the callable and gives back the text of the YException it throws. When nothing is thrown
// the placeholder is returned, so comparing with an expected message fails visibly instead of
// passing unnoticed. An exception of another type is not caught here and ends the test.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "(no exception)";
}

// Checks every link of a subtree: parents, both sibling directions, ends and counts.
void ExpectConsistent(const YElement& e)
{
    // An ASSERT in this void helper leaves only the current call, so a failure deep in the tree is
    // recorded while the callers above go on with their own checks.
    int32_t n = 0;
    const YElement* previous = nullptr;
    for (const YElement* c = e.firstChild; c != nullptr; c = c->nextSibling) {
        ASSERT_EQ(c->parent, &e);
        ASSERT_EQ(c->previousSibling, previous);
        // Children must come from ElementPool here. The element the check starts from is not
        // tested for it, since the roots of these tests usually live on the stack.
        ASSERT_TRUE(c->IsPooled());
        previous = c;
        ++n;
        // Recursive, one stack frame for each level, so it suits the small trees here and not the
        // 100000-level chains further down.
        ExpectConsistent(*c);
    }
    // For an empty list previous is still null and n is 0, so this also demands a null lastChild
    // and a count of 0.
    ASSERT_EQ(e.lastChild, previous);
    ASSERT_EQ(e.childCount, n);
    int32_t a = 0;
    const AttributeNode* previousNode = nullptr;
    for (const AttributeNode* node = e.firstAttribute; node != nullptr; node = node->nextNode) {
        ASSERT_EQ(node->previousNode, previousNode);
        // Key lookups compare the hash before the name, so a stored hash that disagreed with its
        // name would make the attribute impossible to find.
        ASSERT_EQ(node->key.GetHash(), HashKeyName(node->key.GetName()));
        previousNode = node;
        ++a;
    }
    ASSERT_EQ(e.lastAttribute, previousNode);
    ASSERT_EQ(e.attributeCount, a);
}

// --- a new element ---------------------------------------------------------------------------------

TEST(YElementTest, NewElementIsEmpty)
{
    YElement* e = YElement::New();
    EXPECT_TRUE(e->IsPooled());
    EXPECT_TRUE(e->name.IsEmpty());
    EXPECT_TRUE(e->value.IsText());
    EXPECT_TRUE(e->value.IsEmpty());
    EXPECT_EQ(e->parent, nullptr);
    EXPECT_EQ(e->firstChild, nullptr);
    EXPECT_EQ(e->firstAttribute, nullptr);
    EXPECT_EQ(e->childCount, 0);
    EXPECT_EQ(e->attributeCount, 0);
    EXPECT_EQ(e->currentAttribute, nullptr);
    EXPECT_EQ(e->currentSubItem, nullptr);
    EXPECT_EQ(e->marks, 0);
    // An element from New has no owner that frees it at the end of the scope; without this call
    // its slot would stay counted as live.
    YElement::Destroy(e);

    YElement root;
    EXPECT_FALSE(root.IsPooled());
}

// --- attributes ------------------------------------------------------------------------------------

TEST(YElementTest, SetAttributeReplacesInPlaceIgnoringAsciiCase)
{
    YElement e;
    e.SetAttribute("name", YString(u"old"));
    e.SetAttribute("size", 5);
    // "Name" equals the stored key "name", so the first node takes the new value where it stands.
    // Its position and its original spelling stay, which is why the listing starts with "name=new"
    // and the count remains 2.
    e.SetAttribute("Name", YString(u"new"));
    EXPECT_EQ(e.attributeCount, 2);
    EXPECT_EQ(Attributes(e), "name=new size=5");
    EXPECT_EQ(e.currentAttribute, nullptr);  // SetAttribute leaves the cache alone
    ExpectConsistent(e);
}

// The two kinds of name follow different rules: a key treats the capital and small umlaut as
// different letters, while an element name matches across case and even without the diaeresis.
TEST(YElementTest, AttributeKeysFoldOnlyAsciiLettersButElementNamesFoldAll)
{
    YElement e;
    // Two separate attributes result, values 1 and 2. With full folding the second call would have
    // replaced the first and the count would be 1.
    e.SetAttribute(YKey(YString(u"\u00C4")), 1);
    e.SetAttribute(YKey(YString(u"\u00E4")), 2);
    EXPECT_EQ(e.attributeCount, 2);
    EXPECT_TRUE(e.HasAttribute(YKey(YString(u"\u00E4"))));
    EXPECT_EQ(e.GetAttribute().ToInt(), 2);

    YElement* child = e.AddChild(YString(u"\u00C4pfel"));
    EXPECT_EQ(e.FindSubItem(YString(u"\u00E4PFEL")), child);
    EXPECT_EQ(e.FindSubItem(YString(u"apfel")), child);  // diacritics fold too
}

// HasAttribute and GetAttribute work as a pair: the search stores its result in currentAttribute,
// found or not, and the getter reads only that field.
TEST(YElementTest, CurrentAttributeProtocol)
{
    YElement e;
    e.SetAttribute("Width", 10);
    ASSERT_TRUE(e.HasAttribute("width"));
    EXPECT_EQ(e.GetAttribute().ToInt(), 10);
    // A failed search forgets the earlier success.
    EXPECT_FALSE(e.HasAttribute("Height"));
    EXPECT_EQ(MessageOf([&] { e.GetAttribute(); }),
              "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");

    ASSERT_TRUE(e.HasAttribute("Width"));
    // The cache points at the node itself, so removal has to reset it; otherwise GetAttribute
    // would hand out a value in storage that has gone back to the pool.
    e.RemoveAttribute("WIDTH");  // removing the cached node forgets it
    EXPECT_EQ(e.currentAttribute, nullptr);
    EXPECT_EQ(e.attributeCount, 0);
    e.RemoveAttribute("Width");  // absent: nothing
}

TEST(YElementTest, AttributeLookupsAndMessages)
{
    YElement e;
    e.SetAttribute("Id", 7);
    EXPECT_EQ(e.GetRequiredAttribute("ID").ToInt(), 7);
    // The direct lookup neither sets nor needs the cache, so it can be used between a HasAttribute
    // and its GetAttribute.
    EXPECT_EQ(e.currentAttribute, nullptr);
    EXPECT_EQ(MessageOf([&] { e.GetRequiredAttribute("Width"); }), "Could not find required attribute (Width).");
    EXPECT_EQ(e.GetAttributeText("id", YString(u"x")).ToUTF8StdString(), "7");
    EXPECT_EQ(e.GetAttributeText("Missing", YString(u"fallback")).ToUTF8StdString(), "fallback");
    // Without a second argument the default is an empty text, so an absent attribute and one
    // holding an empty text look the same to the caller.
    EXPECT_TRUE(e.GetAttributeText("Missing").IsEmpty());
}

TEST(YElementTest, AppendedAttributesKeepDuplicatesAndSearchesTakeTheFirst)
{
    YElement e;
    // Unlike SetAttribute, appending does not look for an equal key, so "a" and "A" stand side by
    // side although they compare equal.
    e.AppendAttribute("a", 1);
    e.AppendAttribute("A", 2);
    EXPECT_EQ(e.attributeCount, 2);
    ASSERT_TRUE(e.HasAttribute("a"));
    EXPECT_EQ(e.GetAttribute().ToInt(), 1);
    // Only the first match goes. The second node, value 2, then becomes the first match and the
    // next search finds it.
    e.RemoveAttribute("a");
    ASSERT_TRUE(e.HasAttribute("a"));
    EXPECT_EQ(e.GetAttribute().ToInt(), 2);
    ExpectConsistent(e);
}

// --- children --------------------------------------------------------------------------------------

TEST(YElementTest, ChildSearchesIgnoreCaseAndTakeTheFirst)
{
    YElement root;
    // The first two children differ only in case, so a search for either spelling has to stop at
    // the earlier one.
    Build(root, "r(PLUGIN,Plugin,other)");
    YElement* first = root.firstChild;
    EXPECT_TRUE(root.HasSubItem("Plugin"));
    EXPECT_EQ(root.GetSubItem(), first);
    EXPECT_EQ(root.FindSubItem("plugin"), first);
    EXPECT_EQ(root.GetRequiredSubItem("OTHER"), root.lastChild);
    EXPECT_EQ(MessageOf([&] { root.GetRequiredSubItem("Missing"); }), "Could not find required subitem (Missing).");
    // A failed search must leave the cache empty; had it kept the earlier hit, the GetSubItem that
    // follows would return that child instead of throwing.
    EXPECT_FALSE(root.HasSubItem("Missing"));
    EXPECT_EQ(MessageOf([&] { root.GetSubItem(); }),
              "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    EXPECT_EQ(root.FindSubItem("Plug"), nullptr);  // whole names only
}

TEST(YElementTest, HasSubItemDeepSearchesPreOrderAndLeavesCachesOnThePath)
{
    YElement root;
    // Pre-order means b, then the c inside b, then the second child c. The deeper c is therefore
    // met first, although another one is a direct child of the root.
    Build(root, "a(b(c),c)");
    YElement* b = root.firstChild;
    YElement* grandchild = b->firstChild;
    ASSERT_TRUE(root.HasSubItemDeep("C"));
    EXPECT_EQ(root.GetSubItem(), grandchild);
    // The search leaves its result at each level it passed through, so b remembers the same
    // element as the root.
    EXPECT_EQ(b->currentSubItem, grandchild);

    // A name that is nowhere: every child searched ends with none.
    YElement other;
    Build(other, "a(b(x(y)),z)");
    // Plants a wrong but valid pointer to z, so the null expected below can only come from the
    // search resetting it.
    other.firstChild->currentSubItem = other.lastChild;  // stale values are overwritten
    EXPECT_FALSE(other.HasSubItemDeep("q"));
    EXPECT_EQ(other.currentSubItem, nullptr);
    EXPECT_EQ(other.firstChild->currentSubItem, nullptr);
    EXPECT_EQ(other.firstChild->firstChild->currentSubItem, nullptr);

    // A matching child is taken before its own descendants.
    YElement nested;
    Build(nested, "r(c(c))");
    ASSERT_TRUE(nested.HasSubItemDeep("c"));
    EXPECT_EQ(nested.GetSubItem(), nested.firstChild);
}

TEST(YElementTest, CountDescendantsCountsEveryLevelButNotTheElement)
{
    struct Case {
        const char* tree;
        const char* name;
        int32_t count;
    };
    // The root is never counted: "c(c(c(c)))" holds four elements named c and gives 3, and a lone
    // "a" gives 0. In the last row B, b and the b inside it make 3, since case is ignored.
    const Case cases[] = {
        {"a(b(c),c)", "c", 2},
        {"c(c(c(c)))", "c", 3},
        {"a", "a", 0},
        {"a(B,b(b),x)", "b", 3},
    };
    for (const Case& c : cases) {
        YElement root;
        Build(root, c.tree);
        EXPECT_EQ(root.CountDescendants(YString::FromLatin1(c.name)), c.count) << c.tree;
    }
}

TEST(YElementTest, GetOrAddSubItem)
{
    YElement root;
    Build(root, "r(a,b)");
    // "A" matches the existing child a, so no child is added and the count stays 2; only the
    // unknown name "c" goes to the end of the list.
    EXPECT_EQ(root.GetOrAddSubItem("A"), root.firstChild);
    EXPECT_EQ(root.childCount, 2);
    YElement* added = root.GetOrAddSubItem("c");
    EXPECT_EQ(root.lastChild, added);
    EXPECT_EQ(added->name.ToUTF8StdString(), "c");
    EXPECT_EQ(root.childCount, 3);
    ExpectConsistent(root);
}

TEST(YElementTest, SubItemsWithAttributeCompareValuesAcrossKinds)
{
    YElement root;
    Build(root, "r(Item,Item,Other)");
    YElement* first = root.firstChild;
    YElement* second = first->nextSibling;
    // The ids are texts on the two Items and an integer on Other, so the lookups below have to
    // compare across kinds, not by identical type.
    first->SetAttribute("Id", YString(u"4"));
    second->SetAttribute("Id", YString(u"5"));
    root.lastChild->SetAttribute("Id", 5);

    // The first Item is inspected and rejected, 4 against 5; the second matches because text "5"
    // compares equal to the integer 5. Nothing is appended.
    EXPECT_EQ(root.GetOrAddSubItemWithAttribute("item", "ID", 5), second);
    EXPECT_EQ(root.childCount, 3);
    // The inspected children keep what their attribute search found; the root's caches stay.
    EXPECT_NE(first->currentAttribute, nullptr);
    EXPECT_EQ(root.currentAttribute, nullptr);
    EXPECT_EQ(root.currentSubItem, nullptr);

    // The plain search reports null and leaves the tree alone; the call after it, with the same
    // arguments, appends the child and gives it the attribute it searched for.
    EXPECT_EQ(root.FindSubItemWithAttribute("Item", "Id", 6), nullptr);
    YElement* added = root.GetOrAddSubItemWithAttribute("Item", "Id", 6);
    EXPECT_EQ(root.lastChild, added);
    EXPECT_EQ(Attributes(*added), "Id=6");

    first->value = YString(u"hello");
    EXPECT_EQ(root.FindSubItemWithValue("ITEM", YString(u"hello")), first);
    EXPECT_EQ(root.FindSubItemWithValue("Other", YString(u"hello")), nullptr);
    EXPECT_EQ(root.FindSubItemWithValue("Item", YString(u"Hello")), nullptr);  // case matters for values
}

TEST(YElementTest, RemovingChildren)
{
    struct Case {
        const char* tree;
        const char* remove;
        const char* after;
    };
    // The rows cover a removal at both ends and in the middle of one list, a list that becomes
    // empty, a name that does not occur, and a child that takes its own subtree with it.
    const Case cases[] = {
        {"r(a,b,a,c,A)", "a", "r(b,c)"},
        {"r(a)", "a", "r"},
        {"r(b,c)", "a", "r(b,c)"},
        {"r(a(x,y),b)", "A", "r(b)"},
    };
    for (const Case& c : cases) {
        YElement root;
        Build(root, c.tree);
        root.RemoveSubItemsNamed(YString::FromLatin1(c.remove));
        EXPECT_EQ(Describe(root), c.after) << c.tree;
        ExpectConsistent(root);
    }
}

TEST(YElementTest, DeleteAndRemoveChildFixLinksAndCaches)
{
    YElement root;
    Build(root, "r(a,b(x),c)");
    YElement* a = root.firstChild;
    YElement* b = a->nextSibling;
    YElement* c = root.lastChild;

    // Fills the root's cache with the child about to be deleted, so that the check after Delete
    // shows it being forgotten.
    ASSERT_TRUE(root.HasSubItem("b"));
    b->Delete();
    EXPECT_EQ(root.currentSubItem, nullptr);
    EXPECT_EQ(Describe(root), "r(a,c)");
    ExpectConsistent(root);

    // Keep: the caller owns the unlinked child.
    root.RemoveChild(c, true);
    EXPECT_EQ(Describe(root), "r(a)");
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(c->previousSibling, nullptr);
    // Works only because the child was unlinked with keep set: AppendChild expects an element that
    // stands in no list and overwrites its parent and sibling links.
    root.AppendChild(c);
    EXPECT_EQ(Describe(root), "r(a,c)");

    // A child of another element is not removed.
    YElement other;
    // The child belongs to root, so the call on other must change neither tree. Unlinking it here
    // would alter the wrong element's ends and count.
    other.RemoveChild(a, false);
    EXPECT_EQ(Describe(root), "r(a,c)");

    // The cache is forgotten when the deleted child held the element found below it.
    YElement deep;
    Build(deep, "r(a(b(target)))");
    // The root now remembers an element three levels down. Deleting its ancestor a destroys that
    // element too, so comparing the cache with the deleted child alone would leave a dangling
    // pointer.
    ASSERT_TRUE(deep.HasSubItemDeep("target"));
    deep.firstChild->Delete();
    EXPECT_EQ(deep.currentSubItem, nullptr);

    // A parentless pool element is destroyed; a root that lives elsewhere is only cleared.
    const int64_t live = ElementPool::GetLiveCount();
    // The element and its child x take two slots; Delete has to return both for the live count to
    // match the baseline.
    YElement* lone = YElement::New(YString(u"lone"));
    lone->AddChild("x");
    lone->Delete();
    EXPECT_EQ(ElementPool::GetLiveCount(), live);
    YElement stackRoot;
    Build(stackRoot, "s(x)");
    // The storage is on the stack and must not go to the pool. The object stays alive with its
    // name, and its destructor still runs at the end of the scope.
    stackRoot.Delete();
    EXPECT_EQ(Describe(stackRoot), "s");
}

TEST(YElementTest, ClearKeepsNameLinksAndOtherMarkBits)
{
    YElement root;
    Build(root, "r(a(b),c)");
    YElement* a = root.firstChild;
    a->SetAttribute("k", 1);
    a->value = 5;
    // 0x83 sets bits 0, 1 and 7. Clear removes UserMarks, which is 3, so 0x83 becomes 0x80 and the
    // high bit survives.
    a->marks = 0x83;
    ASSERT_TRUE(a->HasAttribute("k"));
    ASSERT_TRUE(a->HasSubItem("b"));
    a->Clear();
    EXPECT_EQ(a->name.ToUTF8StdString(), "a");
    EXPECT_EQ(a->marks, 0x80);
    EXPECT_TRUE(a->value.IsText() && a->value.IsEmpty());
    EXPECT_EQ(a->attributeCount, 0);
    EXPECT_EQ(a->childCount, 0);
    EXPECT_EQ(a->currentAttribute, nullptr);
    EXPECT_EQ(a->currentSubItem, nullptr);
    EXPECT_EQ(a->parent, &root);
    EXPECT_EQ(a->nextSibling, root.lastChild);
    EXPECT_EQ(Describe(root), "r(a,c)");
}

// --- copies ----------------------------------------------------------------------------------------

TEST(YElementTest, AssignMakesADeepCopyWithFreshLinks)
{
    YElement source;
    Build(source, "s(a(x,y),b)");
    source.value = 3.5;
    source.SetAttribute("z", 1);
    source.SetAttribute("y", YString(u"two"));
    source.firstChild->SetAttribute("q", 9);
    // Marks and a filled attribute cache are set on the source child to show that neither travels
    // with a copy. A copied cache pointer would refer to a node of the source tree.
    source.firstChild->marks = 3;
    ASSERT_TRUE(source.firstChild->HasAttribute("q"));
    source.firstChild->value.SetBuffer("abc", 3, false);

    YElement holder;
    Build(holder, "h(before,target,after)");
    // A target between two siblings shows that Assign replaces what the element holds but not its
    // place: before and after must still be its neighbours.
    YElement* target = holder.firstChild->nextSibling;
    target->SetAttribute("old", 1);
    target->Assign(source);

    // The element takes the source's name, so target now reads s; its old attribute is gone
    // because Assign clears before it copies.
    EXPECT_EQ(Describe(holder), "h(before,s(a(x,y),b),after)");
    EXPECT_EQ(Attributes(*target), "z=1 y=two");
    EXPECT_EQ(target->value.ToText().ToUTF8StdString(), "3.5");
    YElement* a = target->firstChild;
    EXPECT_NE(a, source.firstChild);
    EXPECT_EQ(a->parent, target);
    EXPECT_EQ(a->marks, 0);
    EXPECT_EQ(a->currentAttribute, nullptr);
    EXPECT_EQ(a->value.Compare(source.firstChild->value), 0);
    EXPECT_EQ(Attributes(*a), "q=9");
    ExpectConsistent(holder);

    // Self-assignment changes nothing.
    target->Assign(*target);
    EXPECT_EQ(Describe(holder), "h(before,s(a(x,y),b),after)");
}

TEST(YElementTest, AssignFromInsideOrAroundItsOwnTree)
{
    // From a descendant: clearing would destroy the source, so it is copied out first.
    YElement root;
    Build(root, "r(a(b(c)),d)");
    // The source b(c) lies inside the tree that the call clears, so its content has to be taken
    // aside before the root lets go of its children.
    root.Assign(*root.firstChild->firstChild);
    EXPECT_EQ(Describe(root), "b(c)");
    ExpectConsistent(root);

    // From an ancestor: the copy is of the ancestor as it is once this element has been cleared
    // and renamed.
    YElement top;
    Build(top, "t(a(x),b)");
    YElement* a = top.firstChild;
    // Once a is cleared and renamed, top reads t(t,b). Those two children are then copied into the
    // renamed element, which gives t(t(t,b),b); x is gone because the clearing came before the
    // copy.
    a->Assign(top);
    EXPECT_EQ(Describe(top), "t(t(t,b),b)");
    ExpectConsistent(top);
}

TEST(YElementTest, AddContentsOfMergesAttributesAndAppendsChildren)
{
    YElement target;
    Build(target, "t(x)");
    target.SetAttribute("a", 1);
    target.SetAttribute("b", 2);
    target.value = YString(u"keep");
    YElement other;
    Build(other, "o(y(z),w)");
    other.SetAttribute("b", 3);
    other.SetAttribute("c", 4);
    other.value = YString(u"other");
    // Attributes merge by key while children do not merge by name: b changes from 2 to 3 in its
    // place, c is appended, and y and w follow x as new elements.
    target.AddContentsOf(other);
    EXPECT_EQ(Attributes(target), "a=1 b=3 c=4");
    EXPECT_EQ(Describe(target), "t(x,y(z),w)");
    EXPECT_EQ(target.value.ToText().ToUTF8StdString(), "keep");
    ExpectConsistent(target);

    // Into itself: its own children are copied as they were.
    target.AddContentsOf(target);
    EXPECT_EQ(Describe(target), "t(x,y(z),w,x,y(z),w)");
    EXPECT_EQ(target.attributeCount, 3);
    ExpectConsistent(target);
}

TEST(YElementTest, CopyChildrenIntoItsOwnSubtreeCopiesTheTreeAsItWas)
{
    YElement root;
    Build(root, "r(a(b),c)");
    YElement* b = root.firstChild->firstChild;
    // The destination b is part of the source, so the source grows during the copy. The new b
    // inside it must come out empty, as b was before the call, giving b(a(b),c).
    YElement::CopyChildren(*b, root, b->parent);
    EXPECT_EQ(Describe(root), "r(a(b(a(b),c)),c)");
    ExpectConsistent(root);
}

// --- sorting ---------------------------------------------------------------------------------------

// The exchange sort as its rules describe it: forward and backward sweeps of adjacent swaps of
// strictly greater pairs until a sweep swaps nothing.
std::vector<int> ReferenceCocktailOrder(const std::vector<YString>& texts)
{
    // Holds positions in texts, not texts: order[k] tells which original child ends at place k.
    // For b, a, c the first sweep exchanges 0 and 1, the backward sweep finds nothing to swap, and
    // the result is 1, 0, 2.
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Strictly greater, so equal texts are never exchanged. That alone makes the result stable.
    auto greater = [&](int a, int b) { return texts[a].CompareNoCase(texts[b]) > 0; };
    if (order.size() < 2)
        return order;
    for (;;) {
        bool swapped = false;
        for (size_t i = 1; i < order.size(); ++i)
            if (greater(order[i - 1], order[i])) {
                std::swap(order[i - 1], order[i]);
                swapped = true;
            }
        if (!swapped)
            break;
        swapped = false;
        // The decrement happens in the condition, so the body starts at size - 2 and ends at 0.
        // With three entries it compares places 1 and 2, then 0 and 1.
        for (size_t i = order.size() - 1; i-- > 0;)
            if (greater(order[i], order[i + 1])) {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
        if (!swapped)
            break;
    }
    return order;
}

TEST(YElementTest, SortByAttributeIsStableAndIgnoresCase)
{
    YElement root;
    root.name = "r";
    // The null entry leaves e4 without the attribute. It sorts as an empty text and comes first,
    // while e2 and e3, "A" and "a", tie and keep their order.
    const char* texts[] = {"b", "A", "a", nullptr};
    const char* names[] = {"e1", "e2", "e3", "e4"};
    for (int i = 0; i < 4; ++i) {
        YElement* c = root.AddChild(YString::FromLatin1(names[i]));
        if (texts[i] != nullptr)
            c->SetAttribute("k", YString::FromLatin1(texts[i]));
    }
    root.SortChildrenByAttribute("K");
    EXPECT_EQ(Describe(root), "r(e4,e2,e3,e1)");  // missing, 'A', 'a', 'b'
    ExpectConsistent(root);
}

TEST(YElementTest, SortByAttributeGivesTheExchangeSortOrder)
{
    const char16_t* pool[] = {u"", u"a", u"A", u"b", u"\u00E4", u"ab", u"Ab", u"10", u"9", u"z"};
    // A fixed seed makes the sequence the same on each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 60; ++round) {
        // Sizes run from 0 to 12 and come round at least four times in the 60 rounds, so empty and
        // single-child lists are sorted as well.
        const int count = round % 13;
        YElement root;
        std::vector<YString> texts;
        for (int i = 0; i < count; ++i) {
            // Unsigned arithmetic wraps in 32 bits. The index below is taken from the upper half
            // of the result, and its modulus must stay equal to the number of entries in pool.
            seed = seed * 1103515245 + 12345;
            const YString text(pool[(seed >> 16) % 10]);
            texts.push_back(text);
            // The child's name is its original position, so reading the names after the sort gives
            // the same kind of permutation as the reference function.
            YElement* c = root.AddChild(YString::FromInteger(i));
            // An empty text is represented by leaving the attribute out, so the sort has to treat
            // an absent attribute as the reference treats an empty string.
            if (!text.IsEmpty())
                c->SetAttribute("k", text);
        }
        ChildList::SortByAttribute(root, "k");
        std::string expected = "";
        // The commas keep positions apart: without them 1 followed by 12 would read the same as 11
        // followed by 2.
        for (int i : ReferenceCocktailOrder(texts))
            expected += std::to_string(i) + ",";
        std::string actual;
        for (YElement* c = root.firstChild; c != nullptr; c = c->nextSibling)
            actual += c->name.ToUTF8StdString() + ",";
        EXPECT_EQ(actual, expected) << "round " << round;
        ExpectConsistent(root);
    }
}

// --- value buffers ---------------------------------------------------------------------------------

TEST(YElementTest, ReadValueBufferModes)
{
    struct Case {
        int32_t mode;
        bool throws;
        int64_t result;
        const char* memory;  // the 8 bytes afterwards
    };
    // A value of three bytes is read into eight in each mode. Mode 7 has no name of its own and
    // must act like the zero-filling one.
    const Case cases[] = {
        {YElement::ReadStrict, true, 0, nullptr},
        {YElement::ReadShortAsIs, false, 3, "abc#####"},
        {YElement::ReadShortZeroFilled, false, 3, "abc\0\0\0\0\0"},
        {7, false, 3, "abc\0\0\0\0\0"},
    };
    // The same table runs over a binary buffer and over a text with '$' and base64, so both forms
    // must yield the same bytes and the same failures.
    for (bool asText : {false, true}) {
        for (const Case& c : cases) {
            YElement e;
            if (asText)
                e.value = YString(u"$YWJj");
            else
                e.SetValueBuffer("abc", 3, false);
            char memory[8];
            // The fill shows which bytes the call wrote: in ReadShortAsIs the five after "abc"
            // must still be '#', in the zero-filling modes they must be 0.
            std::memset(memory, '#', sizeof memory);
            if (c.throws) {
                EXPECT_EQ(MessageOf([&] { e.ReadValueBuffer(memory, 8, false, c.mode); }),
                          "Value doesn't have correct format.");
                // The strict row has a null memory pointer, so it must not reach the comparison
                // below.
                continue;
            }
            EXPECT_EQ(e.ReadValueBuffer(memory, 8, false, c.mode), c.result) << c.mode;
            // Both strings are built with an explicit length, because the expected bytes contain
            // zeros at which a plain C string would end.
            EXPECT_EQ(std::string(memory, 8), std::string(c.memory, 8)) << c.mode << " text " << asText;
        }
    }
}

TEST(YElementTest, ReadValueBufferOfEmptyAndBadValues)
{
    char memory[4];
    YElement empty;
    std::memset(memory, '#', 4);
    // An empty value is no error even in strict mode: the result is 0 and the memory keeps its
    // fill. The same value in ReadShortAsIs zeroes all four bytes.
    EXPECT_EQ(empty.ReadValueBuffer(memory, 4, true, YElement::ReadStrict), 0);
    EXPECT_EQ(std::string(memory, 4), "####");
    EXPECT_EQ(empty.ReadValueBuffer(memory, 4, true, YElement::ReadShortAsIs), 0);
    EXPECT_EQ(std::string(memory, 4), std::string(4, '\0'));

    // Not hexadecimal: strict passes the failure on, the tolerant modes give 0 and zeros.
    YElement bad;
    // Without a leading '$' the text is read as hexadecimal pairs, and z is not a hexadecimal
    // digit.
    bad.value = YString(u"zz");
    std::memset(memory, '#', 4);
    EXPECT_EQ(MessageOf([&] { bad.ReadValueBuffer(memory, 4, false, YElement::ReadStrict); }),
              "Invalid character to be converted to a number.");
    EXPECT_EQ(bad.ReadValueBuffer(memory, 4, false, YElement::ReadShortAsIs), 0);
    EXPECT_EQ(std::string(memory, 4), std::string(4, '\0'));

    // Exactly the length: strict succeeds; longer values are cut to the memory.
    YElement exact;
    exact.SetValueBuffer("abcdef", 6, false);
    // Six bytes are available and four fit, so the call returns 4. Strict mode objects only to a
    // result that is too short.
    EXPECT_EQ(exact.ReadValueBuffer(memory, 4, false, YElement::ReadStrict), 4);
    EXPECT_EQ(std::string(memory, 4), "abcd");
}

TEST(YElementTest, WriteValueBufferToRewindsAfterWriting)
{
    YElement e;
    YMemoryStream stream;
    // Leaves the position at 2, so that a rewind can be told from no rewind, and an append from an
    // overwrite.
    stream.Write("xy", 2);
    e.WriteValueBufferTo(stream, false);  // empty value: nothing, no rewind
    EXPECT_EQ(stream.GetPosition(), 2);

    e.SetValueBuffer("hello world hello world", 23, false);
    // The 23 bytes are written from position 2 on, so the stream ends with 25 bytes and the first
    // two intact, and only then goes back to 0.
    e.WriteValueBufferTo(stream, false);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength())),
              "xyhello world hello world");

    YElement number;
    number.value = 5;
    YMemoryStream other;
    number.WriteValueBufferTo(other, false);  // not a buffer or text: nothing
    EXPECT_EQ(other.GetLength(), 0);
}

// --- pools and lifetime ----------------------------------------------------------------------------

TEST(YElementTest, PoolsReuseTheLastReturnedSlotAndBalance)
{
    const int64_t elements = ElementPool::GetLiveCount();
    const int64_t nodes = AttributeNodePool::GetLiveCount();
    // Raw slots: no element is constructed in them, so they go straight back with Release and no
    // destructor runs.
    void* a = ElementPool::Allocate();
    void* b = ElementPool::Allocate();
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    // Released as a, then b. The free list works as a stack, so the next two requests return b and
    // then a.
    ElementPool::Release(a);
    ElementPool::Release(b);
    EXPECT_EQ(ElementPool::Allocate(), b);  // last returned, first reused
    EXPECT_EQ(ElementPool::Allocate(), a);
    ElementPool::Release(a);
    ElementPool::Release(b);
    ElementPool::Release(nullptr);

    {
        YElement root;
        Build(root, "r(a(b,c),d)");
        root.firstChild->SetAttribute("x", 1);
        root.SetAttribute("y", YString(u"a long text that does not fit inline anywhere at all"));
        // The root is on the stack and not counted, leaving a, b, c and d. The two nodes are x on
        // a and y on the root.
        EXPECT_EQ(ElementPool::GetLiveCount(), elements + 4);
        EXPECT_EQ(AttributeNodePool::GetLiveCount(), nodes + 2);
    }
    EXPECT_EQ(ElementPool::GetLiveCount(), elements);
    EXPECT_EQ(AttributeNodePool::GetLiveCount(), nodes);
}

TEST(YElementTest, PoolsGrowByWholeChunks)
{
    // Every slot of the chunks there are now taken, then half a chunk more: exactly one new chunk.
    const int64_t slot = (int64_t(sizeof(YElement)) + 15) / 16 * 16;
    // Slots are rounded up to a multiple of 16 bytes, so a size of 200 would take 208. The
    // division then drops any remainder too small for another slot.
    const int64_t perChunk = (int64_t(carving::ChunkBytes) - 16) / slot;
    const int64_t chunks = ElementPool::GetChunkCount();
    // The free slots of the present chunks plus half a chunk. With 2 chunks of 300 slots and 100
    // live, that is 600 - 100 + 150 = 650: 500 use up the free slots and 150 open a third chunk.
    const int64_t wanted = chunks * perChunk - ElementPool::GetLiveCount() + perChunk / 2;
    YElement root;
    for (int64_t i = 0; i < wanted; ++i)
        root.AddChild("x");
    EXPECT_EQ(ElementPool::GetChunkCount(), chunks + 1);
    EXPECT_EQ(root.childCount, wanted);
}

// --- carved trees ----------------------------------------------------------------------------------

// A tree of 300 packages with texts too long to be held inline, as YBX or as XML bytes.
void SavePackages(bool ybx, YMemoryStream& saved)
{
    YElement tree;
    tree.name = "Packages";
    for (int p = 0; p < 300; ++p) {
        YElement* package = tree.AddChild("Package");
        package->SetAttribute("name", YString(u"a package name long enough for a block ") + YString::FromInteger(p));
        package->SetAttribute("id", p);
        package->value = YString(u"Klang f\u00FCr die Stra\u00DFe, 12,50\u20AC, ") + YString::FromInteger(p * 7);
        package->AddChild("Version")->SetAttribute("md5", YString(u"0123456789abcdef0123456789abcdef"));
    }
    // Neither form is deflated, so the readers meet the plain bytes of the format.
    if (ybx)
        tree.SaveYBX(saved, false);
    else
        tree.WriteXML(saved);
    // Load reads from the current position, so the stream has to be taken back to its start first.
    saved.Seek(0, YStream::FromStart);
}

// Gives the whole tree as XML text, so that two trees can be compared in one step, names,
// attributes, values and order included.
std::string XmlOf(const YElement& tree)
{
    YMemoryStream text;
    tree.WriteXML(text);
    return std::string(reinterpret_cast<const char*>(text.GetData()), static_cast<size_t>(text.GetLength()));
}

TEST(YElementTest, ALoadedTreeIsCarvedAndItsChunksGoBackWithIt)
{
    for (const bool ybx : {true, false}) {
        SCOPED_TRACE(ybx ? "YBX" : "XML");
        {
            // One load and release before the baseline, so that chunks the thread keeps for
            // carving afterwards are already counted in base.
            YMemoryStream warm;
            SavePackages(ybx, warm);
            YElement first;
            first.Load(warm);
        }
        const int64_t base = carving::GetLiveChunkCount();
        const int64_t elements = ElementPool::GetLiveCount();
        const int64_t nodes = AttributeNodePool::GetLiveCount();
        YMemoryStream saved;
        SavePackages(ybx, saved);
        // The lambda keeps the reference tree in a scope of its own, so it is destroyed before the
        // tree under test is loaded. The stream is rewound inside because the first Load has
        // consumed it.
        const std::string expected = [&] {
            YElement reference;
            reference.Load(saved);
            saved.Seek(0, YStream::FromStart);
            return XmlOf(reference);
        }();
        {
            YElement root;
            root.Load(saved);
            EXPECT_EQ(XmlOf(root), expected);
            const YElement* package = root.firstChild;
            ASSERT_NE(package, nullptr);
            EXPECT_TRUE(carving::IsCarvedSlot(package));
            EXPECT_TRUE(carving::IsCarvedSlot(package->firstAttribute));
            // Bit 0 of the block capacity is set for a text carved along with its tree; the next
            // test expects it clear once such a text has grown into a block of its own.
            EXPECT_EQ(package->value.GetText().GetBlockCapacity() & 1, 1);
            // The pools lent nothing; the chunks hold the tree.
            EXPECT_EQ(ElementPool::GetLiveCount(), elements);
            EXPECT_EQ(AttributeNodePool::GetLiveCount(), nodes);
            EXPECT_GE(carving::GetLiveChunkCount(), base + 4);
        }
        // At most the two chunks the thread now carves from are new.
        EXPECT_LE(carving::GetLiveChunkCount(), base + 2);
    }
}

TEST(YElementTest, PiecesOfALoadedTreeOutliveItWhereTheyAreKept)
{
    const int64_t base = carving::GetLiveChunkCount();
    // These three are declared outside the block so that each outlives the tree it takes a piece
    // from: a shared text, a changed copy of a text, and a whole element.
    YShortString sharedValue;
    YString grownName;
    YElement kept;
    kept.name = "Kept";
    {
        YMemoryStream saved;
        SavePackages(true, saved);
        YElement root;
        root.Load(saved);
        YElement* package = root.firstChild->nextSibling;
        sharedValue = package->value.GetText();
        // Two holders, the element's value and this variable. The text is shared and not copied,
        // so its chunk must stay for as long as this variable refers to it.
        EXPECT_EQ(sharedValue.GetRefCount(), 2);
        grownName = package->GetAttributeText("name");
        grownName.Append(YString(u" and more"));
        // The kept element is still carved storage of the loaded tree. Moving it under another
        // root moves only links, so its chunk has to survive the destruction of root.
        root.RemoveChild(package, true);
        kept.AppendChild(package);
        // A value of the tree replaced by a text of the pool, and one appended to.
        root.firstChild->firstAttribute->value = YString(std::u16string(70, u'x'));
        // Appending has to give the text a new block, as the clear bit 0 checked next shows, while
        // the rest of the tree remains carved.
        root.firstChild->value.AppendText(YString(u" (appended)"));
        EXPECT_EQ(root.firstChild->value.GetText().GetBlockCapacity() & 1, 0);
    }
    // The second package has p = 1, hence the 7 at the end. The literal is split after \x9F
    // because a hexadecimal escape takes all the hex digits that follow, and the next letter is an
    // e.
    EXPECT_EQ(YString(sharedValue).ToUTF8StdString(), "Klang f\xC3\xBCr die Stra\xC3\x9F"
                                                      "e, 12,50\xE2\x82\xAC, 7");
    EXPECT_EQ(grownName.ToUTF8StdString(), "a package name long enough for a block 1 and more");
    ASSERT_NE(kept.firstChild, nullptr);
    EXPECT_EQ(kept.firstChild->GetRequiredAttribute("id").ToInt(), 1);
    EXPECT_EQ(kept.firstChild->firstChild->GetAttributeText("md5").ToUTF8StdString(),
              "0123456789abcdef0123456789abcdef");
    // The tree is gone, but the kept package and the shared text still hold at least one chunk.
    // Only after both are let go may the count fall back to the bound below.
    EXPECT_GT(carving::GetLiveChunkCount(), base);
    kept.RemoveSubItems();
    sharedValue.Clear();
    EXPECT_LE(carving::GetLiveChunkCount(), base + 2);
}

TEST(YElementTest, TreesLoadedAndDestroyedOnOtherThreadsGiveTheirChunksBack)
{
    {
        YMemoryStream warm;
        SavePackages(true, warm);
        YElement first;
        first.Load(warm);
    }
    const int64_t base = carving::GetLiveChunkCount();
    // Loaded here, destroyed on another thread.
    auto* here = YElement::New();
    {
        YMemoryStream saved;
        SavePackages(false, saved);
        here->Load(saved);
    }
    // Joined at once, so the destruction has finished before the chunks are counted.
    std::thread([here] { YElement::Destroy(here); }).join();
    EXPECT_LE(carving::GetLiveChunkCount(), base + 2);
    // Loaded on a thread that then ends, destroyed here: the chunks that thread carved from go
    // back with the tree.
    YElement* there = nullptr;
    // The pointer is captured by reference and written on the other thread; the join makes that
    // write visible here before the tree is used.
    std::thread([&there] {
        YMemoryStream saved;
        SavePackages(true, saved);
        there = YElement::New();
        there->Load(saved);
    }).join();
    EXPECT_EQ(there->childCount, 300);
    YElement::Destroy(there);
    EXPECT_LE(carving::GetLiveChunkCount(), base + 2);
}

TEST(YElementTest, ThreadsBuildSeparateTreesAtOnce)
{
    const int64_t live = ElementPool::GetLiveCount();
    const int64_t nodes = AttributeNodePool::GetLiveCount();
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates under them. Each thread
    // writes only its own entry, which needs no lock.
    std::vector<int32_t> counts(6);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&counts, t] {
            // A new tree is built and destroyed in each round, so slots are returned and taken
            // again on every thread while the others do the same.
            for (int round = 0; round < 20; ++round) {
                YElement root;
                for (int i = 0; i < 300; ++i) {
                    YElement* c = root.AddChild("item");
                    c->SetAttribute("i", i);
                }
                counts[t] = root.CountDescendants("ITEM");
            }
        });
    // The results and the pool counts are read only after all the threads have ended.
    for (std::thread& t : threads)
        t.join();
    for (int32_t c : counts)
        EXPECT_EQ(c, 300);
    EXPECT_EQ(ElementPool::GetLiveCount(), live);
    EXPECT_EQ(AttributeNodePool::GetLiveCount(), nodes);
}

TEST(YElementTest, TreesMadeOnOneThreadAreDestroyedOnAnotherWhileItBuilds)
{
    // The builder keeps taking slots and blocks while the other thread returns the previous
    // trees' ones to its own caches; every tree must arrive intact and the counts balance.
    const int64_t live = ElementPool::GetLiveCount();
    const int64_t nodes = AttributeNodePool::GetLiveCount();
    constexpr int Trees = 40;
    // Guards handed and done only. The trees themselves need no lock, because a tree belongs to
    // one thread at a time and changes hands through the vector.
    std::mutex lock;
    std::vector<YElement*> handed;
    bool done = false;
    int32_t bad = 0;
    std::thread destroyer([&] {
        for (;;) {
            std::vector<YElement*> taken;
            bool finished;
            {
                // Only the swap and the flag are read under the lock; checking and destroying
                // happen outside it, so the builder can go on taking slots at the same time.
                std::lock_guard<std::mutex> guard(lock);
                taken.swap(handed);
                // Read under the same lock as the swap. The flag is set after the last push, so a
                // finished pass that took nothing proves that no tree is left; one that did take
                // trees goes round once more.
                finished = done;
            }
            for (YElement* tree : taken) {
                int32_t index = 0;
                // Each child must stand at the position its attribute i names, carry the
                // 90-character text, and have a leaf with its two attributes. A slot used by two
                // trees at once would upset one of these.
                for (YElement* c = tree->firstChild; c != nullptr; c = c->nextSibling, ++index)
                    if (c->GetRequiredAttribute("i").ToInt() != index || c->value.ToText().Length() != 90 ||
                        c->firstChild == nullptr || c->firstChild->attributeCount != 2)
                        ++bad;
                tree->Delete();
            }
            if (finished && taken.empty())
                return;
            std::this_thread::yield();
        }
    });
    const YString text = YString(std::u16string(90, u'\u00E9'));
    for (int t = 0; t < Trees; ++t) {
        YElement* tree = YElement::New(YString(u"tree"));
        for (int i = 0; i < 500; ++i) {
            YElement* c = tree->AddChild("item");
            c->SetAttribute("i", i);
            c->value = YVariant(YString(text));
            YElement* leaf = c->AddChild("leaf");
            leaf->SetAttribute("md5", YString(u"0123456789abcdef0123456789abcdef"));
            leaf->SetAttribute("n", i);
        }
        // Taken only after the tree is complete and held just for the push, so the building itself
        // runs unlocked beside the destroyer.
        std::lock_guard<std::mutex> guard(lock);
        handed.push_back(tree);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    // After the join, bad can be read without a lock, and all 40 trees have been returned before
    // the live counts are compared.
    destroyer.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(ElementPool::GetLiveCount(), live);
    EXPECT_EQ(AttributeNodePool::GetLiveCount(), nodes);
}

TEST(YElementTest, DeepChainsAreCopiedSearchedAndDestroyedWithoutRecursion)
{
    // Deep enough that an operation using a stack frame for each level would be expected to
    // exhaust an ordinary thread's stack.
    constexpr int Depth = 100000;
    const int64_t live = ElementPool::GetLiveCount();
    {
        YElement root;
        root.name = "X";
        YElement* leaf = &root;
        for (int i = 0; i < Depth; ++i) {
            leaf = leaf->AddChild("X");
            leaf->SetAttribute("depth", i);
        }
        // The last element loses the name X and the root is not counted, so the copy must report
        // 99999 elements named X.
        leaf->name = "bottom";

        YElement copy;
        copy.Assign(root);
        EXPECT_EQ(copy.CountDescendants("X"), Depth - 1);
        ASSERT_TRUE(copy.HasSubItemDeep("Bottom"));
        EXPECT_EQ(copy.GetSubItem()->GetRequiredAttribute("depth").ToInt(), Depth - 1);

        YElement merged;
        merged.AddContentsOf(root);
        EXPECT_EQ(merged.CountDescendants("bottom"), 1);
        // Three chains of 100000 pool elements each. The three roots are on the stack and do not
        // count.
        EXPECT_EQ(ElementPool::GetLiveCount(), live + 3 * Depth);
    }
    EXPECT_EQ(ElementPool::GetLiveCount(), live);

    // A pool element holding a deep chain, deleted in one call.
    YElement* top = YElement::New(YString(u"top"));
    YElement* e = top;
    for (int i = 0; i < Depth; ++i)
        e = e->AddChild("X");
    // Frees the top element and the 100000 below it, with the same demand for constant stack as
    // the destructor of a stack root.
    top->Delete();
    EXPECT_EQ(ElementPool::GetLiveCount(), live);
}

TEST(YElementIOTest, DirectionFlag)
{
    YElement e;
    // Aggregate initialisation follows the order of the fields, flags first and then the element.
    // Only bit 0 decides the direction, so flags of 0 mean reading.
    YElementIO writing{YElementIO::WriteFlag, &e};
    YElementIO reading{0, &e};
    EXPECT_TRUE(writing.IsWriting());
    EXPECT_FALSE(writing.IsReading());
    EXPECT_TRUE(reading.IsReading());
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The test is nested because a compiler without
// that operator could not parse the call within one combined condition.
#define POOL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro. If both branches apply, the identical definition
// may be repeated.
#define POOL_TEST_ASAN 1
#endif

#if defined(POOL_TEST_ASAN)
// The pools keep their chunks, so the sanitizer's usual check for freed heap memory would not
// notice a stale pointer. The reports expected here show that a released slot is poisoned until it
// is handed out again.
TEST(YElementDeathTest, UseOfAReleasedElementIsReported)
{
    // The address is taken while the child is alive and written after its removal. The write goes
    // through a volatile pointer so that the compiler cannot drop it as having no effect.
    EXPECT_DEATH(
        {
            YElement root;
            YElement* child = root.AddChild("gone");
            volatile int32_t* count = &child->childCount;
            root.RemoveChild(child, false);
            *count = 5;
        },
        "use-after-poison");
    // Elements and attribute nodes destroyed with the tree that held them (a whole subtree).
    EXPECT_DEATH(
        {
            YElement* top = YElement::New(YString(u"top"));
            YElement* leaf = top->AddChild("a")->AddChild("b");
            leaf->SetAttribute("x", 1);
            volatile int32_t* count = &leaf->childCount;
            top->Delete();
            *count = 5;
        },
        "use-after-poison");
    // The same for an attribute node: clearing the root destroys a, b and the node on b, so the
    // slot of the node must be poisoned as well.
    EXPECT_DEATH(
        {
            YElement root;
            root.AddChild("a")->AddChild("b")->SetAttribute("x", 1);
            AttributeNode* node = root.firstChild->firstChild->firstAttribute;
            volatile uint32_t* hash = &node->key.hash;
            root.RemoveSubItems();
            *hash = 5;
        },
        "use-after-poison");
}
#endif

}  // namespace

TEST(YElementTest, MoveChildPlacesTheChildAtItsNewPosition)
{
    struct Case {
        int32_t from;
        int32_t to;
        const char* order;
    } cases[] = {
        {0, 2, "bcade"},  {4, 0, "eabcd"},  {1, 3, "acdbe"}, {3, 1, "adbce"}, {2, 2, "abcde"},
        {1, -5, "bacde"}, {1, 99, "acdeb"}, {0, 4, "bcdea"}, {5, 0, "abcde"}, {-1, 2, "abcde"},
    };
    // The target is the final position: 1 to 3 turns abcde into acdbe, and 3 to 1 gives adbce.
    // Targets of -5 and 99 are brought to the first and last place, while a start of 5 or -1 lies
    // outside the five children and changes nothing.
    for (const Case& c : cases) {
        YElement root(YString("r"));
        for (const char* name : {"a", "b", "c", "d", "e"})
            root.AddChild(YString::FromLatin1(name));
        root.MoveChild(c.from, c.to);
        std::string order;
        std::string backwards;
        for (YElement* child = root.firstChild; child != nullptr; child = child->nextSibling) {
            order += child->name.ToUTF8StdString();
            EXPECT_EQ(child->parent, &root);
        }
        // Walks from the last child and puts each name in front, so sound backward links produce
        // the same text as the forward walk. A move that repaired one direction only would show up
        // here.
        for (YElement* child = root.lastChild; child != nullptr; child = child->previousSibling)
            backwards = child->name.ToUTF8StdString() + backwards;
        EXPECT_EQ(order, c.order) << c.from << " -> " << c.to;
        EXPECT_EQ(backwards, c.order) << "the backward links agree";
        EXPECT_EQ(root.childCount, 5);
    }
    YElement single(YString("r"));
    single.AddChild(YString("only"));
    // With one child there is nowhere to move, so the call leaves the list alone even though the
    // target lies past its end.
    single.MoveChild(0, 3);
    EXPECT_EQ(single.childCount, 1);
    EXPECT_EQ(single.firstChild, single.lastChild);
}
