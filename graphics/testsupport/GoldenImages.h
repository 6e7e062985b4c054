// Golden-image comparison for the drawing tests: a sheet against testdata/golden/<folder>/<name>.png,
// pixel for pixel. QUARRIO_UPDATE_GOLDEN=1 rewrites the golden instead. On a mismatch the sheet and
// a difference image (differing pixels red, the others a pale copy of the golden) go to the build
// tree's test-output/<folder>/, and the failure names the count of differing pixels.
//
// Header-only: the test programs that use it link the graphics library; testsupport does not.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"

namespace testsupport {

// Whether this run rewrites the goldens (QUARRIO_UPDATE_GOLDEN=1, as scripts/regen-goldens sets it)
// instead of comparing with them.
inline bool RewritingGoldens()
{
    const char* update = std::getenv("QUARRIO_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

inline void CompareWithGolden(const YBitmap& sheet, const std::string& folder, const std::string& name)
{
    const std::filesystem::path golden =
        std::filesystem::path(QUARRIO_SOURCE_DIR) / "testdata/golden" / folder / (name + ".png");
    if (RewritingGoldens()) {
        std::filesystem::create_directories(golden.parent_path());
        SavePNGFile(sheet, PathFromSystem(golden.string()));
        return;
    }
    YBitmap expected;
    try {
        LoadPNGFile(expected, PathFromSystem(golden.string()));
    } catch (const YException& e) {
        ADD_FAILURE() << "no golden " << golden << ": " << e.message.ToUTF8StdString();
    }
    int64_t differing = 0;
    YBitmap difference(sheet.width, sheet.height);
    for (int32_t y = 0; y < sheet.height; ++y)
        for (int32_t x = 0; x < sheet.width; ++x) {
            const bool inside = x < expected.width && y < expected.height;
            const uint32_t want = inside ? expected.At(x, y) : 0;
            const bool same = inside && want == sheet.At(x, y);
            differing += same ? 0 : 1;
            difference.At(x, y) = same ? (0xFF000000u | (((want >> 2) & 0x3F3F3Fu) + 0xC0C0C0u)) : 0xFFFF0000u;
        }
    if (expected.width != sheet.width || expected.height != sheet.height)
        differing = std::max<int64_t>(differing, 1);
    if (differing == 0)
        return;
    const std::filesystem::path out = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / folder;
    std::filesystem::create_directories(out);
    SavePNGFile(sheet, PathFromSystem((out / (name + ".png")).string()));
    SavePNGFile(difference, PathFromSystem((out / (name + "-difference.png")).string()));
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << " (sheet and difference in "
                  << out << ")";
}

}  // namespace testsupport
