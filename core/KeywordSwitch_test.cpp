/*
 * Pins how a keyword table hashes, builds itself and answers lookups, first on small local tables
 * and then on the program's shared ones. A local table starts unbuilt, so a test can watch its
 * state go from 0 to 2 or hold it at 1 to reach the linear search. The shared tables are global
 * and stay built after their first lookup, so no test may count on finding them unbuilt. Hashes,
 * slots and indices are written out as numbers, so a change to the hash or to the order of the
 * checked names shows up here.
 */
#include "core/KeywordSwitch.h"
#include "core/testsupport/KeywordTableChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kTopCenterBottom[3] = {"Top", "Center", "Bottom"};

}  // namespace

TEST(KeywordHashTest, FoldsCaseAndCoversThePrefixOnly)
{
    // From h = 1, 'a' contributes 97 * 5 = 485 and h becomes 484, 'b' contributes 98 * 6 = 588 and
    // h becomes 936, 'c' contributes 99 * 7 = 693 and h becomes 285.
    EXPECT_EQ(KeywordHash("abc", 3), 285u);
    EXPECT_EQ(KeywordHash("ABC", 3), 285u);
    EXPECT_EQ(KeywordHash(YString(u"aBc"), 3), 285u);
    EXPECT_EQ(KeywordHash(YString(""), 5), 1u);
    EXPECT_EQ(KeywordHash("", 1), 1u);
    EXPECT_EQ(KeywordHash("Top", 1), 581u);
    EXPECT_EQ(KeywordHash("Center", 1), 494u);
    EXPECT_EQ(KeywordHash("Bottom", 1), 491u);
    EXPECT_EQ(KeywordHash("abcdef", 3), 285u) << "only the prefix counts";
    // A 16-bit key is folded first: an accented e hashes like e.
    EXPECT_EQ(KeywordHash(YString(u"C\u00e9nter"), 6), KeywordHash("Center", 6));
    EXPECT_EQ(KeywordHash(YString(u"C\u00c9NTER"), 6), KeywordHash("Center", 6));
}

TEST(KeywordSwitchTest, BuildOfTopCenterBottom)
{
    KeywordSwitch<3> table(kTopCenterBottom);
    EXPECT_EQ(table.state.load(), 0);
    EXPECT_EQ(table.Find(YString("Center")), 1);
    EXPECT_EQ(table.state.load(), 2);
    // One character would not spread these names: 581, 494 and 491 all leave 2 when divided by 3.
    // With two characters the hashes are 223, 944 and 881, which leave 1, 2 and 2.
    EXPECT_EQ(table.prefixLength, 2);
    // Top sits in slot 1 and Center in slot 2. Bottom falls on slot 2 as well, so it is kept in
    // the free slot 0 and slotNext[2] leads there. The value 3, one past the last slot, ends a
    // chain.
    EXPECT_EQ(table.slotName[0], 2);
    EXPECT_EQ(table.slotName[1], 0);
    EXPECT_EQ(table.slotName[2], 1);
    EXPECT_EQ(table.slotNext[0], 3);
    EXPECT_EQ(table.slotNext[1], 3);
    EXPECT_EQ(table.slotNext[2], 0);
}

TEST(KeywordSwitchTest, LookupsIgnoreCaseAndDiacriticsButNotLength)
{
    struct Case {
        YString key;
        int32_t index;
    };
    // The near misses include a trailing blank, a missing or doubled letter, and a zero character
    // that counts because the length 4 is passed.
    const Case cases[] = {
        {YString("top"), 0},        {YString("TOP"), 0},          {YString(u"tOp"), 0},
        {YString("Center"), 1},     {YString(u"C\u00e9nter"), 1}, {YString(u"CENT\u00c9R"), 1},
        {YString("bottom"), 2},     {YString("top "), -1},        {YString("To"), -1},
        {YString(""), -1},          {YString("Topp"), -1},        {YString(u"T\u00f6p"), 0},
        {YString(u"Top\0", 4), -1}, {YString("Left"), -1},        {YString(u"Centre"), -1},
    };
    // Before the build (linear), through the build and afterwards the answers agree.
    KeywordSwitch<3> table(kTopCenterBottom);
    for (const Case& c : cases)
        EXPECT_EQ(table.FindLinear(c.key), c.index) << c.key.ToUTF8StdString();
    // FindLinear left the state at 0, so the first key of this loop triggers the build and is then
    // answered from the finished slots.
    for (const Case& c : cases)
        EXPECT_EQ(table.Find(c.key), c.index) << c.key.ToUTF8StdString();
    EXPECT_EQ(table.state.load(), 2);
    for (const Case& c : cases)
        EXPECT_EQ(table.Find(c.key), c.index) << c.key.ToUTF8StdString();
}

