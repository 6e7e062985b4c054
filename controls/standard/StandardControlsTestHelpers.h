#pragma once
// The standard controls' test fixture: the control core's WindowTest (headless, manual clock)
// with a style that has real fonts (DejaVu Sans from the font tests' set) and settable colours,
// and a window to put controls into.

#include <map>
#include <memory>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YTimer.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/YFont.h"

namespace standardtest {

// TestStyle with one font for every index, a table of colours (opaque black elsewhere) and a
// table of metrics over the test style's.
class FontStyle : public TestStyle {
public:
    YFont* font = nullptr;
    std::map<StyleColor, YColor> colors;
    std::map<StyleMetric, int32_t> metrics;
    int32_t GetMetric(StyleMetric id) override
    {
        auto found = metrics.find(id);
        return found == metrics.end() ? TestStyle::GetMetric(id) : found->second;
    }
    YFont* GetFont(StyleFont, YControl*, uint8_t) override { return font; }
    YColor GetColor(StyleColor index, YControl*, uint8_t) override
    {
        auto found = colors.find(index);
        return found == colors.end() ? 0xFF000000u : found->second;
    }
};

// A row of the colour tables: an explicit colour and opacity, the colour of the style index in
// use, style colour 1 (whose alpha scales explicit colours) and the colour painted.
struct ColorCase {
    YColor color;
    uint8_t opacity;
    YColor indexColor;
    YColor styleOne;
    YColor expected;
};

// The buttons among the window's direct children, in their order (a dialog row's buttons).
inline std::vector<YButton*> ButtonsOf(YControl& window)
{
    std::vector<YButton*> buttons;
    for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i)
        if (auto* button = dynamic_cast<YButton*>(window.GetChildren()[i]))
            buttons.push_back(button);
    return buttons;
}

// A timer idling until work waits, as the main window's tick does at rest: it ticks again only
// once the event processing is woken.
struct IdlingTimer : YTimer {
    int32_t ticks = 0;
    void OnTick() override
    {
        ++ticks;
        Idle();
    }
};

class StandardControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        fonttest::FontSet::Get();
        fontlibrary::Start();
        small.SetDescription(Describe(12));
        large.SetDescription(Describe(20));
        fontStyle.font = &small;
        window = NewWindow("main", YPoint{400, 300});
        window->SetWindowStyle(&fontStyle);
    }
    void TearDown() override
    {
        window.reset();
        small.Clear();
        large.Clear();
        fontlibrary::Stop();
        WindowTest::TearDown();
    }
    static FontDescription Describe(double height)
    {
        FontDescription description;
        description.family = YString("DejaVu Sans");
        description.height = height;
        return description;
    }

    YFont small;
    YFont large;
    FontStyle fontStyle;
    std::unique_ptr<YControl> window;
};

}  // namespace standardtest
