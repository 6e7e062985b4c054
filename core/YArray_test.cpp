#include "core/YArray.h"

#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using testsupport::FromLatin1;
using testsupport::Utf8;
using testsupport::Utf8Items;

namespace {

// A heap text of n characters (60 or more live in a shared block).
YString LongText(int32_t n, char16_t c = u'x')
{
    return YString(std::u16string(size_t(n), c));
}

YStringArray MakeArray(std::initializer_list<const char*> texts)
{
    YStringArray a;
    for (const char* t : texts)
        a.Add(FromLatin1(t));
    return a;
}

}  // namespace

// --- capacity rules ------------------------------------------------------------------------

TEST(ArrayCapacityRules, FittedAndShrunkCapacities)
{
    struct Case {
        int32_t n;
        int32_t fitted;
    };
    for (Case c : {Case{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {1000, 1024}})
        EXPECT_EQ(ArrayFittedCapacity(c.n), c.fitted) << c.n;

    struct Shrink {
        int32_t capacity;
        int32_t n;
        int32_t result;
    };
    for (Shrink s : {Shrink{16, 4, 4},
                     {16, 5, 16},
                     {16, 0, 0},
                     {16, 1, 1},
                     {16, 3, 4},
                     {8, 2, 2},
                     {8, 3, 8},
                     {4, 1, 1},
                     {2, 0, 0},
                     {1, 0, 0},
                     {1, 1, 1}})
        EXPECT_EQ(ArrayShrunkCapacity(s.capacity, s.n), s.result) << s.capacity << " " << s.n;
}

// Every growable array of the family grows 1, 2, 4, 4, 8, ... as elements are added.
TEST(ArrayCapacityRules, GrowthIsTheSameForEveryArrayKind)
{
    const int32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16, 16};
    YStringArray strings;
    YPointerArray pointers;
    YIntArray ints;
    SmallArray<int64_t, 2, true> small;
    int dummy = 0;
    for (int32_t i = 0; i < 10; ++i) {
        strings.Add(FromLatin1("s"));
        pointers.Add(&dummy);
        ints.Add(i);
        small.Add(i);
        EXPECT_EQ(strings.capacity, expected[i]) << i;
        EXPECT_EQ(pointers.capacity, expected[i]) << i;
        EXPECT_EQ(ints.capacity, expected[i]) << i;
        EXPECT_EQ(small.capacity, expected[i]) << i;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ints.data) % 32, 0u);
}

// --- YStringArray ---------------------------------------------------------------------------

TEST(YStringArrayTest, RemoveWithShrinkFollowsTheQuarterRule)
{
    YStringArray a;
    for (int32_t i = 0; i < 16; ++i)
        a.Add(YString::FromInteger(i));
    ASSERT_EQ(a.capacity, 16);
    while (a.count > 5)
        a.RemoveAt(0, false, true);
    EXPECT_EQ(a.capacity, 16);
    a.RemoveAt(0, false, true);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.capacity, 4);
    EXPECT_EQ(Utf8Items(a), (std::vector<std::string>{"12", "13", "14", "15"}));
    // Without the shrink flag the block stays.
    a.RemoveAt(3, false, false);
    EXPECT_EQ(a.capacity, 4);
    while (a.count > 0)
        a.RemoveAt(0, false, true);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);
}

