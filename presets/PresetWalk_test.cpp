#include "presets/PresetWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/GuiSettings.h"
#include "presets/PresetTestHelpers.h"
#include "text/YElement.h"

using presettest::FromXml;

namespace {

std::string Names(const std::vector<YElement*>& list)
{
    std::string out;
    for (const YElement* preset : list) {
        if (!out.empty())
            out += ',';
        out += presettest::Attribute(*preset, "name");
    }
    return out;
}

const char* const WalkTree =
    "<t><Directory Name='C'><preset name='c1'/></Directory><preset name='top1'/>"
    "<Directory Name='Randomizer'><preset name='r1'/></Directory>"
    "<Directory Name='b'><preset name='b1'/><Directory Name='Randomizer'><preset name='deep'/></Directory></Directory>"
    "<Directory Name='Randomizer Multi'><preset name='m1'/></Directory>"
    "<Directory Name='A'><preset name='a1'/></Directory><preset name='top2'/></t>";

TEST(PresetWalk, TopLevelFirstThenFoldersByNameWithoutCase)
{
    YElement tree;
    FromXml(tree, WalkTree);
    struct Case {
        bool secret;
        SkipRandomizer skip;
        const char* walk;
    } cases[] = {
        {false, SkipRandomizer::Yes, "top1,top2,a1,b1,deep,c1"},
        {false, SkipRandomizer::No, "top1,top2,a1,b1,deep,c1,r1,m1"},
        {true, SkipRandomizer::Yes, "top1,top2,a1,b1,deep,c1,r1,m1"},
    };
    for (const Case& c : cases) {
        presettest::SecretFeaturesSetting secret(c.secret);
        std::vector<YElement*> list;
        CollectPresets(tree, list, c.skip);
        EXPECT_EQ(Names(list), c.walk) << c.secret;
    }
}

TEST(PresetWalk, ReferencesOfNamedAndUnnamedPresets)
{
    YElement tree;
    FromXml(tree, "<t><preset A='1'/><Directory Name='Synth'><Directory Name='Pads'><preset name='Warm'/></Directory>"
                  "</Directory><preset name='Top'/><preset name='a~b'/></t>");
    std::vector<YElement*> list;
    CollectPresets(tree, list, SkipRandomizer::Yes);
    ASSERT_EQ(list.size(), 4u);  // unnamed, Top, a~b, Warm
    const YElement* unnamed = list[0];
    const YElement* warm = list[3];
    EXPECT_EQ(GetPresetReference(*unnamed, list), YString("~0"));
    EXPECT_EQ(GetPresetReference(*warm, list), YString("Synth~Pads~Warm"));
    EXPECT_EQ(GetPresetReference(*list[1], list), YString("Top"));
    EXPECT_EQ(GetPresetReference(*unnamed, {}), YString("~-1"));

    struct Case {
        const char* reference;
        int32_t index;
    } cases[] = {
        {"", -1},           {"~0", 0},   {"~3", 3},
        {"~4", -1},         {"~-1", -1}, {"~x", -1},
        {"Top", 1},         {"top", -1}, {"Synth~Pads~Warm", 3},
        {"Synth~Warm", -1}, {"a~b", -1}, {"~99999999999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPresetIndex(tree, list, YString::FromLatin1(c.reference)), c.index) << c.reference;

    // Only '~' and a number is a position: "~x" is the preset x in a folder of the top level
    // named by the empty text (there is none here).
    // A preset added before the unnamed one takes its position: the old reference names it.
    YElement grown;
    FromXml(grown, "<t><preset name='New'/><preset A='1'/></t>");
    std::vector<YElement*> again;
    CollectPresets(grown, again, SkipRandomizer::Yes);
    EXPECT_EQ(presettest::Attribute(*again[static_cast<size_t>(FindPresetIndex(grown, again, YString("~0")))], "name"),
              "New");
}

TEST(PresetWalk, PresetsInFoldersWithoutNamesAreFoundByTheirReferences)
{
    // A folder without "Name" is named by the empty text. A top-level preset with an empty name
    // is known by its position, as an unnamed one is; a name of digits below a top-level folder
    // without a name reads as a position and is the one preset not found again.
    struct Case {
        const char* tree;
        std::vector<std::pair<const char*, int32_t>> references;  // walk order: reference, found
    } cases[] = {
        {"<yfuzzpresets><preset name=\"0A\" X=\"1\"/>Directory><Directory Name=\"ONLINE MXCHANGE\">"
         "<Directory Nam1=\"s\"><preset name=\"E\"/></Directory></Directory></yfuzzpresets>",
         {{"0A", 0}, {"ONLINE MXCHANGE~~E", 1}}},
        {"<t><Directory><preset name='E'/><preset name='7'/></Directory><preset name=''/><preset A='1'/>"
         "<preset name='5'/><Directory Name='B'><Directory><preset name=''/></Directory></Directory></t>",
         {{"~0", 0}, {"~1", 1}, {"5", 2}, {"~E", 3}, {"~7", -1}, {"B~~", 5}}},
        {"<t><Directory Name='z'><preset name='a'/></Directory><Directory><preset name='b'/></Directory>"
         "<Directory Name=''><preset name='c'/></Directory></t>",
         // The folder without a name and the one named by the empty text are folders of one name:
         // they sort alike, first, and both are looked into.
         {{"~b", 0}, {"~c", 1}, {"z~a", 2}}},
        // Folders of one name at every level: the preset is found in whichever holds it, and of
        // two presets of one reference the first in document order.
        {"<t><Directory Name='X'><Directory Name='Y'/></Directory><Directory Name='X'><Directory Name='Y'>"
         "<preset name='p'/></Directory><Directory Name='Y'><preset name='q'/><preset name='p'/></Directory>"
         "</Directory></t>",
         {{"X~Y~p", 0}, {"X~Y~q", 1}, {"X~Y~p", 0}}},
    };
    for (const Case& c : cases) {
        YElement tree;
        FromXml(tree, c.tree);
        std::vector<YElement*> list;
        CollectPresets(tree, list, SkipRandomizer::Yes);
        ASSERT_EQ(list.size(), c.references.size()) << c.tree;
        for (size_t i = 0; i < list.size(); ++i) {
            const YString reference = GetPresetReference(*list[i], list);
            EXPECT_EQ(reference, YString::FromLatin1(c.references[i].first)) << c.tree;
            EXPECT_EQ(FindPresetIndex(tree, list, reference), c.references[i].second) << reference.ToUTF8StdString();
        }
    }
}

}  // namespace
