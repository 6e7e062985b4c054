#pragma once
// The styled-text tests' surface: a RecordingDrawer whose fonts 0 to 7 (and -1) are DejaVu Sans
// at sizes that tell them apart, with the standard colours and a few metrics in its tables.

#include <memory>

#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/StmlTestColors.h"

namespace stmltest {

class StmlTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        for (int32_t i = 0; i < 9; ++i) {
            fontTable[i] = std::make_unique<YFont>();
            // -1 and 0 to 7: sizes 10, 12 (normal), 12 bold, 12 italic, 9 (small), 16, 20, 24, 28.
            static const double sizes[9] = {10, 12, 12, 12, 9, 16, 20, 24, 28};
            fontTable[i]->SetDescription(Describe("DejaVu Sans", sizes[i], i == 2, i == 3));
            drawer.fonts[FromStyleNumber<StyleFont>(i - 1)] = fontTable[i].get();
        }
        drawer.colors = StandardColors;
        drawer.metrics = {{StyleMetric::XSpaceInYContent, 3},  {StyleMetric::YSpaceInYContent, 4},
                          {StyleMetric::XBorderInYContent, 5}, {StyleMetric::YBorderInYContent, 6},
                          {StyleMetric::MaxStdIconSizeX, 16},  {StyleMetric::MaxStdIconSizeY, 17}};
    }
    void TearDown() override
    {
        for (auto& f : fontTable)
            f.reset();
        FontTest::TearDown();
    }
    // A document from the mark-up.
    std::unique_ptr<YStmlDocument> Parse(const char16_t* markup, bool singleLine = false)
    {
        auto document = std::make_unique<YStmlDocument>(singleLine);
        document->SetText(YString(markup));
        return document;
    }
    StmlContext Context(YStmlDocument& document) { return StmlContext{&document, &drawer, 0, 0xFF202020}; }
    int32_t Line(StyleFont font) { return drawer.fonts[font]->face->lineHeight; }

    RecordingDrawer drawer;
    std::unique_ptr<YFont> fontTable[9];
};

}  // namespace stmltest