TEST(YStringArrayTest, RemoveAtOutsideTheArrayChangesNothing)
{
    YStringArray a = MakeArray({"a", "b", "c", "d", "e"});
    for (int32_t index : {5, -1, 100}) {
        a.RemoveAt(index, false, true);
        EXPECT_EQ(Utf8Items(a), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(a.capacity, 8);
    }
}

TEST(YStringArrayTest, RemoveAtWithKeepHandsTheStringToTheCaller)
{
    YString original = LongText(100);
    YStringArray a;
    a.Add(FromLatin1("first"));
    a.Add(original);
    ASSERT_EQ(original.GetRefCount(), 2);
    // The caller takes the string over bitwise before removing it with the keep flag.
    alignas(YString) unsigned char taken[sizeof(YString)];
    std::memcpy(taken, static_cast<void*>(&a.data[1]), sizeof(YString));
    a.RemoveAt(1, true, true);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(original.GetRefCount(), 2);
    YString* mine = reinterpret_cast<YString*>(taken);
    EXPECT_EQ(*mine, original);
    mine->~YString();
    EXPECT_EQ(original.GetRefCount(), 1);
}

TEST(YStringArrayTest, CopyConstructionFitsTheCapacity)
{
    struct Case {
        int32_t count;
        int32_t capacity;
    };
    for (Case c : {Case{0, 0}, {2, 2}, {3, 4}, {5, 8}}) {
        YStringArray a;
        for (int32_t i = 0; i < c.count; ++i)
            a.Add(YString::FromInteger(i));
        a.SetCapacity(64);
        YStringArray copy(a);
        EXPECT_EQ(copy.count, c.count);
        EXPECT_EQ(copy.capacity, c.capacity);
        if (c.count == 0) {
            EXPECT_EQ(copy.data, nullptr);
        }
        EXPECT_EQ(Utf8Items(copy), Utf8Items(a));
    }
    // Long texts are shared with the copy, not duplicated.
    YStringArray a;
    a.Add(LongText(80));
    YStringArray b(a);
    EXPECT_EQ(a[0].GetRefCount(), 2);
}

TEST(YStringArrayTest, AssignmentReleasesOldStringsAndFitsTheCapacity)
{
    YStringArray three = MakeArray({"x", "y", "z"});
    struct Case {
        int32_t targetCapacity;
        int32_t resultCapacity;
    };
    // 3 elements: fitted 4. Grown when smaller; set to 4 only when capacity / 4 >= 3.
    for (Case c : {Case{0, 4}, {2, 4}, {4, 4}, {8, 8}, {12, 4}, {16, 4}}) {
        YStringArray target;
        YString held = LongText(70);
        target.Add(held);
        target.SetCapacity(c.targetCapacity < 1 ? 1 : c.targetCapacity);
        if (c.targetCapacity == 0)
            target.Free();
        target = three;
        EXPECT_EQ(target.capacity, c.resultCapacity) << c.targetCapacity;
        EXPECT_EQ(Utf8Items(target), (std::vector<std::string>{"x", "y", "z"}));
        EXPECT_EQ(held.GetRefCount(), 1) << "old strings are released";
    }
    YStringArray self = MakeArray({"a", "b"});
    YString* block = self.data;
    YStringArray& alias = self;
    self = alias;
    EXPECT_EQ(self.data, block);
    EXPECT_EQ(Utf8Items(self), (std::vector<std::string>{"a", "b"}));
}

TEST(YStringArrayTest, MoveHandsTheBlockOver)
{
    YStringArray a = MakeArray({"a", "b", "c"});
    YString* block = a.data;
    YStringArray b(std::move(a));
    EXPECT_EQ(b.data, block);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    YStringArray c;
    c = std::move(b);
    EXPECT_EQ(c.data, block);
    EXPECT_EQ(b.count, 0);
}

TEST(YStringArrayTest, InsertAtClampsTheIndex)
{
    struct Case {
        int32_t index;
        int32_t used;
        std::vector<std::string> result;
    };
    for (const Case& c : {Case{-5, 0, {"N", "a", "b"}}, Case{0, 0, {"N", "a", "b"}}, Case{1, 1, {"a", "N", "b"}},
                          Case{2, 2, {"a", "b", "N"}}, Case{99, 2, {"a", "b", "N"}}}) {
        YStringArray a = MakeArray({"a", "b"});
        EXPECT_EQ(a.InsertAt(c.index, FromLatin1("N")), c.used);
        EXPECT_EQ(Utf8Items(a), c.result);
    }
}

TEST(YStringArrayTest, AddingAndInsertingOwnElementsWhileGrowing)
{
    YStringArray a;
    a.Add(LongText(90, u'p'));
    a.Add(FromLatin1("q"));
    ASSERT_EQ(a.count, a.capacity);
    a.Add(a[0]);  // the block moves while the array grows
    a.InsertAt(0, a[2]);
    a.Add(a[1]);
    ASSERT_EQ(a.count, 5);
    EXPECT_EQ(a[0], LongText(90, u'p'));
    EXPECT_EQ(a[1], LongText(90, u'p'));
    EXPECT_EQ(Utf8(a[2]), "q");
    EXPECT_EQ(a[3], LongText(90, u'p'));
    EXPECT_EQ(a[4], LongText(90, u'p'));
}

TEST(YStringArrayTest, SortIsCaseInsensitiveAndStable)
{
    YStringArray a = MakeArray({"b", "A", "a", "C"});
    a.Sort();
    ASSERT_EQ(Utf8Items(a), (std::vector<std::string>{"A", "a", "b", "C"}));
    // Ties keep their order in both directions.
    YStringArray b = MakeArray({"a", "B", "A", "b"});
    b.Sort();
    EXPECT_EQ(Utf8Items(b), (std::vector<std::string>{"a", "A", "B", "b"}));
    // Accents fold: 'é' sorts with 'e'.
    YStringArray c;
    c.Add(FromLatin1("f"));
    c.Add(YString(u"\u00e9"));
    c.Add(FromLatin1("e"));
    c.Sort();
    EXPECT_EQ(c[0], YString(u"\u00e9"));
    EXPECT_EQ(Utf8(c[1]), "e");
}

// Large arrays (heap scratch above 1599 elements) and odd pass counts end in the array's own
// block with the same order as a stable sort by the same comparison.
TEST(YStringArrayTest, SortMatchesAStableSortAtEverySize)
{
    std::mt19937 random(7);
    for (int32_t n : {2, 3, 5, 17, 1599, 1600, 2000}) {
        YStringArray a;
        std::vector<YString> reference;
        for (int32_t i = 0; i < n; ++i) {
            std::u16string s;
            int32_t len = 1 + int32_t(random() % 3);
            for (int32_t k = 0; k < len; ++k)
                s.push_back(char16_t((random() % 2 ? 'a' : 'A') + random() % 4));
            if (i % 50 == 0)
                s.append(70, u'z');  // some heap texts
            a.Add(YString(s));
            reference.push_back(YString(s));
        }
        YString* block = a.data;
        a.Sort();
        std::stable_sort(reference.begin(), reference.end(),
                         [](const YString& x, const YString& y) { return x.CompareNoCase(y) < 0; });
        EXPECT_EQ(a.data, block) << n;
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(a[i], reference[size_t(i)]) << "n " << n << " at " << i;
    }
}

TEST(YStringArrayTest, SortWithUsesTheGivenComparison)
{
    YStringArray a = MakeArray({"ABC", "b", "abc", "a"});
    a.SortWith([](const YString& x, const YString& y) { return int(x.Length()) - int(y.Length()); });
    EXPECT_EQ(Utf8Items(a), (std::vector<std::string>{"b", "a", "ABC", "abc"}));
}

TEST(YStringArrayTest, InsertSortedPlacesBeforeEqualElements)
{
    YStringArray small = MakeArray({"a", "B", "c"});
    EXPECT_EQ(small.InsertSorted(FromLatin1("b")), 1);
    EXPECT_EQ(Utf8Items(small), (std::vector<std::string>{"a", "b", "B", "c"}));

    // Above 7 elements the position is bisected.
    struct Case {
        const char* text;
        int32_t index;
    };
    for (Case c : {Case{"0", 0},
                   {"b", 0},
                   {"B", 0},
                   {"c", 1},
                   {"D", 1},
                   {"k", 4},
                   {"m", 5},
                   {"z", 9},
                   {"zz", 9},
                   {"x", 9},
                   {"w", 8}}) {
        YStringArray a = MakeArray({"b", "d", "f", "h", "l", "n", "p", "r", "x"});
        EXPECT_EQ(a.InsertSorted(FromLatin1(c.text)), c.index) << c.text;
        EXPECT_EQ(Utf8(a[c.index]), c.text);
        for (int32_t i = 1; i < a.count; ++i)
            EXPECT_LE(a[i - 1].CompareNoCase(a[i]), 0) << c.text;
    }
}

TEST(YStringArrayTest, FindSortedNoCase)
{
    YStringArray a = MakeArray({"aif", "flac", "mp3", "wav"});
    EXPECT_EQ(YStringArray::FindSortedNoCase(0, 3, a, FromLatin1("WAV")), 3);
    EXPECT_EQ(YStringArray::FindSortedNoCase(0, 3, a, FromLatin1("Aif")), 0);
    EXPECT_EQ(YStringArray::FindSortedNoCase(0, 3, a, FromLatin1("ogg")), -1);
    EXPECT_EQ(YStringArray::FindSortedNoCase(0, 2, a, FromLatin1("wav")), -1);
    EXPECT_EQ(YStringArray::FindSortedNoCase(2, 1, a, FromLatin1("mp3")), -1) << "empty range";
    EXPECT_EQ(YStringArray::FindSortedNoCase(0, 99, a, FromLatin1("wav")), 3) << "range clamped to the array";
}

TEST(YStringArrayTest, AddUniqueIsASetInsertionIgnoringCase)
{
    YStringArray a;
    EXPECT_FALSE(a.AddUnique(FromLatin1("Settings")));
    EXPECT_FALSE(a.AddUnique(FromLatin1("about")));
    EXPECT_TRUE(a.AddUnique(FromLatin1("SETTINGS")));
    EXPECT_FALSE(a.AddUnique(FromLatin1("main")));
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[0], FromLatin1("about"));
    EXPECT_EQ(a[1], FromLatin1("main"));
    EXPECT_EQ(a[2], FromLatin1("Settings"));
}

