// YPresetManager::GenerateRandomSettings: new settings for the target made from the presets of
// the "Randomizer" folders (or of the whole tree), crossed at random.
#include "presets/RandomSettings.h"

#include <algorithm>
#include <cmath>

#include "controls/YPresetable.h"
#include "core/YException.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "presets/PresetWalk.h"
#include "presets/YPresetManager.h"
#include "text/FrameworkRandom.h"

namespace {

const YKey ProbabilityKey("Probability");
const YKey AllowPostProcessingKey("AllowPostProcessing");
const YKey MergeKey("Merge");
const YKey IterationsKey("Iterations");
// The weight of a folder or preset without "Probability"; beside such an element, one with 50 has
// half the weight.
constexpr int64_t DefaultWeight = 100;

int32_t IntegerAttribute(const YElement& element, const YKey& key, int32_t fallback)
{
    const AttributeNode* node = element.FindAttribute(key);
    return node != nullptr ? node->value.ToInt() : fallback;
}

YElement* FindRootFolder(YElement& tree, const YString& name)
{
    for (YElement* child = tree.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child) && child->GetAttributeText(FolderNameKey) == name)
            return child;
    return nullptr;
}

// A draw below the sum of the weights (the sum itself when it is not positive), then the
// weighted choice.
size_t DrawByWeight(const std::vector<YElement*>& elements)
{
    // Summed in 64 bits, so that many large 32-bit weights cannot overflow.
    std::vector<int64_t> weights;
    int64_t sum = 0;
    for (const YElement* element : elements) {
        weights.push_back(IntegerAttribute(*element, ProbabilityKey, DefaultWeight));
        sum += weights.back();
    }
    // A sum that is not positive takes no draw, which also keeps the modulo from dividing by zero.
    const int64_t r = sum > 0 ? static_cast<int64_t>(FrameworkRandom::DrawUInt32() % static_cast<uint64_t>(sum)) : sum;
    return ChooseByWeight(weights, r);
}

// n must not be 0; the callers draw only from lists that they have found to hold something.
size_t DrawBelow(size_t n)
{
    return FrameworkRandom::DrawUInt32() % n;
}

// How many further presets are crossed in when the folder says nothing.
size_t DefaultCrossings(size_t left, bool multi)
{
    // Half of what is left, at most 8, but no fewer than 3 while there are that many: 3 left give
    // 3, 10 give 5, 20 give 8.
    if (multi)
        return std::max(std::min<size_t>(left / 2, 8), std::min<size_t>(left, 3));
    // Grows slowly with the list: 10 left give 2 (10 to the power 0.4 is 2.51), 100 give 6, 1000
    // are held at 7.
    const auto k = static_cast<size_t>(std::floor(std::pow(static_cast<double>(left), 0.4)));
    return std::clamp<size_t>(k, 1, 7);
}

}  // namespace

size_t ChooseByWeight(const std::vector<int64_t>& weights, int64_t r)
{
    for (size_t i = 0; i < weights.size(); ++i) {
        // For {100, 100} and r = 101, the first weight leaves 1 and the second -99, so index 1 is
        // chosen. A negative weight raises the rest.
        r -= weights[i];
        if (r <= 0)
            return i;
    }
    return weights.empty() ? 0 : weights.size() - 1;
}

// Returns 0 when unbound or when the target refuses the settings, otherwise the number of
// candidate presets, squared for the "Randomizer Multi" folder. Fewer than two candidates are
// counted as well, although nothing is loaded then.
int64_t YPresetManager::GenerateRandomSettings()
{
    if (!IsBound())
        return 0;
    LoadPresets();

    YElement* randomizer = FindRootFolder(tree, RandomizerFolderName);
    YElement* source = randomizer;
    bool multi = false;
    // Without a "Randomizer" folder no coin is drawn. A coin for a missing "Randomizer Multi"
    // keeps the first folder, and with neither folder source stays null and the whole tree is
    // used.
    if (randomizer == nullptr || FrameworkRandom::DrawCoin()) {
        if (YElement* randomizerMulti = FindRootFolder(tree, RandomizerMultiFolderName)) {
            source = randomizerMulti;
            multi = true;
        }
    }

    YElement* chosen = source != nullptr ? source : &tree;
    bool postProcessing = true;
    if (source != nullptr) {
        std::vector<YElement*> subFolders;
        for (YElement* child = source->firstChild; child; child = child->nextSibling)
            if (IsPresetFolder(*child))
                subFolders.push_back(child);
        // Once there are sub-folders, one of them supplies all the candidates and presets lying
        // directly in source are passed over.
        if (!subFolders.empty()) {
            chosen = subFolders[DrawByWeight(subFolders)];
            postProcessing = IntegerAttribute(*chosen, AllowPostProcessingKey, 1) != 0;
        }
    }

    std::vector<YElement*> list;
    CollectPresets(*chosen, list, SkipRandomizer::No);
    // Taken before the list shrinks below, as the return value needs the full count.
    const auto n = static_cast<int64_t>(list.size());
    bool failed = false;
    if (n >= 2 && target != nullptr) {
        // The first preset alone decides for the whole list: if it has a "Probability", the others
        // are weighted too, by the default where they have none.
        const size_t first =
            list[0]->FindAttribute(ProbabilityKey) != nullptr ? DrawByWeight(list) : DrawBelow(list.size());
        YElement result;
        UnpackCompressedPreset(*list[first], result);
        // Removed so that the preset is not crossed with itself.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(first));

        if (IntegerAttribute(*chosen, MergeKey, 1) != 0) {
            const AttributeNode* iterations = chosen->FindAttribute(IterationsKey);
            const int32_t given = iterations != nullptr ? iterations->value.ToInt() : 0;
            // A negative "Iterations" counts as 0, and one beyond the list ends when the list is
            // empty.
            size_t rounds =
                iterations != nullptr ? static_cast<size_t>(std::max(given, 0)) : DefaultCrossings(list.size(), multi);
            for (; rounds > 0 && !list.empty(); --rounds) {
                const size_t index = DrawBelow(list.size());
                const YElement& preset = *list[index];
                // Erasing drops only the pointer; the element stays in the tree, so the reference
                // remains valid.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
                YElement crossing;
                UnpackCompressedPreset(preset, crossing);
                YElement::RandomMerge(result, crossing, true);
                CopySharedAttributes(preset, result);
            }
        }
        CopySharedAttributes(*chosen, result);
        YVariant edit;
        edit.SetInt8(1);
        result.GetOrAddSubItem(YString("ActivePreset"))->SetAttribute("Edit", edit);

        result.marks |= YElement::Mark0 | YElement::Mark1;
        try {
            // A false return makes the whole call give 0, whereas a YException does not. Catching
            // it here also lets Mark1 be cleared on that path.
            failed = !target->LoadPreset(result, window);
        } catch (const YException&) {
            // The target took what it could: the settings count as loaded.
        }
        result.marks &= static_cast<uint8_t>(~YElement::Mark1);
    }

    // From here on the steps also run when nothing was loaded or the target refused.
    currentPreset->CurrentPresetName = YString();
    currentPreset->CurrentPresetID = YString();
    bar.Update();
    if (postProcessing && target != nullptr)
        target->AfterRandomize();
    EventArgument randomized;
    randomized.sender = this;
    RandomSettingsEvent.ExecuteImmediately(randomized);
    // Tested only after the event, so its receivers hear of a refused attempt too; just the loaded
    // announcement is withheld.
    if (failed)
        return 0;
    AnnounceLoaded(window);
    return multi ? n * n : n;
}
