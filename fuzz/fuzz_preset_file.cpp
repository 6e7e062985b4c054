// Fuzzes a preset file as the preset manager meets it: the load (with its packing and
// normalising save), the walk and the references, a save and the next start's reload.
//
// Input: the file's bytes, written as the manager's explicit file in a scratch folder.
//
// Checks:
// - the file's bytes are never lost: after the load they are still in the file, in the one
//   renamed aside as unreadable, or the file is an element file that the manager read;
// - an element file (fuzzelements::LoadElement) is always loaded;
// - in both walks every preset's reference finds, with FindPresetIndex, a preset of the same
//   reference (one known by its position exactly that position), or none for a name holding
//   '~' (its own or a folder's) or a name of digits in a folder of the top level without a name;
// - a second PackPresetTree of the loaded tree changes nothing;
// - a save leaves no ".~tmp", and a fresh manager reading the file gets the same tree.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "controls/YPresetable.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzScratch.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "presets/PresetWalk.h"
#include "presets/YPresetManager.h"

namespace {

namespace fs = std::filesystem;

// Presets load into nothing: the file is what is fuzzed.
class NoSettings : public YPresetable {
public:
    bool LoadPreset(YElement&, YControl*) override { return true; }
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of the file set aside as unreadable, or nothing.
bool SetAsideHolds(const std::string& folder, const std::string& bytes)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().find(".unreadable-") != std::string::npos &&
            ReadBytes(it->path().string()) == bytes)
            return true;
    return false;
}

// '~', an optional '-' and digits to the end: a reference to a position in the walk.
bool IsPositionReference(const YString& reference)
{
    int32_t i = 1;
    if (i < reference.Length() && reference[i] == u'-')
        ++i;
    if (reference.IsEmpty() || reference[0] != u'~' || i >= reference.Length())
        return false;
    for (; i < reference.Length(); ++i)
        if (reference[i] < u'0' || reference[i] > u'9')
            return false;
    return true;
}

// Whether the preset's name or the name of a folder above it holds '~', which a reference
// cannot tell from its separators.
bool PathHoldsTilde(const YElement& preset)
{
    for (const YElement* e = &preset; e != nullptr && e->parent != nullptr; e = e->parent) {
        const YKey& key = e == &preset ? PresetNameKey : FolderNameKey;
        if (e->GetAttributeText(key, YString()).Find(YString("~")) >= 0)
            return true;
    }
    return false;
}

void CheckReferences(YElement& tree, SkipRandomizer skip)
{
    std::vector<YElement*> list;
    CollectPresets(tree, list, skip);
    for (size_t i = 0; i < list.size(); ++i) {
        const YString reference = GetPresetReference(*list[i], list);
        const int32_t found = FindPresetIndex(tree, list, reference);
        const YString name = list[i]->GetAttributeText(YKey("name"), YString());
        // A name holding '~' (the preset's or a folder's) is never found again, and neither is
        // a name of digits in a folder of the top level without a name (its reference reads as
        // a position).
        if (PathHoldsTilde(*list[i]) || (!name.IsEmpty() && IsPositionReference(reference)))
            continue;
        if (IsPositionReference(reference)) {
            if (found != int32_t(i))
                fuzzscratch::Fail("an unnamed preset is not found at its position", reference);
            continue;
        }
        if (found == -1)
            fuzzscratch::Fail("a named preset is not found again", reference);
        if (found < 0 || size_t(found) >= list.size() || GetPresetReference(*list[size_t(found)], list) != reference)
            fuzzscratch::Fail("a reference finds another preset", reference);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = fuzzscratch::StartTarget("fuzz_preset_file");
    (void)started;
    static testsupport::TempFolder root("quarrio-fuzz-preset-file-");
    const std::string folder = root / "presets";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const std::string path = folder + "/yfuzz.presets";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    YElement parsed;
    const bool elementFile = fuzzelements::LoadElement(parsed, data, size);

    NoSettings target;
    YPresetManager manager;
    manager.SetTarget(&target, YString("yfuzz"), nullptr, PathFromSystemBytes(path));
    manager.LoadPresets();
    if (elementFile && !manager.IsLoaded())
        fuzzscratch::Fail("an element file is not loaded", YString());
    const bool kept = ReadBytes(path) == bytes || SetAsideHolds(folder, bytes);
    if (!kept && !(elementFile && manager.IsLoaded()))
        fuzzscratch::Fail("the file's bytes are lost", YString());
    if (!manager.IsLoaded())
        return 0;

    CheckReferences(manager.tree, SkipRandomizer::Yes);
    CheckReferences(manager.tree, SkipRandomizer::No);
    const std::string loadedText = fuzzelements::XmlText(manager.tree);
    try {
        if (PackPresetTree(manager.tree) != 0)
            fuzzscratch::Fail("a second packing changed the tree", YString());
    } catch (const YException&) {
        return 0;  // a stored preset that does not unpack (damaged compressed value)
    }
    if (fuzzelements::XmlText(manager.tree) != loadedText)
        fuzzscratch::Fail("a packing that reported no change changed the tree", YString());

    try {
        manager.SavePresets();
    } catch (const YException&) {
        return 0;  // a tree the writer refuses; the file keeps what it held
    }
    if (fs::exists(path + ".~tmp"))
        fuzzscratch::Fail("a temporary file remains", YString());
    YPresetManager fresh;
    fresh.SetTarget(&target, YString("yfuzz"), nullptr, PathFromSystemBytes(path));
    fresh.LoadPresets();
    if (!fresh.IsLoaded() || fuzzelements::XmlText(fresh.tree) != fuzzelements::XmlText(manager.tree))
        fuzzscratch::Fail("the saved file reloads as another tree", YString());
    return 0;
}
