/*
 * Checks the preset merge and its helper routines on small trees written as XML. Most merge tests
 * parse a destination and a source, run one call, and compare the returned count and a one-line
 * outline of the result. In the outline, folders appear as Name[children], other elements in angle
 * brackets, and a missing name as a question mark. The remaining tests cover keys, stamps, name
 * cleaning and the two repairs, including the failures that throw. Since the routines change trees
 * in place, table cases parse fresh trees on each pass.
 */
#include "presets/PresetMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestHelpers.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

using presettest::Attribute;
using presettest::FromXml;
using presettest::Outline;

namespace {

// One merge with its inputs and the expected result; the label names the case in a failure
// message.
struct MergeCase {
    const char* label;
    const char* destination;
    const char* source;
    // A plain integer rather than MergeMode, so the table can also hold a number outside the enum,
    // such as 7.
    int32_t mode;
    // Counts presets appended or replaced; skipped presets and the folders themselves are not
    // included.
    int32_t expectedCount;
    const char* expectedOutline;
};

// Runs each mode through the integer overload. The outlines pin the order as well as the content:
// a replaced preset keeps its place, and new presets stand before new folders even when the source
// lists the folder first.
TEST(MergePresetTrees, ModesDecidePerPresetByCaseInsensitiveName)
{
    const MergeCase cases[] = {
        {"empty source", "<t><preset name='A'/></t>", "<t/>", 1, 0, "A"},
        {"AddMissing skips a name in another case", "<t><preset name='Soft Pad'/></t>",
         "<t><preset name='soft pad'/><preset name='Warm'/></t>", 0, 1, "Soft Pad,Warm"},
        {"AddMissing appends both of a repeated new name", "<t><preset name='B'/></t>",
         "<t><preset name='A'/><preset name='A'/></t>", 0, 2, "B,A,A"},
        {"AddAll appends every preset", "<t><preset name='A'/></t>", "<t><preset name='a'/><preset name='C'/></t>", 2,
         2, "A,a,C"},
        {"an unknown mode behaves as AddMissing", "<t><preset name='A'/></t>",
         "<t><preset name='a'/><preset name='C'/></t>", 7, 1, "A,C"},
        {"Replace keeps the place among the siblings", "<t><preset name='A'/><preset name='B'/></t>",
         "<t><preset name='b'/></t>", 1, 1, "A,b"},
        {"new presets come before new folders, after the existing children",
         "<t><Directory Name='Old'/><preset name='A'/></t>",
         "<t><Directory Name='New'><preset name='N'/></Directory><preset name='Z'/></t>", 0, 2, "Old[],A,Z,New[N]"},
        {"a folder of an existing name is merged into it",
         "<t><Directory Name='Pads'><preset name='A'/></Directory></t>",
         "<t><Directory Name='PADS'><preset name='a'/><preset name='B'/>"
         "<Directory Name='Deep'><preset name='C'/></Directory></Directory></t>",
         0, 2, "Pads[A,B,Deep[C]]"},
        {"other children take no part", "<t><info/></t>", "<t><other/><preset name='A'/></t>", 0, 1, "<info>,A"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.label);
        YElement destination, source;
        FromXml(destination, c.destination);
        FromXml(source, c.source);
        // The index -1 keeps stamps out of these cases, so only the mode decides the result.
        EXPECT_EQ(MergePresetTrees(destination, source, -1, c.mode), c.expectedCount);
        EXPECT_EQ(Outline(destination), c.expectedOutline);
    }
}

// Both source names fold to the key "a", and the map still points at the same destination element
// after the first replacement. The second preset therefore overwrites the first: count 2, but one
// child.
TEST(MergePresetTrees, ReplaceTwiceLetsTheSecondCopyWin)
{
    YElement destination, source;
    FromXml(destination, "<t><preset name='A' v='old'/></t>");
    FromXml(source, "<t><preset name='A' v='first'/><preset name='a' v='second'/></t>");
    EXPECT_EQ(MergePresetTrees(destination, source, -1, MergeMode::Replace), 2);
    ASSERT_EQ(destination.childCount, 1);
    EXPECT_EQ(Attribute(*destination.firstChild, "v"), "second");
    // An unpacked replacement takes over the whole source preset, so the name's spelling changes
    // from "A" to "a" as well.
    EXPECT_EQ(Attribute(*destination.firstChild, "name"), "a");
}

// The packed branch of Replace takes over only the value. The name, info, favourite mark and extra
// attribute of the destination remain, while its child element goes.
TEST(MergePresetTrees, ReplaceByPackedPresetKeepsTheDestinationsOwnAttributes)
{
    YElement destination, source;
    FromXml(destination, "<t><preset name='A' info='mine' Favourite='1' extra='x'><state/></preset></t>");
    // "compressed" is 0 here on purpose: the attribute being there is enough to take the packed
    // branch.
    FromXml(source, "<t><preset name='a' info='theirs' compressed='0'>cGFja2Vk</preset></t>");
    EXPECT_EQ(MergePresetTrees(destination, source, -1, MergeMode::Replace), 1);
    YElement& preset = *destination.firstChild;
    EXPECT_FALSE(preset.HasChildren());
    EXPECT_EQ(Attribute(preset, "name"), "A");
    EXPECT_EQ(Attribute(preset, "info"), "mine");
    EXPECT_EQ(Attribute(preset, "Favourite"), "1");
    EXPECT_EQ(Attribute(preset, "extra"), "x");
    AttributeNode* compressed = preset.FindAttribute(CompressedKey);
    ASSERT_NE(compressed, nullptr);
    // The merge sets the flag itself as a boolean, which reads back as an 8-bit 1, so the source's
    // 0 is not carried over.
    EXPECT_EQ(compressed->value.GetKind(), VariantKind::Int8);
    EXPECT_EQ(compressed->value.ToInt(), 1);
    EXPECT_EQ(presettest::Utf8(preset.value.ToText()), "cGFja2Vk");
}

// Index 0 is a valid stamp, since only negative values switch stamping off. The source brings
// stamps 7 and 5 along to show that they are overwritten.
TEST(MergePresetTrees, ExchangeIndexStampsEveryPresetBroughtIn)
{
    YElement destination, source;
    FromXml(destination, "<t><preset name='A'/><preset name='Mine'/></t>");
    FromXml(source, "<t><preset name='A'/><preset name='B' ExchangeIndex='7'/>"
                    "<Directory Name='F'><preset name='C' ExchangeIndex='5'/>"
                    "<Directory Name='G'><preset name='D'/></Directory></Directory></t>");
    // Four presets come in: A replaces its namesake, B is appended, and C and D arrive inside the
    // copied folder F.
    EXPECT_EQ(MergePresetTrees(destination, source, 0, MergeMode::Replace), 4);
    EXPECT_EQ(Outline(destination), "A,Mine,B,F[C,G[D]]");

    auto stamp = [](const YElement& preset) { return preset.FindAttribute(ExchangeIndexKey); };
    // The pointers below follow the order just compared in the outline: A, Mine, B, then folder F
    // with C and G, and D within G.
    const YElement* a = destination.firstChild;
    const YElement* mine = a->nextSibling;
    const YElement* b = mine->nextSibling;
    const YElement* folder = b->nextSibling;
    const YElement* c = folder->firstChild;
    const YElement* d = c->nextSibling->firstChild;
    // Presets merged one by one get the integer, presets of a folder copied whole the text.
    for (const YElement* merged : {a, b}) {
        ASSERT_NE(stamp(*merged), nullptr);
        EXPECT_EQ(stamp(*merged)->value.GetKind(), VariantKind::Int32);
        EXPECT_EQ(stamp(*merged)->value.ToInt(), 0);
    }
    for (const YElement* copied : {c, d}) {
        ASSERT_NE(stamp(*copied), nullptr);
        EXPECT_TRUE(stamp(*copied)->value.IsText());
        EXPECT_EQ(presettest::Utf8(stamp(*copied)->value.ToText()), "0");
    }
    // No source preset has the key of "Mine", so the merge never touches it.
    EXPECT_EQ(stamp(*mine), nullptr);
}

// Without a stamp the copied folder's presets are counted by the descendant count instead: C
// directly in F, D and E in G, which makes 3.
TEST(MergePresetTrees, NegativeExchangeIndexStampsNothingAndCountsCopiedFolders)
{
    YElement destination, source;
    FromXml(destination, "<t/>");
    FromXml(source, "<t><Directory Name='F'><preset name='C'/><Directory Name='G'><preset name='D'/>"
                    "<preset name='E'/></Directory></Directory></t>");
    EXPECT_EQ(MergePresetTrees(destination, source, -1, MergeMode::AddAll), 3);
    std::vector<const YElement*> found;
    // Searches every depth, because a stamp set by mistake could sit inside the copied folder.
    VisitDescendants(destination, [&](const YElement& e) {
        if (e.FindAttribute(ExchangeIndexKey))
            found.push_back(&e);
    });
    EXPECT_TRUE(found.empty());
}

// Each name is tried in a merge and directly through GetPresetCategory, and both must agree.
TEST(MergePresetTrees, CategorizeRenamesSourceFoldersByTheFirstKeyword)
{
    // "Bass Drums" holds two keywords and "drum" stands first in the table. "Monkey" contains
    // "key" and "Harp" contains "arp", as keywords match inside words. "Noises" matches nothing
    // and stays as it is.
    const std::pair<const char*, const char*> names[] = {
        {"Bass Drums", "Drums"}, {"Monkey Business", "Keyboards"}, {"Harp", "Arp"}, {"Synth Leads", "Lead"},
        {"Noises", "Noises"},    {"STRINGS 2", "Strings"},
    };
    for (const auto& [name, category] : names) {
        SCOPED_TRACE(name);
        YElement destination, source;
        FromXml(destination, "<t/>");
        FromXml(source, "<t/>");
        source.AddChild(YString("Directory"))->SetAttribute(FolderNameKey, YVariant(YString::FromLatin1(name)));
        MergePresetTrees(destination, source, -1, MergeMode::AddAll, {.categorize = true});
        // The source is checked too, because the merge writes the category name back into it.
        EXPECT_EQ(Attribute(*source.firstChild, "Name"), category);
        EXPECT_EQ(Attribute(*destination.firstChild, "Name"), category);
        EXPECT_EQ(presettest::Utf8(GetPresetCategory(YString::FromLatin1(name))), category);
    }
}

// "Drum Kits" and "Drums 2" both become "Drums", but the folder map holds only "Lead", so neither
// finds the other.
TEST(MergePresetTrees, CategorizeLooksUpOnlyTheDestinationsFormerFolders)
{
    YElement destination, source;
    FromXml(destination, "<t><Directory Name='Lead'/></t>");
    FromXml(source, "<t><Directory Name='Drum Kits'><preset name='K'/></Directory>"
                    "<Directory Name='Drums 2'><preset name='L'/></Directory>"
                    "<Directory Name='Synth Leads'><Directory Name='Pad stuff'><preset name='M'/></Directory>"
                    "</Directory></t>");
    // The count is K and L from the two copied folders plus M, which arrives through the merge
    // into the existing "Lead".
    EXPECT_EQ(MergePresetTrees(destination, source, -1, MergeMode::AddMissing, {.categorize = true}), 3);
    // Both drum folders are appended as folders of one name; a folder merged into an existing
    // one has its sub-folders categorised, a folder copied whole keeps its sub-folder names.
    EXPECT_EQ(Outline(destination), "Lead[Pad[M]],Drums[K],Drums[L]");

    // The counterpart: with no "Lead" in the destination the folder is copied whole, so "Pad
    // stuff" keeps its name here, where the merge above turned it into "Pad".
    YElement fresh;
    FromXml(fresh, "<t/>");
    YElement copiedSource;
    FromXml(copiedSource, "<t><Directory Name='Synth Leads'><Directory Name='Pad stuff'/></Directory></t>");
    MergePresetTrees(fresh, copiedSource, -1, MergeMode::AddMissing, {.categorize = true});
    EXPECT_EQ(Outline(fresh), "Lead[Pad stuff[]]");
}

// Nothing is rolled back when a merge throws, so every case also fixes the state the destination
// is left in.
TEST(MergePresetTrees, FailuresLeaveWhatWasMergedBefore)
{
    struct FailureCase {
        const char* label;
        const char* destination;
        const char* source;
        int32_t mode;
        // Selects content keys for the top level; the last two cases reach the same exception with
        // and without it.
        bool contentKeys;
        const char* message;
        int32_t code;  // what the callers that go on after the failure match
        // The destination after the exception, showing how far the merge got.
        const char* outlineAfter;
    };
    // In the second case the nameless folder is in the destination, yet A is already appended,
    // because folder names are read only after the presets. In the third, A gets the key "name=A;"
    // and goes in before B is refused. In the fourth, the missing name forces the content key,
    // which the child element rules out.
    const FailureCase cases[] = {
        {"source folder without Name", "<t/>", "<t><preset name='A'/><Directory/></t>", 0, false,
         "Could not find required attribute (Name).", ErrorCodeGeneral, "A"},
        {"destination folder without Name", "<t><Directory/></t>", "<t><preset name='A'/></t>", 0, false,
         "Could not find required attribute (Name).", ErrorCodeGeneral, "?[],A"},
        {"content key of a preset with children, even in AddAll", "<t/>",
         "<t><preset name='A'/><preset name='B'><state/></preset></t>", 2, true, "Cannot merge presets without names.",
         ErrorCodePresetsWithoutNames, "A"},
        {"unnamed preset with children", "<t/>", "<t><preset name='A'/><preset><state/></preset></t>", 0, false,
         "Cannot merge presets without names.", ErrorCodePresetsWithoutNames, "A"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        YElement destination, source;
        FromXml(destination, c.destination);
        FromXml(source, c.source);
        // Thrown hands back the exception itself, so the message and the code can both be
        // compared.
        const YException error = coretest::Thrown(
            [&] { MergePresetTrees(destination, source, -1, c.mode, {.contentKeys = c.contentKeys}); });
        EXPECT_EQ(error.message.ToUTF8StdString(), c.message);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(Outline(destination), c.outlineAfter);
    }
}

// Six presets, one for each way a key can come about; keys[i] belongs to the i-th preset in the
// XML.
TEST(PresetKeys, ContentKeysFollowAttributeOrderAndIgnoreTheExchangeIndex)
{
    YElement tree;
    FromXml(tree, "<t><preset a='1' b='2'/><preset b='2' a='1'/><preset a='1' EXCHANGEINDEX='4' b='2'/>"
                  "<preset compressed='1' name='x'>QUJD</preset><preset compressed='0' n='1'>QUJD</preset>"
                  "<preset/></t>");
    std::vector<std::string> keys;
    for (YElement* p = tree.firstChild; p; p = p->nextSibling)
        keys.push_back(presettest::Utf8(PresetContentKey(*p)));
    EXPECT_EQ(keys[0], "a=1;b=2;");
    EXPECT_EQ(keys[1], "b=2;a=1;");
    // The third preset's stamp is written in capitals and sits between a and b; it is skipped
    // regardless of case and leaves no gap in the key.
    EXPECT_EQ(keys[2], keys[0]);
    EXPECT_EQ(keys[3], "QUJD");               // a packed preset: its value
    EXPECT_EQ(keys[4], "compressed=0;n=1;");  // "compressed" 0 is not packed
    EXPECT_EQ(keys[5], "");
    // The name key falls back to the content key.
    EXPECT_EQ(presettest::Utf8(PresetMergeKey(*tree.firstChild)), "a=1;b=2;");
    // The fourth preset is packed but has a name, so the name key is "x" and its value plays no
    // part.
    EXPECT_EQ(presettest::Utf8(PresetMergeKey(*tree.firstChild->nextSibling->nextSibling->nextSibling)), "x");
}

// Neither side has names. The first source preset's key is "a=1;" once its stamp is left out,
// which the destination already holds, so AddMissing skips it; "a=2;" is new and is appended.
TEST(PresetKeys, ContentKeysMergeStyleSettingsByContent)
{
    YElement destination, source;
    FromXml(destination, "<t><preset a='1'/></t>");
    FromXml(source, "<t><preset a='1' ExchangeIndex='3'/><preset a='2'/></t>");
    EXPECT_EQ(MergePresetTrees(destination, source, -1, MergeMode::AddMissing, {.contentKeys = true}), 1);
    EXPECT_EQ(destination.childCount, 2);
    EXPECT_EQ(Attribute(*destination.lastChild, "a"), "2");
}

// The folder holds a preset stamped 9, an unstamped one, and one in a sub-folder. Without
// overwrite the first is left alone and not counted, giving 2 instead of 3.
TEST(StampExchangeIndex, OverwriteDecidesAboutPresetsAlreadyStamped)
{
    const char* xml = "<f><preset ExchangeIndex='9'/><preset/><Directory Name='s'><preset/></Directory></f>";
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        YElement folder;
        FromXml(folder, xml);
        EXPECT_EQ(StampExchangeIndex(folder, overwrite, YString("12")), overwrite ? 3 : 2);
        EXPECT_EQ(Attribute(*folder.firstChild, "ExchangeIndex"), overwrite ? "12" : "9");
        // The sub-folder's preset is stamped in both passes, since it had no stamp to protect.
        EXPECT_EQ(Attribute(*folder.lastChild->firstChild, "ExchangeIndex"), "12");
    }
}

// Every character with a code up to 32 counts as blank, including control characters.
TEST(CompactWhitespace, RunsShrinkToTheirLastCharacter)
{
    // In the first case the two leading spaces shrink to one, while the space and tab at the end
    // both go. "Pad" with two tabs keeps a tab, since the last character of a run survives as it
    // is and is not turned into a space. In the case with code 1, only the space before "b" is
    // left.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"  Lead  Synth \t", u" Lead Synth"},
        {u"Pad\t\t1", u"Pad\t1"},
        {u"   ", u""},
        {u"x\n", u"x"},
        {u"", u""},
        {u"a \x01 b", u"a b"},
        {u"\u00e9t\u00e9  \u00e9", u"\u00e9t\u00e9 \u00e9"},
    };
    for (const auto& [input, expected] : cases) {
        YString text(input);
        CompactWhitespace(text);
        EXPECT_EQ(text.ToU16String(), expected);
    }
}

