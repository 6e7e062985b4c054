// Arbitrary bytes as a preset element (XML or YBX), loaded into the signal generator's advanced
// settings window and its harmonics generator window, and read as the definition of the
// detection-mode value. A "SampleFilePath" in the element is first pointed at one of a fixed set
// of scratch paths (chosen by its text): a missing file, a FIFO, a folder, a link to /dev/zero
// and a small WAV file, so that the loads meet each kind. Both windows are painted after every
// input.
//
// Checks: nothing hangs (a FIFO or a device is never opened), crashes or reaches undefined
// behaviour; the analysis sample is empty or the small WAV; the detection modes lie in 0..2; the
// generator's wave is finite.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/YSampleBuffer.h"
#include "audio/editor/AdvancedSettingsWindow.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/TestStyle.h"
#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "gui/GuiHooks.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WavFrames = 2000;

[[noreturn]] void Fail(const char* what, double detail)
{
    std::fprintf(stderr, "fuzz_generator_window_presets: %s (%g)\n", what, detail);
    std::abort();
}

// A mono 16-bit WAV file of a 240 Hz saw tooth at 48 kHz.
std::string SawToothWav()
{
    std::string samples;
    for (int32_t i = 0; i < WavFrames; ++i) {
        const int16_t v = int16_t(((i % 200) - 100) * 250);
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(uint32_t(36 + samples.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(48000) +
           u32(96000) + u16(2) + u16(16) + "data" + u32(uint32_t(samples.size())) + samples;
}

// Lives until the process ends.
struct Fixture {
    Fixture()
    {
        BindCompressionStreams();
        BuildShapeTables();
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(scratch.Path()));
        paths[0] = PathFromSystem(scratch / "missing.wav");
        if (::mkfifo((scratch / "fifo.wav").c_str(), 0600) != 0)
            Fail("no FIFO", 0);
        paths[1] = PathFromSystem(scratch / "fifo.wav");
        if (::mkdir((scratch / "folder.wav").c_str(), 0700) != 0)
            Fail("no folder", 0);
        paths[2] = PathFromSystem(scratch / "folder.wav");
        if (::symlink("/dev/zero", (scratch / "zero.wav").c_str()) != 0)
            Fail("no link", 0);
        paths[3] = PathFromSystem(scratch / "zero.wav");
        paths[4] = PathFromSystem(scratch.Write("tone.wav", SawToothWav()));

        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        auto made = std::make_unique<YHeadlessWindowSystem>();
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
        editor = std::make_unique<YControl>(module->rootControl->GetControl(), "Editor");
        editor->SetWindowStyle(&style);
        editor->InitWindow(nullptr, "Editor");
        advanced = std::make_unique<AdvancedSettingsWindow>(generator, *editor);
        harmonics = std::make_unique<HarmonicsGeneratorWindow>(generator, *editor);
        for (YControl* window : {static_cast<YControl*>(advanced.get()), static_cast<YControl*>(harmonics.get())}) {
            window->SetFlag(ControlFlag::autosavestate, false);
            window->ShowWindow();
        }
    }

    testsupport::TempFolder scratch{"quarrio-fuzz-generator-windows-"};
    YString paths[5];
    TestStyle style;
    YHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<YControl> editor;
    YSignalGenerator generator;
    std::unique_ptr<AdvancedSettingsWindow> advanced;
    std::unique_ptr<HarmonicsGeneratorWindow> harmonics;
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

template <class Window>
void Load(Window& window, YElement& preset)
{
    try {
        window.LoadPreset(preset, nullptr);
    } catch (const YException&) {
        // A preset that cannot be read: the checks below hold for the settings as they are.
    }
}

void CheckGenerator(const YSignalGenerator& generator)
{
    const int32_t frames = generator.AnalysisSample.frames;
    if (frames != 0 && frames != WavFrames)
        Fail("an analysis sample that is neither empty nor the WAV", frames);
    if (generator.DetectionMode < 0 || generator.DetectionMode > 2)
        Fail("a detection mode outside 0..2", generator.DetectionMode);
    for (int32_t i = -1; i < WaveLength + 2; ++i)
        if (!std::isfinite(generator.Wave[i]))
            Fail("a wave sample that is not finite", generator.Wave[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = GetFixture();
    YElement preset;
    if (!fuzzelements::LoadElement(preset, data, size))
        return 0;

    Load(*f.advanced, preset);
    CheckGenerator(f.generator);

    if (preset.FindAttribute("SampleFilePath") != nullptr) {
        const YString named = preset.GetAttributeText("SampleFilePath");
        preset.SetAttribute("SampleFilePath", YVariant(f.paths[uint32_t(named.Length()) % 5]));
    }
    Load(*f.harmonics, preset);
    CheckGenerator(f.generator);
    f.generator.Rebuild();
    CheckGenerator(f.generator);

    int32_t mode = 0;
    std::unique_ptr<YEnumValue> detection(MakeDetectionModeValue(mode));
    try {
        detection->LoadDefinition(preset);
    } catch (const YException&) {
        // A definition that cannot be read leaves the mode in its list.
    }
    if (mode < 0 || mode > 2)
        Fail("a detection mode value outside 0..2", mode);

    for (YControl* window : {static_cast<YControl*>(f.advanced.get()), static_cast<YControl*>(f.harmonics.get())}) {
        YBitmap painted;
        f.system->TakeScreenshot(window, painted);
    }
    return 0;
}
