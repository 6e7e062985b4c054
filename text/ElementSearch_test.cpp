/*
 * Builds small element trees from short texts, runs the tree's iterators, searches, sorts and
 * random merge on them, and compares the outcome as text written back from the tree. The merge
 * tests set the shared random generator to a known seed and work out beforehand, with the
 * generator's own step function, which draws the merge will take. From those draws they derive the
 * expected tree, and they check how many draws were used by finding the generator's final state in
 * the same sequence. The order of draws is therefore part of what is tested: one draw more, less
 * or earlier makes these tests fail.
 */
#include "text/ElementSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YArray.h"
#include "text/FrameworkRandom.h"
#include "text/ElementTestHelpers.h"
#include "text/SearchFilter.h"

namespace {

using elementtest::Attributes;
using elementtest::Build;
using elementtest::Describe;

// Calls Next before reading current, so an element that Begin already made current is not listed.
// The iterator comes by reference so that the caller can check its state after the walk. Every
// name is followed by a comma; a walk that finds nothing gives an empty text.
template <class Iterator>
std::string Walk(Iterator& it)
{
    std::string out;
    while (it.Next())
        out += it.current->name.ToUTF8StdString() + ",";
    return out;
}

// --- iterators -------------------------------------------------------------------------------------

TEST(TreeIteratorTest, GivesTheStartFirstThenDocumentOrder)
{
    struct Case {
        const char* tree;
        const char* order;
    };
    const Case cases[] = {
        {"single", "single,"},
        {"root(A(A1),B)", "root,A,A1,B,"},
        {"r(a(b(c(d))),e(f,g(h)),i)", "r,a,b,c,d,e,f,g,h,i,"},
        {"r(a,b,c)", "r,a,b,c,"},
    };
    for (const Case& c : cases) {
        // A fresh root for each case, because Build adds children to the element it is given and
        // does not clear it.
        YElement root;
        Build(root, c.tree);
        TreeIterator it;
        it.Begin(root);
        EXPECT_EQ(Walk(it), c.order) << c.tree;
        // A finished walk leaves no current element, and a further Next stays at the end instead
        // of starting over.
        EXPECT_EQ(it.current, nullptr);
        EXPECT_FALSE(it.Next());
        // Begin again starts over, whatever was left.
        it.Begin(root);
        EXPECT_EQ(Walk(it), c.order);
        it.Reset();
        EXPECT_EQ(it.GetFrameCount(), 0);
    }
}

TEST(TreeIteratorTest, StartsInsideATreeWithoutLeavingTheSubtree)
{
    YElement root;
    Build(root, "r(a(b,c),d)");
    TreeIterator it;
    // The start, a, has the sibling d. The walk must end after c, the last element of a's subtree,
    // and not follow a's own sibling link.
    it.Begin(*root.firstChild);
    EXPECT_EQ(Walk(it), "a,b,c,");
}

TEST(TreeIteratorTest, EntersChildrenAddedToTheCurrentElement)
{
    YElement root;
    Build(root, "r(a,b)");
    TreeIterator it;
    it.Begin(root);
    std::string order;
    while (it.Next()) {
        order += it.current->name.ToUTF8StdString() + ",";
        if (it.current->name == YString("a"))
            it.current->AddChild("new");
    }
    // An element's children are taken when the walk arrives at it; "a" had none then.
    EXPECT_EQ(order, "r,a,b,");

    YElement second;
    Build(second, "r(a(x),b)");
    it.Begin(second);
    order.clear();
    while (it.Next()) {
        order += it.current->name.ToUTF8StdString() + ",";
        if (it.current->name == YString("x"))
            it.current->parent->AddChild("late");  // a sibling after the current element
    }
    EXPECT_EQ(order, "r,a,x,late,b,");
}

TEST(TreeIteratorTest, WalksAVeryDeepChain)
{
    // The chain is made in a loop because Build calls itself once per level and would need a call
    // stack as deep as the tree. The count is one higher than Depth since the walk also gives the
    // root.
    constexpr int Depth = 100000;
    YElement root;
    YElement* e = &root;
    for (int i = 0; i < Depth; ++i)
        e = e->AddChild("X");
    TreeIterator it;
    it.Begin(root);
    int count = 0;
    while (it.Next())
        ++count;
    EXPECT_EQ(count, Depth + 1);
}

TEST(ChildIteratorTest, NamedAndPrefixIterators)
{
    YElement root;
    // The plugin inside x is a grandchild and must not be found: these iterators look at direct
    // children. The spellings differ in case to show that matching ignores it while the found
    // names keep their own.
    Build(root, "r(Plugin,preset,PLUGIN,Pl,plugins,x(plugin),PlUgIn)");
    struct Case {
        bool prefix;
        const char* text;
        const char* found;
    };
    // A name must match whole, so "plugin" does not find plugins, whereas a prefix may be shorter
    // than the name. The empty prefix matches every child, and a prefix longer than the name
    // matches none.
    const Case cases[] = {
        {false, "plugin", "Plugin,PLUGIN,PlUgIn,"},
        {false, "Plugins", "plugins,"},
        {false, "nothing", ""},
        {true, "PLU", "Plugin,PLUGIN,plugins,PlUgIn,"},  // not "Pl": only two of the three letters
        {true, "p", "Plugin,preset,PLUGIN,Pl,plugins,PlUgIn,"},
        {true, "", "Plugin,preset,PLUGIN,Pl,plugins,x,PlUgIn,"},
        {true, "pluginsX", ""},
    };
    for (const Case& c : cases) {
        std::string found;
        if (c.prefix) {
            PrefixChildIterator it;
            it.Begin(root, YString::FromLatin1(c.text));
            found = Walk(it);
        } else {
            NamedChildIterator it;
            it.Begin(root, YString::FromLatin1(c.text));
            found = Walk(it);
            EXPECT_FALSE(it.Next());
        }
        EXPECT_EQ(found, c.found) << c.text;
    }

    YElement empty;
    NamedChildIterator none;
    none.Begin(empty, "a");
    EXPECT_FALSE(none.Next());
}

TEST(ChildIteratorTest, PlainIteratorFollowsTheStepRule)
{
    YElement root;
    Build(root, "r(a,b,c)");
    ChildIterator it;
    // With false, Begin already stands on a, so the first Next moves to b and Walk misses a. With
    // true the first Next arrives at a. The link field points at the pointer that leads to the
    // current child.
    it.Begin(root, false);
    EXPECT_EQ(it.current, root.firstChild);  // users read current and follow the links themselves
    EXPECT_EQ(*it.link, root.firstChild);
    EXPECT_EQ(Walk(it), "b,c,");
    it.Begin(root, true);
    EXPECT_EQ(Walk(it), "a,b,c,");
}

TEST(ChildIteratorTest, CurrentChildMayBeRemovedAfterTheIteratorMovedOn)
{
    YElement root;
    Build(root, "r(a,x,b,x,c)");
    NamedChildIterator it;
    it.Begin(root, "x");
    // Deletion lags one match behind: an element is deleted once Next has moved past it, so the
    // iterator never has to step on from a deleted element. The last match is still held when the
    // loop ends and is deleted after it.
    YElement* previous = nullptr;
    int found = 0;
    while (it.Next()) {
        if (previous != nullptr)
            previous->Delete();
        previous = it.current;
        ++found;
    }
    if (previous != nullptr)
        previous->Delete();
    EXPECT_EQ(found, 2);
    EXPECT_EQ(Describe(root), "r(a,b,c)");
}

// --- collecting, counting, sorting -----------------------------------------------------------------

TEST(ElementSearchTest, CollectDescendantsListsOuterBeforeInner)
{
    YElement root;
    // Five elements bear the name without regard to case, but the root is not its own descendant,
    // so four are found.
    Build(root, "preset(a(preset(preset)),PRESET,b(c(Preset)))");
    YPointerArray found;
    root.CollectDescendants("preset", found);
    ASSERT_EQ(found.GetCount(), 4);
    const YElement* outer = root.firstChild->firstChild;
    EXPECT_EQ(found[0], outer);
    EXPECT_EQ(found[1], outer->firstChild);
    EXPECT_EQ(found[2], root.firstChild->nextSibling);
    EXPECT_EQ(found[3], root.lastChild->firstChild->firstChild);

    // Appends to what the array holds.
    root.CollectDescendants("c", found);
    EXPECT_EQ(found.GetCount(), 5);
}

TEST(ElementSearchTest, SortChildrenByAttribute)
{
    YElement root;
    Build(root, "r(p1,p2,p3,p4,p5)");
    // Sorted without case, p3 comes first because it has no name, then p2 and p4, which tie as
    // "alpha" and keep their order, then p1 (beta) and p5 (Gamma).
    const char* names[] = {"beta", "Alpha", nullptr, "alpha", "Gamma"};
    int i = 0;
    for (YElement* c = root.firstChild; c != nullptr; c = c->nextSibling, ++i)
        if (names[i] != nullptr)
            c->SetAttribute("name", YString::FromLatin1(names[i]));
    root.SortChildrenByAttribute("Name");
    EXPECT_EQ(Describe(root), "r(p3,p2,p4,p1,p5)");
    // Sorting changes the order of the links, so both ends must be closed again; a stale link here
    // would make later walks run on or loop.
    EXPECT_EQ(root.lastChild->nextSibling, nullptr);
    EXPECT_EQ(root.firstChild->previousSibling, nullptr);
}

TEST(ElementSearchTest, CountMatchingJoinsTwoAttributeTextsWithABlank)
{
    YElement root;
    // Five descendants are named preset without regard to case, including the one nested in
    // another preset. That is the highest count a filter can give here.
    Build(root, "presets(preset,preset,group(PRESET,preset(preset)),other)");
    YElement* p1 = root.firstChild;
    YElement* p2 = p1->nextSibling;
    YElement* group = p2->nextSibling;
    p1->SetAttribute("name", YString(u"Warm Pad"));
    p1->SetAttribute("info", YString(u"soft strings"));
    p2->SetAttribute("name", YString(u"Bass"));
    group->firstChild->SetAttribute("NAME", YString(u"Pad"));
    group->lastChild->SetAttribute("info", YString(u"pad"));
    group->lastChild->firstChild->SetAttribute("name", YString(u"Lead"));
    root.lastChild->SetAttribute("name", YString(u"Pad"));  // another element name: never counted

    struct Case {
        const char16_t* query;  // null: a filter without alternatives
        uint32_t count;
    };
    // The filter sees name, a blank, then info: "Warm Pad soft strings", "Bass ", "Pad ", " pad"
    // and "Lead ". So "pad" fits three of them, and "d s" fits the first, from the end of Pad over
    // the blank into soft.
    const Case cases[] = {
        {nullptr, 5},      {u"pad", 3}, {u"pad&soft", 1}, {u"d s", 1},  // across the joining blank
        {u"bass|lead", 2}, {u" ", 5},                                   // missing attributes still give the blank
        {u"missing", 0},
    };
    for (const Case& c : cases) {
        SearchFilter filter;
        if (c.query != nullptr)
            filter.Set(YString(c.query));
        EXPECT_EQ(root.CountMatching("preset", "name", "info", filter), c.count)
            << (c.query ? YString(c.query).ToUTF8StdString() : "(none)");
    }
}

// --- random merge ----------------------------------------------------------------------------------

class RandomMergeTest : public ::testing::Test {
protected:
    // The generator's state is shared beyond this fixture, so the state found before a test is put
    // back after it, and the seeds set here do not influence other tests.
    void SetUp() override { saved = FrameworkRandom::GetState(); }
    void TearDown() override { FrameworkRandom::SetState(saved); }

