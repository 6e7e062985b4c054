// The sheets of graphics_sheet against their goldens in testdata/golden/graphics/, pixel for
// pixel. QUARRIO_UPDATE_GOLDEN=1 rewrites the goldens instead. On a mismatch the sheet and a
// difference image (differing pixels red, the others a pale copy of the golden) go to the build
// tree's test-output/graphics/, and the failure names the count of differing pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/testsupport/GoldenImages.h"
#include "testsupport/TestData.h"
#include "tools/graphics_sheet/GraphicsSheet.h"

namespace {

class GraphicsSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        work = new testsupport::TempFolder("quarrio-sheet-");
        graphicssheet::Prepare(work->Path());
    }
    static void TearDownTestSuite()
    {
        delete work;
        work = nullptr;
    }

    static void CompareWithGolden(const YBitmap& sheet, const std::string& name)
    {
        testsupport::CompareWithGolden(sheet, "graphics", name);
    }

    static testsupport::TempFolder* work;
};

testsupport::TempFolder* GraphicsSheet::work = nullptr;

TEST_F(GraphicsSheet, ImagesMatchTheirGolden)
{
    YBitmap sheet;
    graphicssheet::MakeImageSheet(sheet, work->Path());
    CompareWithGolden(sheet, "images");
}

TEST_F(GraphicsSheet, TextMatchesItsGolden)
{
    YBitmap sheet;
    graphicssheet::MakeTextSheet(sheet);
    CompareWithGolden(sheet, "text");
}

}  // namespace