TEST(KeywordSwitchTest, ALookupDuringTheBuildAnswersLinearly)
{
    KeywordSwitch<3> table(kTopCenterBottom);
    table.state.store(1);  // another thread is building
    // With the state at 1 the exchange from NotBuilt fails and reports Building, so Find compares
    // the names in order and does not read the slots, which are still zero here.
    EXPECT_EQ(table.Find(YString("bottom")), 2);
    EXPECT_EQ(table.Find(YString(u"c\u00e9nter")), 1);
    EXPECT_EQ(table.Find(YString("x")), -1);
    EXPECT_EQ(table.state.load(), 1);
}

TEST(KeywordSwitchTest, EqualNamesFindTheLowerIndex)
{
    // The names at 1, 2 and 3 are equal without case and so hash alike at any prefix length. The
    // hashed search must still give the lowest index, as the scan in order does.
    const char* const names[4] = {"b", "a", "A", "a"};
    KeywordSwitch<4> table(names);
    EXPECT_EQ(table.FindLinear(YString("A")), 1);
    EXPECT_EQ(table.Find(YString("A")), 1);
    EXPECT_EQ(table.Find(YString("a")), 1);
    EXPECT_EQ(table.Find(YString("B")), 0);

    const char* const withEmpty[2] = {"x", ""};
    KeywordSwitch<2> empty(withEmpty);
    EXPECT_EQ(empty.Find(YString()), 1);
}

// Every table of the program finds each of its names, in any case, at its own index.
TEST(KeywordSwitchTest, ProgramTables)
{
    // The cursor, language and country tables are not in this list; ValueWordLists below walks
    // their names.
    const KeywordTableCase tables[] = {
        KEYWORD_TABLE_CASE(EnvelopeSmoothingKeywords, EnvelopeSmoothingNames, 2, 1),
        KEYWORD_TABLE_CASE(SignalGeneratorModeKeywords, SignalGeneratorModeNames, 2, 1),
        KEYWORD_TABLE_CASE(EnvelopeDataKeywords, EnvelopeDataNames, 3, 0),
        KEYWORD_TABLE_CASE(HarmonicsAnalysisKeywords, HarmonicsAnalysisNames, 3, 0),
        KEYWORD_TABLE_CASE(VerticalAlignmentKeywords, VerticalAlignmentNames, 3, 2),
        KEYWORD_TABLE_CASE(HorizontalAlignmentKeywords, HorizontalAlignmentNames, 3, 0),
        KEYWORD_TABLE_CASE(CheckBoxStateKeywords, CheckBoxStateNames, 3, 0),
        KEYWORD_TABLE_CASE(BrightnessModeKeywords, BrightnessModeNames, 3, 0),
        KEYWORD_TABLE_CASE(ThreadPriorityKeywords, ThreadPriorityNames, 7, 1),
        KEYWORD_TABLE_CASE(CornerLayoutKeywords, CornerLayoutNames, 8, 0),
        KEYWORD_TABLE_CASE(GradientDirectionKeywords, GradientDirectionNames, 8, 0),
        KEYWORD_TABLE_CASE(EnvelopePointTypeKeywords, EnvelopePointTypeNames, 13, 8),
        KEYWORD_TABLE_CASE(StdBitmapKeywords, StdBitmapNames, 5, 2),
        KEYWORD_TABLE_CASE(ModalValueKeywords, ModalValueNames, 5, 2),
        KEYWORD_TABLE_CASE(CaptionTypeKeywords, CaptionTypeNames, 4, 1),
        KEYWORD_TABLE_CASE(LayoutPlacementKeywords, LayoutPlacementNames, 11, 8),
        KEYWORD_TABLE_CASE(CornerTypeKeywords, CornerTypeNames, 11, 8),
        KEYWORD_TABLE_CASE(ImageFillKeywords, ImageFillNames, 5, 3),
        KEYWORD_TABLE_CASE(InversionKeywords, InversionNames, 4, 1),
        KEYWORD_TABLE_CASE(BlendModeKeywords, BlendModeNames, 27, 0),
    };
    for (const KeywordTableCase& table : tables)
        ExpectKeywordTable(table);
    EXPECT_STREQ(VerticalAlignmentKeywords.GetName(1), "Center");
    EXPECT_EQ(VerticalAlignmentKeywords.GetName(3), nullptr);
}