    // The draws a merge will take from a seed, by the generator's formula.
    static std::vector<uint64_t> Draws(uint64_t seed, int count)
    {
        // Each draw is the state after one step and also the start of the next, so the parameter
        // serves as the running state: entry 0 is Step(seed), entry 1 is Step of entry 0.
        std::vector<uint64_t> out;
        for (int i = 0; i < count; ++i)
            out.push_back(seed = FrameworkRandom::Step(seed));
        return out;
    }
    // These three read a draw as the merge does, from bit 16 upward. If the shifted state is 5,
    // the coin is won (lowest bit 1), the action is 5, and the one-in-three test fails because 5 %
    // 3 is 2.
    static bool Coin(uint64_t state) { return (state >> 16) & 1; }
    static int Action(uint64_t state) { return int((state >> 16) & 7); }
    static bool ThirdDraw(uint64_t state) { return uint32_t(state >> 16) % 3 == 0; }
    // Steps from the seed until it meets the generator's present state; the number of steps is the
    // number of draws taken. 0 means no draw, and -1 means that the state was not met within 100
    // tries, so the merge drew far too often or the state was set otherwise.
    static int DrawsTaken(uint64_t seed)
    {
        uint64_t x = seed;
        for (int n = 0; n < 100; ++n) {
            if (x == FrameworkRandom::GetState())
                return n;
            x = FrameworkRandom::Step(x);
        }
        return -1;
    }