TEST(YStringArrayTest, Join)
{
    EXPECT_EQ(Utf8(YStringArray::Join(YStringArray(), FromLatin1(", "))), "");
    YStringArray one;
    one.Add(LongText(600, u'k'));
    YString joined = YStringArray::Join(one, FromLatin1(", "));
    EXPECT_EQ(joined, LongText(600, u'k'));
    EXPECT_EQ(Utf8(YStringArray::Join(MakeArray({"a", "", "c"}), FromLatin1(", "))), "a, , c");
    // A long result passes through the appender's buffer several times intact.
    YStringArray many;
    std::string expected;
    for (int32_t i = 0; i < 300; ++i) {
        many.Add(YString::FromInteger(i));
        expected += (i ? "|" : "") + std::to_string(i);
    }
    EXPECT_EQ(Utf8(YStringArray::Join(many, FromLatin1("|"))), expected);
    YStringArray two;
    two.Add(LongText(600, u'a'));
    two.Add(LongText(600, u'b'));
    YString r = YStringArray::Join(two, FromLatin1("-"));
    EXPECT_EQ(r.Length(), 1201);
    EXPECT_EQ(r.CharAt(599), u'a');
    EXPECT_EQ(r.CharAt(600), u'-');
    EXPECT_EQ(r.CharAt(1200), u'b');
}