// The name lists of enumerations and style attributes: names that begin or end with
// another name, names shared between lists, blanks and punctuation kept, other lists' names.
TEST(KeywordSwitchTest, NameListEdgeCases)
{
// The tables are global, so the lambda needs no capture and can convert to the plain function
// pointer in the case struct.
#define FIND(table) [](const YString& k) { return table.Find(k); }
    // An index means nothing without its table: "yes" is 0 among the bitmaps and 3 among the modal
    // values. Pairs such as "Low" and "Lowest" or "Pattern" and "HPattern" show that a match must
    // cover the whole name.
    const struct {
        int32_t (*find)(const YString&);
        const char* key;
        int32_t want;
    } cases[] = {
        {FIND(StdBitmapKeywords), "yes", 0},
        {FIND(ModalValueKeywords), "yes", 3},
        {FIND(StdBitmapKeywords), "no", 1},
        {FIND(ModalValueKeywords), "no", 4},
        {FIND(StdBitmapKeywords), "notice", 2},
        {FIND(CaptionTypeKeywords), "normal", 2},
        {FIND(ThreadPriorityKeywords), "NORMAL", 3},
        {FIND(ThreadPriorityKeywords), "Low", 2},
        {FIND(ThreadPriorityKeywords), "Lowest", 1},
        {FIND(ModalValueKeywords), "none", 0},
        {FIND(CaptionTypeKeywords), "none", 0},
        {FIND(LayoutPlacementKeywords), "LEFT,Top", 5},
        {FIND(LayoutPlacementKeywords), "left, top", -1},
        {FIND(LayoutPlacementKeywords), "top,left", -1},
        {FIND(LayoutPlacementKeywords), "yyy", 3},
        {FIND(LayoutPlacementKeywords), "xxx", 7},
        {FIND(CornerTypeKeywords), "round LEFT & right line", 5},
        {FIND(CornerTypeKeywords), "Round left and right line", -1},
        {FIND(CornerTypeKeywords), "Triangle exterior", 10},
        {FIND(ImageFillKeywords), "Pattern", 3},
        {FIND(ImageFillKeywords), "HPattern", 1},
        {FIND(InversionKeywords), "by the parent", 2},
        {FIND(BlendModeKeywords), "alphablend", 1},
        {FIND(BlendModeKeywords), "DARKENBYCONTRAST", 26},
        {FIND(BlendModeKeywords), "None", 0},
        {FIND(BlendModeKeywords), "", -1},
        {FIND(BlendModeKeywords), "Alpha", -1},
        {FIND(BlendModeKeywords), "copy", 12},
        {FIND(BlendModeKeywords), "CopyS", 10},
    };
#undef FIND
    for (const auto& c : cases)
        EXPECT_EQ(c.find(YString::FromLiteral(c.key)), c.want) << c.key;
    // The index is h + 4 * v, so "right,bottom" is 2 + 4 * 2 = 10 and "left,top" is 1 + 4 * 1 = 5.
    // The fillers at 3 and 7 keep the later indices in step with that formula.
    EXPECT_STREQ(LayoutPlacementKeywords.GetName(10), "right,bottom");
}