    uint64_t saved = 0;
};

TEST_F(RandomMergeTest, EmptySourceWithALostCoinDrawsOnceAndChangesNothing)
{
    // Seeds that win the first coin are skipped, since a won coin takes over the source's value.
    // The values 4 and 9 differ so that an unwanted copy would show.
    for (uint64_t seed = 1; seed < 40; ++seed) {
        if (Coin(Draws(seed, 1)[0]))
            continue;
        YElement target;
        Build(target, "t(a,b(c))");
        target.SetAttribute("k", 1);
        target.value = 4;
        YElement source;
        source.value = 9;
        FrameworkRandom::SetState(seed);
        YElement::RandomMerge(target, source, true);
        EXPECT_EQ(DrawsTaken(seed), 1);
        EXPECT_EQ(Describe(target), "t(a,b(c))");
        EXPECT_EQ(Attributes(target), "k=1");
        EXPECT_EQ(target.value.ToInt(), 4);
    }
}

TEST_F(RandomMergeTest, ValueCoinAndChildrenWithoutNamesakes)
{
    for (uint64_t seed = 100; seed < 140; ++seed) {
        YElement target;
        Build(target, "t(a,b)");
        YElement source;
        Build(source, "s");
        source.value = YString(u"from source");
        FrameworkRandom::SetState(seed);
        YElement::RandomMerge(target, source, false);
        // No target child has a namesake in the source: the value coin is the only draw.
        EXPECT_EQ(DrawsTaken(seed), 1);
        // Compares two conditions for equality, so a seed that loses the coin must leave the value
        // alone just as a winning seed must take it.
        EXPECT_EQ(target.value.ToText() == YString(u"from source"), Coin(Draws(seed, 1)[0])) << seed;
        EXPECT_EQ(Describe(target), "t(a,b)");
    }
}

TEST_F(RandomMergeTest, MatchedChildRemainingChildAndAttributeDrawInOrder)
{
    // Draws: 1 value coin, 2 action for x, 3 coin for the remaining y, 4 the attribute's test.
    int replaced = 0, appended = 0, attributes = 0;
    for (uint64_t seed = 1000; seed < 1200; ++seed) {
        const std::vector<uint64_t> d = Draws(seed, 4);
        YElement target;
        Build(target, "t(x(old))");
        YElement source;
        // X meets x because names match without case. With the last argument of the merge false
        // there is no recursion, so every action but 1 leaves x(old) as it is.
        Build(source, "s(X(new),y(deep))");
        source.firstChild->SetAttribute("from", 1);
        source.lastChild->SetAttribute("yattr", 2);
        source.SetAttribute("k", YString(u"v"));
        FrameworkRandom::SetState(seed);
        YElement::RandomMerge(target, source, false);

        EXPECT_EQ(DrawsTaken(seed), 4) << seed;
        // Action 1 puts the source's child itself in place of x, with its spelling, children and
        // attributes. With action 1 and a won third draw the text becomes "t(X(new),y)".
        std::string expected = Action(d[1]) == 1 ? "t(X(new)" : "t(x(old)";
        if (Coin(d[2]))
            expected += ",y";  // without its children
        expected += ")";
        EXPECT_EQ(Describe(target), expected) << seed;
        if (Action(d[1]) == 1) {
            EXPECT_EQ(Attributes(*target.firstChild), "from=1");
            ++replaced;
        }
        if (Coin(d[2])) {
            // The appended y carries its attributes though not its children. It is a copy, as the
            // source still holds y(deep) afterwards.
            EXPECT_EQ(Attributes(*target.lastChild), "yattr=2");
            ++appended;
        }
        EXPECT_EQ(Attributes(target), ThirdDraw(d[3]) ? "k=v" : "") << seed;
        attributes += ThirdDraw(d[3]) ? 1 : 0;
        // The source lost the child that met x and keeps the rest.
        EXPECT_EQ(Describe(source), "s(y(deep))");
        EXPECT_EQ(Attributes(source), "k=v");
    }
    // The seeds cover every branch.
    EXPECT_GT(replaced, 0);
    EXPECT_GT(appended, 0);
    EXPECT_GT(attributes, 0);
}

TEST_F(RandomMergeTest, TwinsAreRemovedOrJoinedByACopy)
{
    int removed = 0, copied = 0;
    for (uint64_t seed = 5000; seed < 5400; ++seed) {
        const std::vector<uint64_t> d = Draws(seed, 3);
        YElement target;
        // The two children are twins: their names are equal without case. The source has one
        // namesake for both, and the first x uses it up whatever the action is, so the second X
        // finds none and draws nothing.
        Build(target, "t(x(one),X(two))");
        YElement source;
        Build(source, "s(x(p))");
        FrameworkRandom::SetState(seed);
        YElement::RandomMerge(target, source, false);
        EXPECT_EQ(Describe(source), "s");
        if (Action(d[1]) == 2) {
            // The twin rule takes one more draw; the second x and the copy have no namesake left.
            EXPECT_EQ(DrawsTaken(seed), 3) << seed;
            // A won coin removes the first x and leaves its twin; a lost one adds the source's
            // x(p) at the end, behind both.
            if (Coin(d[2])) {
                EXPECT_EQ(Describe(target), "t(X(two))");
                ++removed;
            } else {
                EXPECT_EQ(Describe(target), "t(x(one),X(two),x(p))");
                ++copied;
            }
        } else {
            EXPECT_EQ(DrawsTaken(seed), 2) << seed;
            // Draw 1 is the value coin and draw 2 the action. Action 1 replaces the first x in its
            // place; the others leave both twins untouched, since recursion is off.
            EXPECT_EQ(Describe(target), Action(d[1]) == 1 ? "t(x(p),X(two))" : "t(x(one),X(two))") << seed;
        }
    }
    EXPECT_GT(removed, 0);
    EXPECT_GT(copied, 0);
}

TEST_F(RandomMergeTest, RecursionFinishesTheInnerLevelBeforeTheOuterRest)
{
    // Draws when x recurses (action 2 without a twin, or 3 to 7): 1 root coin, 2 action for x,
    // 3 x's value coin, 4 x's attribute test, then 5 the coin for the root's remaining z.
    int recursed = 0;
    for (uint64_t seed = 9000; seed < 9300; ++seed) {
        const std::vector<uint64_t> d = Draws(seed, 5);
        // Actions 0 and 1 do not recurse and so take a different number of draws; such seeds
        // cannot be checked against this list.
        if (Action(d[1]) < 2)
            continue;
        ++recursed;
        YElement target;
        Build(target, "t(x)");
        YElement source;
        Build(source, "s(x,z)");
        source.firstChild->SetAttribute("a", 1);
        source.firstChild->value = 7;
        FrameworkRandom::SetState(seed);
        YElement::RandomMerge(target, source, true);
        EXPECT_EQ(DrawsTaken(seed), 5) << seed;
        EXPECT_EQ(target.firstChild->value.ToInt() == 7, Coin(d[2])) << seed;
        EXPECT_EQ(Attributes(*target.firstChild), ThirdDraw(d[3]) ? "a=1" : "") << seed;
        // The z coin must be the fifth draw. Were the root's remaining children handled before x's
        // own level, z would use the third draw and the checks on x would shift as well.
        EXPECT_EQ(Describe(target), Coin(d[4]) ? "t(x,z)" : "t(x)") << seed;
        // The source loses x even when it was merged into rather than moved; z stays because the
        // target gets a copy.
        EXPECT_EQ(Describe(source), "s(z)");
    }
    EXPECT_GT(recursed, 0);
}

TEST_F(RandomMergeTest, DeepRecursiveMergeUsesNoDeepRecursion)
{
    // Built in a loop, like the deep chain above. The shape after the merge depends on the draws,
    // so the check is that the merge returns and an X is left in the target.
    constexpr int Depth = 50000;
    YElement target;
    YElement source;
    YElement* t = &target;
    YElement* s = &source;
    for (int i = 0; i < Depth; ++i) {
        t = t->AddChild("X");
        s = s->AddChild("X");
    }
    FrameworkRandom::SetState(42);
    YElement::RandomMerge(target, source, true);
    EXPECT_GE(target.CountDescendants("X"), 1);
}

TEST_F(RandomMergeTest, MergingATreeWithItselfLeavesItUsable)
{
    YElement tree;
    Build(tree, "t(x(a),x(b),y)");
    // The tree is not rebuilt between seeds, so every merge works on what the earlier ones left.
    for (uint64_t seed = 1; seed < 30; ++seed) {
        FrameworkRandom::SetState(seed);
        YElement::RandomMerge(tree, tree, true);
        // Here the target lies inside the source, so the merge may take children from the very
        // tree that holds its target.
        YElement::RandomMerge(*tree.firstChild, tree, true);
        EXPECT_GE(tree.childCount, 1);
    }
}

}  // namespace

