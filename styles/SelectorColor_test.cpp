// The textured style's selector colour: the shape colour tinted and given the selector's alpha.

#include "styles/YTexturedStyles.h"

#include "controls/YControl.h"
#include "controls/standard/YSelector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SelectorColor, TheShapeColourTakesTheSelectorsAlphaAndTint)
{
    struct Case {
        const char* name;
        int16_t alpha;     // the selector's colour alpha (its bar opacity)
        int16_t colorize;  // its colorize amount
        YColor expected;
    };
    const Case cases[] = {
        // The selector's own default: "ValueButtonAlpha" (50 here) scales an opaque colour.
        {"default alpha", -1, -1, 0x32404040u},
        // An alpha of 0 is applied as well: the colour is transparent.
        {"alpha 0", 0, -1, 0x00404040u},
        {"alpha 128", 128, -1, 0x80404040u},
        {"alpha, low byte only", 0x1FF, -1, 0xFF404040u},
        // Fully tinted by main colour 3 (red): its hue at the shape's value.
        {"tinted", 255, 255, 0xFF400000u},
        // The style's colorize metric (0 here) when the amount is negative.
        {"metric tint", 255, -1, 0xFF404040u},
    };
    YTexturedStyles style;
    style.resources.colors[StyleNumber(StyleColor::Shape)] = 0xFF404040u;
    style.resources.effectiveMainColors[3] = 0xFFFF0000u;
    style.resources.metrics[StyleNumber(StyleMetric::ValueButtonAlpha)] = 50;
    style.resources.metrics[StyleNumber(StyleMetric::ValueButtonColorize)] = 0;
    YControl window(nullptr, YString("window"));
    window.SetWindowStyle(&style);
    for (const Case& c : cases) {
        YSelector selector(&window, YString("s"), nullptr, DescriptorOwnership::Borrowed, SelectorFill::Empty);
        if (c.alpha >= 0)
            selector.BarOpacity = c.alpha;
        selector.BarColorization = c.colorize;
        EXPECT_EQ(selector.BarOpacity, c.alpha >= 0 ? c.alpha : -1) << c.name;
        EXPECT_EQ(style.GetSelectorColor(&selector), c.expected) << c.name;
    }
    // A control that is no value control takes both from the metrics.
    YControl plain(&window, YString("p"));
    EXPECT_EQ(style.GetSelectorColor(&plain), 0x32404040u);
}

}  // namespace
