#pragma once
// YTexturedStyleConfiguration: the configuration window of a textured style (YBaseStyleConfiguration.h
// gives its rules). From the top: the "Styles" list of the styles folder's packages, the "size"
// panel with the "Resize" choice (60% to 300%), the "colors" panel with the colour scheme bar,
// the "Invert" and "Upper-case" switches in its caption and the five main colour buttons
// ("maincoloreditor0" to "maincoloreditor4"), then "Ok" and "Cancel".
//
//     auto* window = new YTexturedStyleConfiguration(opener, style);
//     window->ShowWindow();
//
// The controls are bound to the window's copies of the style's values (colours, switches, the
// size item); ApplySettings writes them into the style. Choosing a style loads it with the
// chosen size and its own colours (its colour scheme number's scheme when it has one), and the
// controls then show what the style uses. GUI thread only.

#include <cstdint>

#include "controls/values/YStringListValue.h"
#include "core/YArray.h"
#include "presets/style/YBaseStyleConfiguration.h"
#include "styles/StyleSettings.h"

class YSelector;
class YTexturedStyles;

// The size choice's items and the percent each stands for.
inline constexpr int32_t StyleSizeCount = 12;
inline constexpr int32_t StyleSizePercents[StyleSizeCount] = {60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300};
inline constexpr int32_t DefaultStyleSize = 4;  // "100%"
// The item of a size factor: the smallest size not below the factor in percent (rounded, halves
// away from zero), 100% for anything above the largest size or not a number.
int32_t StyleSizeItem(double factor);

class YTexturedStyleConfiguration : public YBaseStyleConfiguration {
public:
    YTexturedStyleConfiguration(YControl* opener, YTexturedStyles& style);
    // The controls go first: they are bound to the members below.
    ~YTexturedStyleConfiguration() override;

    void ApplySettings(StyleDefaults defaults, ReapplyOnly reapply) override;

    // The name of the selected item of the style list; empty without names.
    YString GetSelectedStyleName() const;
    // The window's copies of the style's colours and switches, taken from it again.
    void CopyFromStyle();

    YTexturedStyles* style;       // not owned; the window's style too
    YSelector* styleList;         // a child of the window
    YStringArray styleNames;      // item i of the style list shows name i
    YStringListValue sizeChoice;  // id "value"; its index is the chosen size
    bool invert = false;          // the "Invert" switch
    bool upperCase = false;       // the "Upper-case" switch
    uint32_t colors[StyleMainColorCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

private:
    void BuildStyleList(YLayout& stack);
    void BuildSizePanel(YLayout& stack);
    void BuildColorsPanel(YLayout& stack);
    void BuildButtons(YLayout& bottom);
};