TEST(ElementSearchTest, SortChildrenByNameGroupsEqualNamesInTheirOrder)
{
    YElement root;
    Build(root, "f(preset,Directory,PRESET,directory,preset,Directory)");
    int i = 0;
    // Numbers the children by their first position, so that elements with equal names can be told
    // apart after sorting.
    for (YElement* c = root.firstChild; c != nullptr; c = c->nextSibling)
        c->SetAttribute("n", YString::FromInteger(i++));
    root.SortChildrenByName();
    std::string order;
    for (const YElement* c = root.firstChild; c != nullptr; c = c->nextSibling)
        order += c->GetAttributeText("n").ToUTF8StdString();
    // The directories had the numbers 1, 3 and 5 and the presets 0, 2 and 4. Both groups keep
    // their inner order, and names differing in case count as equal.
    EXPECT_EQ(order, "135024");
    EXPECT_EQ(root.firstChild->previousSibling, nullptr);
    EXPECT_EQ(root.lastChild->nextSibling, nullptr);
    // Going back one and forward again must return to the last child, which shows that the two
    // link directions agree.
    EXPECT_EQ(root.lastChild->previousSibling->nextSibling, root.lastChild);

    YElement single;
    Build(single, "f(b)");
    single.SortChildrenByName();
    EXPECT_EQ(Describe(single), "f(b)");
}
