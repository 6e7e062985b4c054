#include <gtest/gtest.h>

#include "audio/generator/YSignalGenerator.h"
#include "graphics/text/TextPainterPtr.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"
#include "text/FrameworkRandom.h"

namespace {

class GeneratorPresets : public presettest::PresetHomeTest {};

TEST_F(GeneratorPresets, TheGeneratorOwnsAManagerOfItsType)
{
    YSignalGenerator g;
    EXPECT_EQ(g.Presets.typeName, YString("YSignalGenerator"));
    EXPECT_EQ(g.Presets.target, &g);
    EXPECT_EQ(&g.CurrentPreset, g.Presets.currentPreset);
    EXPECT_EQ(g.Presets.GetPresetFilePath(false), Y(UserFile("YSignalGenerator.presets")));
}

TEST_F(GeneratorPresets, RandomSettingsReachOnRandomized)
{
    YSignalGenerator g;
    g.RegenerateHarmonics = false;
    FrameworkRandom::SetState(5);
    g.Presets.GenerateRandomSettings();
    EXPECT_TRUE(g.RegenerateHarmonics);
    g.SettingsChanged.ClearPending();
}

// Text on the clipboard that holds no element file reaches the generator as an empty element:
// refused, nothing changed; an element of its type without attributes is the defaults.
TEST_F(GeneratorPresets, AnEmptyPastedElementIsRefusedAndChangesNothing)
{
    YSignalGenerator g;
    g.Edited.value = 3;
    g.Edited.Smoothness = 0.5;
    YElement foreign;
    EXPECT_FALSE(g.LoadPreset(foreign, nullptr));
    EXPECT_EQ(g.Edited.value, 3.0);
    EXPECT_EQ(g.Edited.Smoothness, 0.5);

    YElement defaults(YString("YSignalGenerator"));
    EXPECT_TRUE(g.LoadPreset(defaults, nullptr));
    EXPECT_EQ(g.Edited.value, 5.0);
    EXPECT_EQ(g.Edited.Smoothness, 0.0);
}

TEST_F(GeneratorPresets, TheCurrentPresetIdRoundTripsThroughTheManagersRecord)
{
    YSignalGenerator g;
    g.Presets.CreatePreset(nullptr, YString("Leads/Bright"), PresetNameIsPath::Yes, SaveFile::Yes);
    g.Presets.CreatePreset(nullptr, YString("Soft"), PresetNameIsPath::No, SaveFile::Yes);
    ASSERT_TRUE(g.Presets.StepPreset(nullptr, -1));  // the last in the walk: Leads~Bright
    EXPECT_EQ(g.CurrentPreset.CurrentPresetID, YString("Leads~Bright"));

    YElement settings(YString("value"));
    YElementIO write{YElementIO::WriteFlag, &settings};
    g.Serialize(write);
    EXPECT_EQ(settings.GetAttributeText("CurrentPresetID"), YString("Leads~Bright"));

    YSignalGenerator again;
    YElementIO read{0, &settings};
    again.Serialize(read);
    EXPECT_EQ(again.Presets.currentPreset->CurrentPresetID, YString("Leads~Bright"));
    EXPECT_EQ(again.Presets.currentPreset->CurrentPresetName, YString("Bright"));
    // The record names the preset in the second generator's manager too: Next goes on to the
    // first preset of the walk.
    ASSERT_TRUE(again.Presets.StepPreset(nullptr, +1));
    EXPECT_EQ(again.CurrentPreset.CurrentPresetID, YString("Soft"));
}

TEST_F(GeneratorPresets, TheMenuShowsTheGeneratorsCaptions)
{
    YSignalGenerator g;
    g.Presets.CreatePreset(nullptr, YString("Soft"), PresetNameIsPath::No, SaveFile::Yes);
    g.Presets.CreatePreset(nullptr, YString("Leads/Bright"), PresetNameIsPath::Yes, SaveFile::Yes);
    g.Presets.CreatePreset(nullptr, YString("Hard"), PresetNameIsPath::No, SaveFile::Yes);
    g.Presets.LoadPresets();
    std::vector<YTextPainterPtr> captions;
    g.Presets.CollectMenuCaptions(nullptr, captions, PresetMenuLimit);
    ASSERT_EQ(captions.size(), 2u);  // the preset in a folder is not listed
    EXPECT_EQ(captions[0].GetText(), YString("Soft"));
    EXPECT_EQ(captions[1].GetText(), YString("Hard"));
}

}  // namespace
