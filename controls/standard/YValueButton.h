#pragma once
// YValueButton: the smallest value control, a box showing the value's text over its value bar,
// operated like a knob (vertical drags, wheel, keys, the right-click menu, text entry by Shift
// and click). The style paints the box ("value", control type 19); the value control paints the
// bar and the text at content alpha 180.
//
//     auto* octave = new YValueButton(panel, YString("octave"), octaves, DescriptorOwnership::Owned);
//     octave->SetDragResolution(80);      // one value per 20 pixels
//
// GUI thread only.

#include <cstdint>

#include "controls/values/YKnobBase.h"

class YValueButton : public YKnobBase {
public:
    static constexpr uint8_t ValueButtonContentAlpha = 180;

    // The knob-family value control of the value, then type "value", a pressed state, layout
    // ratio 0 down, the value bar on, the value text's opacity and colour from the style metrics
    // 43 and 47, and content alpha 180.
    YValueButton(YControl* parent, const YString& id, YValueDescriptor* value, DescriptorOwnership ownsValue);
    ~YValueButton() override;

    // Stretches horizontally only.
    int32_t GetResizableFlags() override { return 1; }
    // The knob family's usage lines, then "controlname" and "control".
    void BuildHelpText(YElement& element) override;

    // Kept as the knob's variant sets them; nothing reads them.
    uint8_t Angle = 180;
    int32_t ValueIndex = -1;
};
