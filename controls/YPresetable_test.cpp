/*
 * Runs one preset through cancelling, quiet saving, naming and captions with a scripted question
 * in place of a dialog. The script takes its answers from one global list and records each
 * proposed name in another. The steps build on each other: the name saved midway is proposed again
 * later.
 */
#include "controls/YPresetable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text/TextPainterPtr.h"
#include "text/YElement.h"

namespace {

struct Target : YPresetable {
    bool LoadPreset(YElement&, YControl*) override { return true; }
};

std::vector<std::string> g_proposed;
std::vector<std::string> g_answers;  // names typed, one per question; none left: cancel

bool Answer(YControl*, YString& name, YString& info)
{
    // Recorded before the answer is looked up, so a cancelled question leaves its proposal behind
    // too.
    g_proposed.push_back(name.ToUTF8StdString());
    if (g_answers.empty())
        return false;
    name = YString::FromLatin1(g_answers.front().c_str());
    g_answers.erase(g_answers.begin());
    info = YString("typed");
    return true;
}

}  // namespace

TEST(Presetable, BaseSavePresetAsksForTheName)
{
    Target target;
    YElement preset("preset");
    YString name;
    // Unbound, the question answers "cancelled", as in a silent run.
    EXPECT_FALSE(target.SavePreset(preset, 4, nullptr, false, name));
    EXPECT_EQ(preset.attributeCount, 0);
    EXPECT_TRUE(target.SavePreset(preset, 4, nullptr, true, name));  // quiet
    EXPECT_EQ(preset.attributeCount, 0);

    SetPresetNameQuestion(&Answer);
    g_proposed.clear();
    // Two answers lead to two questions: the empty one repeats the loop, the second ends it.
    g_answers = {"", "Warm pad"};  // an empty name is asked again
    EXPECT_TRUE(target.SavePreset(preset, 4, nullptr, false, name));
    EXPECT_EQ(g_proposed.front(), "Preset 5");
    EXPECT_EQ(g_proposed.size(), 2u);
    EXPECT_EQ(name.ToUTF8StdString(), "Warm pad");
    EXPECT_EQ(preset.GetAttributeText("name").ToUTF8StdString(), "Warm pad");
    EXPECT_EQ(preset.GetAttributeText("info").ToUTF8StdString(), "typed");
    // With no answers left the question cancels.
    g_answers.clear();
    EXPECT_FALSE(target.SavePreset(preset, 0, nullptr, false, name));
    EXPECT_EQ(g_proposed.back(), "Warm pad");  // the given name is proposed
    // The question is global to the process, so the default goes back for whatever runs next.
    SetPresetNameQuestion(nullptr);

    YTextPainterPtr caption;
    EXPECT_TRUE(target.GetPresetCaption(preset, caption, nullptr));
    YElement unnamed("preset");
    // An element without a name attribute gets no caption, unlike one whose name is empty.
    EXPECT_FALSE(target.GetPresetCaption(unnamed, caption, nullptr));
    EXPECT_FALSE(target.NeedsUnpackedCaption());
}