// The six word lists of the enumeration value kinds: every name in capitals finds itself, the
// prefix length the build settles on, and the lookups that tell close names apart. Indices are
// stored in settings files, so a few of them are pinned.
TEST(KeywordSwitchTest, ValueWordLists)
{
    // The order of these entries matters: the prefix checks below pick them by position, and the
    // first field of each later case is such a position.
    const struct {
        const char* label;
        int32_t (*find)(const YString&);
        const char* const* names;
        int32_t count;
        int32_t prefixLength;
    } lists[] = {
        {"cursors", [](const YString& k) { return StdCursorKeywords.Find(k); }, StdCursorNames, 14, 5},
        {"horizontal", [](const YString& k) { return HorizontalAlignmentKeywords.Find(k); }, HorizontalAlignmentNames,
         3, 1},
        {"vertical", [](const YString& k) { return VerticalAlignmentKeywords.Find(k); }, VerticalAlignmentNames, 3, 2},
        {"check states", [](const YString& k) { return CheckBoxStateKeywords.Find(k); }, CheckBoxStateNames, 3, 1},
        {"languages", [](const YString& k) { return LanguageKeywords.Find(k); }, LanguageNames, 142, 9},
        {"countries", [](const YString& k) { return CountryKeywords.Find(k); }, CountryNames, 241, 10},
    };
    for (const auto& list : lists) {
        for (int32_t i = 0; i < list.count; ++i) {
            std::string upper = list.names[i];
            for (char& ch : upper)
                if (ch >= 'a' && ch <= 'z')
                    ch = char(ch - 32);
            // Two names of one list that are equal without case would fail here, because the
            // lookup of the second returns the lower index.
            EXPECT_EQ(list.find(YString::FromLatin1(upper.c_str())), i) << list.label << " " << upper;
        }
    }
    // prefixLength is 0 until a table is built, so these checks must follow the lookups above. The
    // length need not separate every name: with one character "off" and "on" both hash to 554, and
    // the comparison of whole names decides.
    EXPECT_EQ(StdCursorKeywords.prefixLength, lists[0].prefixLength);
    EXPECT_EQ(HorizontalAlignmentKeywords.prefixLength, lists[1].prefixLength);
    EXPECT_EQ(VerticalAlignmentKeywords.prefixLength, lists[2].prefixLength);
    EXPECT_EQ(CheckBoxStateKeywords.prefixLength, lists[3].prefixLength);
    EXPECT_EQ(LanguageKeywords.prefixLength, lists[4].prefixLength);
    EXPECT_EQ(CountryKeywords.prefixLength, lists[5].prefixLength);

    // Words shared by two lists keep separate indices, such as Fiji with 35 as a language and 72
    // as a country. English is pinned at 31 because the header names that index as the language
    // fallback.
    const struct {
        int list;
        const char* key;
        int32_t want;
    } cases[] = {
        {0, "arrow", 0},
        {0, "arrowud", 11},
        {0, "arrowlr", 12},
        {0, "no", 5},
        {0, "none", -1},
        {0, "hollow", 13},
        {1, "center", 1},
        {2, "center", 1},
        {1, "left", 0},
        {2, "left", -1},
        {3, "Grayed", 2},
        {3, "GRAYED", 2},
        {3, "gray", -1},
        {4, "English", 31},
        {4, "english", 31},
        {4, "ENGLISH", 31},
        {4, "Default", 0},
        {5, "Default", 0},
        {4, "C", 1},
        {5, "C", -1},
        {4, "Fiji", 35},
        {5, "Fiji", 72},
        {4, "Nauru", 83},
        {5, "Nauru", 149},
        {4, "Tonga", 123},
        {5, "Tonga", 214},
        {4, "Nynorsk", 141},
        {4, "Norwegian", 85},
        {5, "UnitedStates", 225},
        {5, "United States", -1},
        {5, "UnitedStatesMinorOutlyingIslands", 226},
        {5, "United States Minor Outlying Islands", -1},
        {5, "Niger", 156},
        {5, "Nigeria", 157},
        {5, "Guinea", 91},
        {5, "GuineaBissau", 92},
        {5, "EquatorialGuinea", 66},
        {5, "PapuaNewGuinea", 167},
        {5, "SouthGeorgiaAndTheSouthSandwichIslands", 196},
        {5, "Zimbabwe", 240},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lists[c.list].find(YString::FromLiteral(c.key)), c.want) << lists[c.list].label << " " << c.key;
}

// Many threads meeting a fresh table at once: one builds, the others answer linearly, and
// every answer equals the answer after the build.
TEST(KeywordSwitchTest, ConcurrentFirstLookups)
{
    // A built table cannot repeat the race, so each round starts with a fresh one.
    for (int round = 0; round < 20; ++round) {
        KeywordSwitch<13> table(EnvelopePointTypeNames);
        constexpr int kThreads = 6;
        std::atomic<int> ready{0};
        // Thread t writes just the 13 elements from t * 13 on, and the vector has its full size
        // before the threads start, so it needs no lock.
        std::vector<int32_t> results(kThreads * 13);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop goes on changing it. The rest is taken by reference and
            // outlives the threads, which are joined before the round ends.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                // Spins until the last thread has arrived, so that the first lookups fall close
                // together.
                while (ready.load() < kThreads) {
                }
                // Thread t begins with name t, so the threads ask for different names at the same
                // time. Thread 5 at i = 10 looks up name 15 % 13 = 2 and must get 2.
                for (int32_t i = 0; i < 13; ++i)
                    results[size_t(t * 13 + i)] =
                        table.Find(YString::FromLiteral(EnvelopePointTypeNames[(i + t) % 13]));
            });
        }
        for (std::thread& th : threads)
            th.join();
        for (int t = 0; t < kThreads; ++t)
            for (int32_t i = 0; i < 13; ++i)
                ASSERT_EQ(results[size_t(t * 13 + i)], (i + t) % 13);
        EXPECT_EQ(table.state.load(), 2);
        EXPECT_EQ(table.prefixLength, 8);
    }
}