TEST(YStringArrayTest, SplitToArray)
{
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    for (const Case& c :
         {Case{"a,,b", {"a", "", "b"}}, Case{",a", {"", "a"}}, Case{"a,b,", {"a", "b"}}, Case{"a,,", {"a", ""}},
          Case{",", {""}}, Case{"", {}}, Case{"abc", {"abc"}}, Case{",,", {"", ""}}}) {
        YStringArray a;
        FromLatin1(c.text).SplitToArray(u',', a, YString());
        EXPECT_EQ(Utf8Items(a), c.pieces) << c.text;
    }
    // The filler stands for empty pieces; pieces are appended after existing elements.
    YStringArray a = MakeArray({"keep"});
    FromLatin1(",x,,y").SplitToArray(u',', a, FromLatin1("-"));
    EXPECT_EQ(Utf8Items(a), (std::vector<std::string>{"keep", "-", "x", "-", "y"}));
    // Splitting an element of the target array itself.
    YStringArray self = MakeArray({"p;q;r"});
    self[0].SplitToArray(u';', self, YString());
    EXPECT_EQ(Utf8Items(self), (std::vector<std::string>{"p;q;r", "p", "q", "r"}));
}

// --- named string lists --------------------------------------------------------------------

TEST(NamedStringListsTest, FindContainingAndExtensions)
{
    NamedStringLists lists;
    lists.Add(FromLatin1("Images"), FromLatin1("png;JPG"));
    lists.Add(FromLatin1("All"), YString());
    ASSERT_EQ(lists.count, 2);
    EXPECT_EQ(Utf8Items(lists[0]->items), (std::vector<std::string>{"JPG", "png"}));
    EXPECT_EQ(Utf8(lists.FindContaining(FromLatin1("jpg"))->name), "Images");
    EXPECT_EQ(Utf8(lists.FindContaining(FromLatin1("txt"))->name), "All");
    EXPECT_TRUE(lists.ContainsExtensionOf(FromLatin1("/a/b.JPG")));

    NamedStringLists audio;
    audio.Add(FromLatin1("Audio files"), FromLatin1("wav;rf64;yaf;aif;aiff;mp3;flac"));
    EXPECT_TRUE(audio.ContainsExtensionOf(FromLatin1("/music/x.Flac")));
    EXPECT_FALSE(audio.ContainsExtensionOf(FromLatin1("/music/x.ogg")));
    EXPECT_FALSE(audio.ContainsExtensionOf(FromLatin1("/music.wav/x")));
    EXPECT_EQ(audio.FindContaining(FromLatin1("txt")), nullptr);

    audio.Clear({});
    EXPECT_EQ(audio.count, 0);
    EXPECT_EQ(audio.data, nullptr);
    EXPECT_EQ(audio.FindContaining(FromLatin1("wav")), nullptr);
}

