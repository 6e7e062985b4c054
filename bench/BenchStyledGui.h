#pragma once
// The headless GUI of the benchmark windows (bench/BenchWindows.h) with the built-in style loaded
// and read for its module, for the benchmarks that paint controls in the style a user sees. The
// built-in style's helpers name the build tree: a program that includes this header defines
// QUARRIO_BINARY_DIR (its bench.cmake).
//
//     struct Scene : benchwindows::StyledHeadlessGui {
//         Scene() : StyledHeadlessGui("quarrio-x-bench", 1280, 800) { ... }
//     };

#include <cstdint>
#include <memory>

#include "bench/BenchWindows.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"

namespace benchwindows {

// The headless GUI of StartHeadlessGui with the built-in style loaded and read for its module:
// the set-up of the benchmarks that paint controls in the style a user sees.
struct StyledHeadlessGui {
    StyledHeadlessGui(const char* folderPrefix, int32_t width, int32_t height)
    {
        module = StartHeadlessGui(folderPrefix, width, height, system, [] { styletest::LoadBuiltInStyleBlock(); });
        style = std::make_unique<YTexturedStyles>();
        style->ReadDefinition(module.get());
    }

    std::unique_ptr<YWindowsModule> module;
    BitmapWindowSystem* system = nullptr;
    std::unique_ptr<YTexturedStyles> style;
};

}  // namespace benchwindows