// Only the "name" of preset elements may change. The other element and the two folders have names
// too, and those must come through with their spaces.
TEST(CleanPresetNames, CleansEveryPresetNameOfTheTree)
{
    YElement tree;
    FromXml(tree,
            "<t><preset name='  A  B '/><other name=' keep  this'/>"
            "<Directory Name='  F  '><Directory Name='G'><preset name='C  '/><preset/></Directory></Directory></t>");
    CleanPresetNames(tree);
    EXPECT_EQ(Outline(tree), " A B,<other>,  F  [G[C,?]]");
    EXPECT_EQ(Attribute(*tree.firstChild->nextSibling, "name"), " keep  this");
    // A preset without a name must not gain an empty one from the cleaning.
    EXPECT_EQ(tree.lastChild->firstChild->lastChild->FindAttribute(PresetNameKey), nullptr);

    // Here the preset is the root itself, which has no parent to be reached from.
    YElement single;
    FromXml(single, "<preset name='x  y'/>");
    CleanPresetNames(single);
    EXPECT_EQ(Attribute(single, "name"), "x y");
}

// Every case uses the prefix "X " and the folder name "XTD"; the trees differ in where such a
// folder lies and how its presets are spelled.
TEST(RemoveRootDuplicatesOfFolder, RemovesRootCopiesOfTheFoldersPresets)
{
    struct RepairCase {
        const char* label;
        const char* tree;
        // The expected return value: true goes with a removal, and with false the outline must
        // equal the input's order.
        bool changed;
        const char* outlineAfter;
    };
    // In the first case only the root's "X Bass" goes. "x Bass" and "Bass" also have equals in the
    // folder but do not begin with the prefix, so they stay and move behind the folder in their
    // old order.
    const RepairCase cases[] = {
        {"root copy of a folder preset goes; the kept presets follow the folders",
         "<t><preset name='X Bass'/><preset name='x Bass'/><Directory Name='XTD'><preset name='X Bass'/>"
         "<preset name='x Bass'/><preset name='Bass'/></Directory><preset name='Bass'/></t>",
         true, "XTD[X Bass,x Bass,Bass],x Bass,Bass"},
        {"a folder of that name at any depth counts",
         "<t><preset name='X Lead'/><Directory Name='A'><Directory Name='XTD'><preset name='X Lead'/>"
         "</Directory></Directory></t>",
         true, "A[XTD[X Lead]]"},
        {"the folder name compares with case",
         "<t><preset name='X Bass'/><Directory Name='xtd'>"
         "<preset name='X Bass'/></Directory></t>",
         false, "X Bass,xtd[X Bass]"},
        {"the folder's preset must match exactly",
         "<t><preset name='X Bass'/><Directory Name='XTD'>"
         "<preset name='X BASS'/></Directory></t>",
         false, "X Bass,XTD[X BASS]"},
        {"no such folder", "<t><preset name='X Bass'/><Directory Name='Other'><preset name='X Bass'/></Directory></t>",
         false, "X Bass,Other[X Bass]"},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.label);
        YElement tree;
        FromXml(tree, c.tree);
        EXPECT_EQ(RemoveRootDuplicatesOfFolder(tree, YString("X "), YString("XTD")), c.changed);
        EXPECT_EQ(Outline(tree), c.outlineAfter);
    }
}