TEST(NamedStringListsTest, ClearUnlinkOnlyLeavesTheListsToTheirOwner)
{
    NamedStringLists lists;
    lists.Add(FromLatin1("A"), FromLatin1("a"));
    NamedStringList* kept = lists[0];
    lists.Clear({.keepObjects = true, .freeStorage = false});
    EXPECT_EQ(lists.count, 0);
    EXPECT_NE(lists.data, nullptr);
    EXPECT_EQ(Utf8(kept->name), "A");
    delete kept;
}

// --- pointer arrays ------------------------------------------------------------------------

namespace {

struct Counted : YOwnedObject {
    explicit Counted(int* counter) : counter(counter) {}
    ~Counted() override { ++*counter; }
    int* counter;
};

struct Closable {
    explicit Closable(int* log) : log(log) {}
    ~Closable() { *log = *log * 10 + 2; }
    void Close() { *log = *log * 10 + 1; }
    int* log;
};

}  // namespace

TEST(PtrArrayTest, InsertRemoveAndMove)
{
    int v[6] = {};
    PtrArray<int> a;
    EXPECT_EQ(a.InsertAt(5, &v[0]), 0);
    EXPECT_EQ(a.InsertAt(0, &v[1]), 0);
    EXPECT_EQ(a.InsertAt(-3, &v[2]), 0);
    EXPECT_EQ(a.InsertAt(1, &v[3]), 1);
    ASSERT_EQ(a.count, 4);
    EXPECT_EQ(a[0], &v[2]);
    EXPECT_EQ(a[1], &v[3]);
    EXPECT_EQ(a[2], &v[1]);
    EXPECT_EQ(a[3], &v[0]);
    a.RemoveAt(4, true);
    a.RemoveAt(-1, true);
    EXPECT_EQ(a.count, 4);
    a.RemoveAt(1, true);
    EXPECT_EQ(a[1], &v[1]);
    EXPECT_EQ(a.capacity, 4);

    // Moving into an empty array hands the block over and leaves the source empty.
    int** block = a.data;
    PtrArray<int> b;
    b = std::move(a);
    EXPECT_EQ(b.data, block);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    PtrArray<int> c(std::move(b));
    EXPECT_EQ(c.data, block);
    EXPECT_EQ(b.data, nullptr);
}

