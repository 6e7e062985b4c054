// Arbitrary bytes as a step sequencer preset element (XML or YBX), loaded into two step sequencer
// windows: one on a caller's steps over the range 0.25..0.75, one on a signal generator's steps.
// After every load the count lies in 2..32, every value is finite and inside its window's range,
// every generator type in 0..36, and the generator's rebuilt wave is finite. A preset that cannot
// be read changes nothing. No window is shown.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/YStepSequence.h"
#include "controls/TestStyle.h"
#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "fuzz/FuzzWindows.h"
#include "io/BindCompressionStreams.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

[[noreturn]] void Fail(const char* what, double detail)
{
    std::fprintf(stderr, "fuzz_step_sequence_preset: %s (%g)\n", what, detail);
    std::abort();
}

// Lives until the process ends.
struct Fixture {
    Fixture()
    {
        BindCompressionStreams();
        BuildShapeTables();
        // Inside the plain window's range from the start: a preset that loads nothing keeps them.
        std::fill(values, values + 32, 0.5);
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, PathFromSystem(data.Path()));
        gui = std::make_unique<fuzzwindows::HeadlessGui>(style);
        YControl* owner = gui->owner.get();
        plain = std::make_unique<YStepSequence>(owner, YString("EnvelopeStepSequencerEditor"),
                                                YString("Step sequencer"), count, values, nullptr);
        plain->SetValueRange(0.25, 0.75, 0.5);
        withGenerator =
            std::make_unique<YStepSequence>(owner, YString("SignalGenerator_StepSequencer"), YString("Step sequencer"),
                                            generator.StepItemCount, generator.Edited.Item, &generator);
    }

    testsupport::TempFolder data{"quarrio-fuzz-steps-"};
    TestStyle style;
    std::unique_ptr<fuzzwindows::HeadlessGui> gui;
    int32_t count = 8;
    double values[32] = {};
    YSignalGenerator generator;
    std::unique_ptr<YStepSequence> plain;
    std::unique_ptr<YStepSequence> withGenerator;
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void CheckSteps(int32_t count, const double* values, double minValue, double maxValue)
{
    if (count < 2 || count > 32)
        Fail("a count outside 2..32", count);
    for (int32_t i = 0; i < 32; ++i)
        if (!(values[i] >= minValue && values[i] <= maxValue))
            Fail("a value outside the range", values[i]);
}

void Load(YStepSequence& window, YElement& preset)
{
    try {
        window.LoadPreset(preset, nullptr);
    } catch (const YException&) {
        // An unreadable entry (a child "Item" without "value") loads nothing; the checks below
        // hold for the steps as they were.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = GetFixture();
    YElement preset;
    if (!fuzzelements::LoadElement(preset, data, size))
        return 0;
    Load(*f.plain, preset);
    CheckSteps(f.count, f.values, 0.25, 0.75);
    Load(*f.withGenerator, preset);
    CheckSteps(f.generator.StepItemCount, f.generator.Edited.Item, -1, 1);
    for (int32_t type : f.generator.Types)
        if (type < 0 || type > 36)
            Fail("a type outside 0..36", type);
    for (int32_t i = -1; i < WaveLength + 2; ++i)
        if (!std::isfinite(f.generator.Wave[i]))
            Fail("a wave sample that is not finite", f.generator.Wave[i]);
    return 0;
}
