#pragma once
// YKnob: the round value control, a face the style draws from the value with a label and the
// value text, operated by vertical drags, wheel and keys (YKnobBase). The style paints all of
// it (the face, the label and the value); the knob gives the label, its size and the part of it
// where a click edits the value: the label, right of the square face.
//
//     auto* cutoff = new YKnob(panel, YString("cutoff"), YString("Cutoff"), frequency,
//                              DescriptorOwnership::Borrowed);
//     YKnob* q = CreateKnob(panel, MakeTextPainter(YString("Q"), TextLayout::SingleLineVCenter), YString("q"), quality,
//                           DescriptorOwnership::Owned);   // into the panel's grid, both columns
//
// Rules: the control type is "knob" (14), or "rotator" (13) for the endlessly turning kind,
// which the style paints from its own record. The label keeps TextLayout::SingleLineCentered
// whatever painter it is made from; replacing it holds the caption lock, so a paint never sees
// half of it. The drag resolution comes from the value's step count at construction only.
//
// GUI thread only.

#include <cstdint>

#include "controls/values/YKnobBase.h"

class YKnob : public YKnobBase {
public:
    // Options bit 0: the value text is shown with the knob and counts in its size.
    static constexpr uint8_t ShowsValue = 0x01;

    // The knob-family value control of the value, then type "knob", a pressed state, layout
    // ratios 100 across and 0 down, the value shown, and the label from the text.
    YKnob(YControl* parent, const YString& id, const YString& label, YValueDescriptor* value,
          DescriptorOwnership ownsValue);
    // The label goes before the value control.
    ~YKnob() override;

    // ----- YControl operations -------------------------------------------------------------
    // The value control's properties, then "label" as the label's text.
    void LoadProperties(YElement& node) override;
    // The style's measure of the label and, with ShowsValue, the value text.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The value control's, the value text sized with ShowsValue.
    void Describe(ControlElement& element) override;
    // Stretches horizontally only.
    int32_t GetResizableFlags() override { return 1; }
    // Nothing: the style paints the whole knob.
    void Paint(YDrawer& drawer) override;
    // The knob family's usage lines, then "controlname" and "control".
    void BuildHelpText(YElement& element) override;

    // ----- value-control operations --------------------------------------------------------
    // A new reference to the label.
    YTextPainterPtr GetTitleContent() override;
    // Right of the square face (x above the knob's height) and inside the client area, ends
    // included.
    bool IsEditArea(const YPoint& point) override;

    // ----- operations added here -----------------------------------------------------------
    // Shares the painter (an empty handle gives an empty label), makes it the knob's own with
    // one line centred both ways, and repaints.
    void SetLabel(const YTextPainterPtr& label);
    // The label handle itself, not copied.
    YTextPainterPtr& GetLabelHandle() { return label; }

    uint8_t Options = ShowsValue;

private:
    YTextPainterPtr label;
};

// A knob of the caption's text under the parent, added to the parent's last layout with a span
// of two columns; a parent without layouts gets a grid of two columns first. The knob, owned by
// the parent.
YKnob* CreateKnob(YControl* parent, const YTextPainterPtr& caption, const YString& id, YValueDescriptor* value,
                  DescriptorOwnership ownsValue);
