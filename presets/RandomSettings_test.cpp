/*
 * Checks the weighted choice on its own and then the whole generator against a preset file, a
 * recording target and counted events. Fixed random states make each run repeatable. Where the
 * outcome depends on a draw, the tests step a copy of the state themselves and work out the
 * expected choice, so the number and order of draws in the generator are part of what they hold
 * fixed.
 */
#include "presets/RandomSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "text/FrameworkRandom.h"

using presettest::Attribute;
using presettest::FromXml;

namespace {

TEST(RandomSettingsWeights, TheFirstWeightThatUsesUpTheRestIsChosen)
{
    // The edge cases: a rest equal to the first weight still chooses it, weights of zero give the
    // first entry, a negative weight is passed over as it raises the rest from 5 to 10, and a rest
    // beyond the sum gives the last.
    struct Case {
        std::vector<int64_t> weights;
        int64_t r;
        size_t chosen;
    } cases[] = {
        {{100, 100}, 0, 0}, {{100, 100}, 100, 0}, {{100, 100}, 101, 1}, {{100, 100}, 199, 1},
        {{0, 0}, 0, 0},     {{}, 5, 0},           {{-5, 10}, 5, 1},     {{10, 10}, 500, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseByWeight(c.weights, c.r), c.chosen) << c.r;
}

class RandomSettings : public presettest::PresetHomeTest {
protected:
    // Saves the tree as the user's preset file before the manager is bound to it, because the
    // generator loads its presets itself. It may be called again within a test.
    void Use(const std::string& xml)
    {
        YElement tree;
        FromXml(tree, xml);
        SavePresetTree(tree, Y(UserFile("ytest.presets")), false);
        manager.SetTarget(&target, YString("ytest"), nullptr, YString());
        // Values that are not empty, so that the tests can see the generator clear them.
        manager.currentPreset->CurrentPresetID = YString("Old");
        manager.currentPreset->CurrentPresetName = YString("Old");
        // After a second call of Use a test still expects one event per run, so connecting the
        // same receiver again must not make it count twice.
        manager.RandomSettingsEvent.Connect(&events, &Events::OnRandomized);
        manager.PresetLoadedEvent.Connect(&events, &Events::OnLoaded);
    }
    // The state after the given number of draws, as each draw advances it by one step.
    static uint64_t Steps(uint64_t state, int count)
    {
        for (int i = 0; i < count; ++i)
            state = FrameworkRandom::Step(state);
        return state;
    }
    struct Events : YEventReceiver {
        void OnRandomized(EventArgument&) { ++randomized; }
        void OnLoaded(EventArgument&) { ++loaded; }
        int32_t randomized = 0;
        int32_t loaded = 0;
    } events;
    // Declared before the manager, so that the target and the event counters outlive it when the
    // fixture is destroyed.
    presettest::TwoSettings target;
    YPresetManager manager;
};

TEST_F(RandomSettings, WithoutRandomizerFoldersAllPresetsAreCrossed)
{
    Use("<ytestpresets><preset name='P1' A='1'/><preset name='P2' A='2'/><preset name='P3' B='3'/>"
        "<Directory Name='F'><preset name='P4' B='4'/></Directory></ytestpresets>");
    FrameworkRandom::SetState(99);
    // The result counts the candidates, P4 in the sub-folder included, and not the presets
    // crossed: with three left after the first, just one is crossed in.
    EXPECT_EQ(manager.GenerateRandomSettings(), 4);
    EXPECT_EQ(target.loads, 1);
    EXPECT_TRUE(target.marked);
    const YElement* active = target.lastLoaded.FindSubItem(YString("ActivePreset"));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(Attribute(*active, "Edit"), "1");
    EXPECT_EQ(target.randomized, 1);
    EXPECT_EQ(events.randomized, 1);
    EXPECT_EQ(events.loaded, 1);
    EXPECT_EQ(manager.currentPreset->CurrentPresetID, YString());
    EXPECT_EQ(manager.currentPreset->CurrentPresetName, YString());
    // The tree is only read.
    EXPECT_EQ(manager.tree.CountDescendants(YString("preset")), 4);
}

TEST_F(RandomSettings, FewerThanTwoPresetsLeaveOnlyTheTargetsOwnRandomisation)
{
    struct Case {
        const char* xml;
        int64_t candidates;
    } cases[] = {{"<ytestpresets/>", 0}, {"<ytestpresets><preset name='Only' A='1'/></ytestpresets>", 1}};
    for (const auto& [xml, candidates] : cases) {
        // Both cases share one fixture, so the counts start again for each.
        target.loads = target.randomized = 0;
        events.randomized = events.loaded = 0;
        Use(xml);
        EXPECT_EQ(manager.GenerateRandomSettings(), candidates) << xml;
        // The candidate count comes back even though nothing was loaded, so a result of 1 does not
        // mean that the target received settings.
        EXPECT_EQ(target.loads, 0) << xml;
        EXPECT_EQ(target.randomized, 1) << xml;
        EXPECT_EQ(events.randomized, 1) << xml;
        EXPECT_EQ(manager.currentPreset->CurrentPresetID, YString()) << xml;
    }
}

// "Iterations" 0 and "Merge" 0 load one preset as it is: one coin, one folder draw, one preset
// draw, nothing crossed in.
TEST_F(RandomSettings, NoCrossingLoadsOnePresetWhole)
{
    for (const char* folder : {"<Directory Name='F' Iterations='0'>", "<Directory Name='F' Merge='0'>"}) {
        target.loads = target.randomized = 0;
        Use(std::string("<ytestpresets><Directory Name='Randomizer'>") + folder +
            "<preset name='P0' A='10'/><preset name='P1' B='11'/><preset name='P2' A='12' B='13'/>"
            "</Directory></Directory></ytestpresets>");
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            FrameworkRandom::SetState(seed);
            EXPECT_EQ(manager.GenerateRandomSettings(), 3);
            // The third draw picks the preset: bits 16 to 47 of the state after three steps,
            // modulo the three presets.
            const uint64_t pick = (Steps(seed, 3) >> 16 & 0xFFFFFFFFu) % 3;
            // Exactly three steps: the coin is drawn although there is no "Randomizer Multi", the
            // folder although F is the only one, and no draw follows for a crossing.
            EXPECT_EQ(FrameworkRandom::GetState(), Steps(seed, 3)) << folder;
            EXPECT_EQ(Attribute(target.lastLoaded, "name"), "P" + std::to_string(pick)) << folder << seed;
            // Indexed by the picked preset; "?" stands for an attribute that the preset lacks,
            // which would show up if another preset had been mixed in.
            const char* a[] = {"10", "?", "12"};
            const char* b[] = {"?", "11", "13"};
            EXPECT_EQ(Attribute(target.lastLoaded, "A"), a[pick]);
            EXPECT_EQ(Attribute(target.lastLoaded, "B"), b[pick]);
        }
    }
}

TEST_F(RandomSettings, FoldersDecideAboutPostProcessingAndSharedAttributes)
{
    // The drawn folder's own SharedAttribute0 must win over its parent's, while SharedAttribute1
    // is set on the parent alone.
    Use("<ytestpresets><Directory Name='Randomizer' SharedAttribute0='parent' SharedAttribute1='p1'>"
        "<Directory Name='Pure' AllowPostProcessing='0' SharedAttribute0='own'><preset name='X' A='1'/>"
        "<preset name='Y' A='2'/></Directory></Directory></ytestpresets>");
    FrameworkRandom::SetState(7);
    EXPECT_EQ(manager.GenerateRandomSettings(), 2);
    EXPECT_EQ(target.loads, 1);
    // The target was loaded, but "AllowPostProcessing" 0 on the drawn folder keeps its own
    // randomisation from running.
    EXPECT_EQ(target.randomized, 0);
    EXPECT_EQ(Attribute(target.lastLoaded, "SharedAttribute0"), "own");
    EXPECT_EQ(Attribute(target.lastLoaded, "SharedAttribute1"), "p1");  // from the folder's parent
}

TEST_F(RandomSettings, TheCoinChoosesBetweenTheTwoFolders)
{
    Use("<ytestpresets><Directory Name='Randomizer'><preset name='S1'/><preset name='S2'/></Directory>"
        "<Directory Name='Randomizer Multi'><preset name='M1'/><preset name='M2'/><preset name='M3'/></Directory>"
        "</ytestpresets>");
    int singles = 0;
    int multis = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        FrameworkRandom::SetState(seed);
        // The coin is bit 16 of the state after one step; when set, it selects "Randomizer Multi".
        const bool multi = (FrameworkRandom::Step(seed) >> 16 & 1) != 0;
        // Three presets in the multi folder give 3 * 3 = 9, the two in the plain folder give 2.
        EXPECT_EQ(manager.GenerateRandomSettings(), multi ? 9 : 2) << seed;
        EXPECT_EQ(Attribute(target.lastLoaded, "name")[0], multi ? 'M' : 'S') << seed;
        (multi ? multis : singles)++;
    }
    // Guards against a run of seeds that tries one folder only, which would leave the other branch
    // untested.
    EXPECT_GT(singles, 0);
    EXPECT_GT(multis, 0);
}

TEST_F(RandomSettings, ARefusingTargetGivesZeroWithoutTheLoadedEvent)
{
    Use("<ytestpresets><preset name='P1' A='1'/><preset name='P2' A='2'/></ytestpresets>");
    target.refuse = true;
    FrameworkRandom::SetState(3);
    // Two candidates, yet 0 because of the refusal; the randomized event and the target's own
    // randomisation still take place.
    EXPECT_EQ(manager.GenerateRandomSettings(), 0);
    EXPECT_EQ(events.loaded, 0);
    EXPECT_EQ(events.randomized, 1);
    EXPECT_EQ(target.randomized, 1);
}

}  // namespace
