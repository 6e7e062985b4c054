// One edit of a large preset file against writing its bytes safely.
//
// The fixture: a manager bound to an explicit file of n packed presets (20 settings each),
// made once per size.
//
// BM_PresetEditSave: one rename as the Presets window does it: the stamp test of LoadPresets
// (the file is the manager's own, so nothing is read), the preset's new name, the save
// sequence (preset mark, packing, the safe write of the whole tree, the new stamp).
// BM_SafeWriteSameBytes: SafeWriteFile of the bytes that save wrote. Both report the file's
// bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "controls/YPresetable.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

class NoSettings : public YPresetable {
public:
    bool LoadPreset(YElement&, YControl*) override { return true; }
};

struct EditFixture {
    explicit EditFixture(int32_t count)
    {
        BindCompressionStreams();
        path = PathFromSystemBytes(folder / "ybench.presets");
        YElement tree;
        InitPresetTree(tree, YString("ybench"));
        for (int32_t p = 0; p < count; ++p) {
            YElement* preset = tree.AddChild(YString("preset"));
            preset->SetAttribute(YKey("name"), YVariant(YString("Preset ") + YString::FromInteger(p)));
            for (int32_t a = 0; a < 20; ++a)
                preset->SetAttribute(YKey(YString("P") + YString::FromInteger(a)),
                                     YVariant(int32_t((p * 31 + a) % 997)));
        }
        PackPresetTree(tree);
        SavePresetTree(tree, path, false);
        manager.SetTarget(&target, YString("ybench"), nullptr, path);
        manager.LoadPresets();
        first = manager.tree.firstChild;
        while (first != nullptr && !first->IsNamed(YString("preset")))
            first = first->nextSibling;
    }
    int64_t FileBytes() const { return YFile::GetFileSize(path); }

    testsupport::TempFolder folder{"quarrio-edit-bench-"};
    YString path;
    NoSettings target;
    YPresetManager manager;
    YElement* first = nullptr;
};

EditFixture& Fixture(int32_t count)
{
    static std::map<int32_t, std::unique_ptr<EditFixture>> made;
    std::unique_ptr<EditFixture>& fixture = made[count];
    if (!fixture)
        fixture = std::make_unique<EditFixture>(count);
    return *fixture;
}

void BM_PresetEditSave(benchmark::State& state)
{
    EditFixture& fixture = Fixture(int32_t(state.range(0)));
    int64_t round = 0;
    for (auto _ : state) {
        fixture.manager.LoadPresets();
        fixture.first->SetAttribute(YKey("name"),
                                    YVariant(YString("Renamed ") + YString::FromInteger(int32_t(++round & 0xFFFF))));
        fixture.manager.SavePresets();
    }
    state.SetBytesProcessed(state.iterations() * fixture.FileBytes());
}
BENCHMARK(BM_PresetEditSave)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SafeWriteSameBytes(benchmark::State& state)
{
    EditFixture& fixture = Fixture(int32_t(state.range(0)));
    fixture.manager.SavePresets();
    YMemoryStream bytes;
    {
        YFileStream saved(fixture.path, YFileStream::OpenRead);
        CopyStream(saved, bytes, saved.GetSize());
    }
    const YString target = PathFromSystemBytes(fixture.folder / "reference.presets");
    for (auto _ : state) {
        bytes.Seek(0, YStream::FromStart);
        SafeWriteFile(target, bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes.GetLength());
}
BENCHMARK(BM_SafeWriteSameBytes)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