TEST(PtrArrayTest, InsertSortedFindsOnePlaceInLinearAndHalvingSearches)
{
    // Arrays of 0, 7, 8 and 9 keys 0, 1, 2, ... (7 searches linearly, 8 and 9 by halving); each
    // new key is an existing one moved by less than the tolerance either way, or lies between
    // two, below all or above all. The reference: at the end when not below the last key by more
    // than 1e-10, else before the first key not smaller than the new one by more than 1e-10.
    auto keyOf = [](const double* p) { return *p; };
    for (int32_t n : {0, 7, 8, 9}) {
        std::vector<double> probes = {-1.0, 1e9};
        for (int32_t k = 0; k < n; ++k)
            for (double d : {-5e-11, 0.0, 5e-11, 0.5})
                probes.push_back(k + d);
        for (double probe : probes) {
            std::vector<double> keys;
            for (int32_t k = 0; k < n; ++k)
                keys.push_back(k);
            PtrArray<double> a;
            for (double& k : keys)
                a.Add(&k);
            int32_t expected = n;
            if (n > 0 && probe < keys.back() - 1e-10)
                expected =
                    int32_t(std::find_if(keys.begin(), keys.end(), [&](double k) { return k >= probe - 1e-10; }) -
                            keys.begin());
            double value = probe;
            SCOPED_TRACE(testing::Message() << n << " keys, new key " << probe);
            EXPECT_EQ(a.InsertSorted(&value, keyOf), expected);
            ASSERT_EQ(a.count, n + 1);
            EXPECT_EQ(a[expected], &value);
            for (int32_t i = 1; i < a.count; ++i)
                EXPECT_LE(*a[i - 1], *a[i] + 1e-10) << "order kept at " << i;
        }
    }
}

TEST(PtrArrayTest, InsertSortedKeepsTiesBeforeInsideAndAfterAtTheEnd)
{
    // Keys equal within 1e-10: the front check puts the new one first, the middle search before
    // the first equal key, the end check after the last; capacity grows by the growth rule.
    auto keyOf = [](const double* p) { return *p; };
    double keys[9] = {0, 1, 1, 1, 2, 3, 4, 5, 6};
    PtrArray<double> a;
    for (double& k : keys)
        a.Add(&k);
    double front = 1e-11, middle = 1.0 - 1e-11, end = 6.0 - 2e-11;
    EXPECT_EQ(a.InsertSorted(&front, keyOf), 0);
    EXPECT_EQ(a.InsertSorted(&middle, keyOf), 2);
    EXPECT_EQ(a.InsertSorted(&end, keyOf), 11);
    EXPECT_EQ(a.capacity, 16);
}