// The tree holds near misses for each rule: "complex" differs in case, one "Special" lies a level
// deeper, and the other is a preset and not a folder.
TEST(RemoveNamedFolders, RemovesExactNamesOnTheTopLevelOnly)
{
    YElement tree;
    FromXml(tree, "<t><Directory Name='Complex'><preset name='a'/></Directory><Directory Name='complex'/>"
                  "<Directory Name='Keep'><Directory Name='Special'/></Directory><Directory Name='Basic shapes'/>"
                  "<preset name='Special'/></t>");
    EXPECT_TRUE(RemoveNamedFolders(tree, {YString("Basic shapes"), YString("Complex"), YString("Special")}));
    EXPECT_EQ(Outline(tree), "complex[],Keep[Special[]],Special");
    // A second run finds nothing left to remove and must report false.
    EXPECT_FALSE(RemoveNamedFolders(tree, {YString("Basic shapes"), YString("Complex")}));

    // A nameless folder at the top level makes the call throw, even though the name asked for is
    // not there.
    YElement nameless;
    FromXml(nameless, "<t><Directory/></t>");
    EXPECT_EQ(coretest::ThrownMessage([&] { RemoveNamedFolders(nameless, {YString("Complex")}); }),
              "Could not find required attribute (Name).");
}

}  // namespace