TEST(PtrArrayTest, MoveAppendToKeepsTheOrderAndEmptiesTheSource)
{
    int v[5] = {};
    PtrArray<int> source;
    source.Add(&v[0]);
    source.Add(&v[1]);
    int** block = source.data;
    PtrArray<int> empty;
    source.MoveAppendTo(empty);
    EXPECT_EQ(empty.data, block) << "an empty destination takes the storage over";
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(source.capacity, 0);

    PtrArray<int> more;
    more.Add(&v[2]);
    more.Add(&v[3]);
    more.Add(&v[4]);
    more.MoveAppendTo(empty);
    ASSERT_EQ(empty.count, 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(empty[i], &v[i]);
    EXPECT_EQ(more.count, 0);
    EXPECT_EQ(more.data, nullptr);
    empty.MoveAppendTo(empty);
    EXPECT_EQ(empty.count, 5);
}

TEST(OwnedPtrArrayTest, RemovalAndClearingDeleteTheObjects)
{
    int deleted = 0;
    OwnedPtrArray<Counted> a;
    for (int i = 0; i < 5; ++i)
        a.Add(new Counted(&deleted));
    a.RemoveAt(0);
    EXPECT_EQ(deleted, 1);
    Counted* kept = a[0];
    a.RemoveAt(0, true, true);
    EXPECT_EQ(deleted, 1);
    delete kept;
    EXPECT_EQ(deleted, 2);
    a.RemoveAt(7);
    EXPECT_EQ(a.count, 3);
    a.Clear();
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(a.data, nullptr);
    {
        OwnedPtrArray<Counted> b;
        b.Add(new Counted(&deleted));
    }
    EXPECT_EQ(deleted, 6);
}

TEST(SharedPtrArrayTest, ClearUnlinksOrDeletesHandles)
{
    int deleted = 0;
    Counted* outside = new Counted(&deleted);
    SharedPtrArray<Counted> a;
    a.Add(outside);
    a.Clear({.keepObjects = true, .freeStorage = false});
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(a.count, 0);
    EXPECT_NE(a.data, nullptr);
    a.Add(outside);
    a.Add(new Counted(&deleted));
    a.Clear({});
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(a.data, nullptr);
}

TEST(CloseAndDeleteTest, ClosesThenDeletesAndClearsThePointer)
{
    int log = 0;
    Closable* c = new Closable(&log);
    CloseAndDelete(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(log, 12);
    CloseAndDelete(c);
    EXPECT_EQ(log, 12);
}

// --- fixed hash sets -----------------------------------------------------------------------

TEST(FixedHashSetTest, StartSlotIsTheXorOfTheKeyBytes)
{
    const uint32_t para = 1095909712u;  // bytes 'P', 'A', 'R', 'A' in memory
    EXPECT_EQ(std::memcmp(&para, "PARA", 4), 0);
    EXPECT_EQ(FixedHashSetOps::StartSlot(para, 16), 2);
    EXPECT_EQ(FixedHashSetOps::StartSlot(0x01020304u, 16), 4);
    EXPECT_EQ(FixedHashSetOps::StartSlot(0x01020304u, 8), 4);
    EXPECT_EQ(FixedHashSetOps::StartSlot(0x000000FFu, 8), 7);
}

TEST(FixedHashSetTest, CollidingKeysTakeNeighbouringSlotsAndAFullSetThrows)
{
    FixedHashSet16 set;
    int values[17];
    // 3 and 3 << 8 have the same byte xor, so the same start slot.
    set.Insert(3u, HashSetValue{1, &values[0], 0});
    set.Insert(3u << 8, HashSetValue{1, &values[1], 0});
    EXPECT_EQ(set.slots[3].key, 3u);
    EXPECT_EQ(set.slots[4].key, 3u << 8);
    EXPECT_EQ(set.Find(3u << 8)->pointer, &values[1]);
    // Fill up the rest, wrapping around from the last slot to the first.
    for (uint32_t k = 0; k < 14; ++k)
        set.Insert((k << 24) | 15u, HashSetValue{1, &values[2 + k], 0});
    for (const HashSetSlot& s : set.slots)
        EXPECT_NE(s.key, HashSetFreeKey);
    HashSetSlot before[16];
    std::memcpy(before, set.slots, sizeof before);
    try {
        set.Insert(0x12345678u, HashSetValue{1, &values[16], 0});
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "The hash set is full.");
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(std::memcmp(before, set.slots, sizeof before), 0) << "nothing changes";
    // An existing key is still replaced in a full set.
    set.Insert(3u, HashSetValue{1, &values[16], 0});
    EXPECT_EQ(set.Find(3u)->pointer, &values[16]);
}

TEST(FixedHashSetTest, OwnedObjectsAreDeletedWhenReplacedOrCleared)
{
    int deleted = 0;
    const uint32_t para = 1095909712u;
    {
        FixedHashSet16 set;
        HashSetValue owned{2, static_cast<YOwnedObject*>(new Counted(&deleted)), 1};
        set.Insert(para, owned);
        EXPECT_EQ(owned.owned, 0) << "ownership moved into the set";
        EXPECT_EQ(set.slots[2].key, para);
        // Replacing the value under the same key deletes the owned object.
        int link = 0;
        set.Insert(para, HashSetValue{1, &link, 0});
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(set.Find(para)->kind, 1);
        EXPECT_EQ(set.Find(para)->pointer, &link);
        set.Insert(7u, HashSetValue{2, static_cast<YOwnedObject*>(new Counted(&deleted)), 1});
        EXPECT_TRUE(set.Remove(7u));
        EXPECT_EQ(deleted, 2);
        EXPECT_FALSE(set.Remove(7u));
        set.Insert(9u, HashSetValue{2, static_cast<YOwnedObject*>(new Counted(&deleted)), 1});
    }
    EXPECT_EQ(deleted, 3) << "the set's destruction deletes what it owns";
}

TEST(FixedHashSetTest, EightSlotsUseTheLowThreeBits)
{
    FixedHashSet8 set;
    int v = 0;
    for (uint32_t k = 0; k < 8; ++k)
        set.Insert(k << 24 | 5u, HashSetValue{1, &v, 0});
    EXPECT_THROW(set.Insert(100u, HashSetValue{1, &v, 0}), YException);
    EXPECT_THROW(set.Insert(HashSetFreeKey, HashSetValue{1, &v, 0}), YException);
}
