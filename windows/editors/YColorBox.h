#pragma once
// YColorBox: the hue/saturation/value picker of the colour editor. A square field of 256 x 256
// colours and, 16 pixels to its right, a bar of 256 colours. One component (the mode: hue,
// saturation or value) runs along the bar from bottom to top; the other two span the field, the
// first from left to right, the second from bottom to top:
//
//     mode   bar         field x     field y
//     0      hue         saturation  value
//     1      saturation  hue         value
//     2      value       hue         saturation
//
//     auto* box = new YColorBox(editor, YString("field"));
//     box->Hue = 85; box->Mode = ColorBoxMode::Value;
//     box->UpdateBar(); box->UpdateField();    // after every change made by code
//     box->ChangedEvent.Connect(owner, &Owner::OnBox);   // the user's changes (posted)
//
// Everything is 8-bit HSV (text/Colours.h); the images are opaque. The box keeps its unscaled
// size of 312 x 256 pixels at every scale: the images are drawn 1:1.
//
// Input: a left press or a drag with the left button held on the box; a pointer right of x 263
// (the middle of the gap) sets the bar component, anything else the field's two. Positions
// outside the images are clamped to them.
//
// Painting: both images 1:1 with the copy mode, then the markers; a disabled box blends its
// images faded over the panel.
//
// GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "graphics/bitmaps/YBitmap.h"

enum class ColorBoxMode : int32_t { Hue = 0, Saturation = 1, Value = 2 };

class YColorBox : public YControl {
public:
    static constexpr int32_t FieldSize = 256;
    static constexpr int32_t BarWidth = 24;
    static constexpr int32_t BarLeft = FieldSize + 16;
    // Pointers right of this x (relative to the box) address the bar.
    static constexpr int32_t LastFieldX = 263;

    YColorBox(YControl* parent, const YString& id);
    ~YColorBox() override;

    // 312 x 256, unscaled.
    void GetContentSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    int32_t OnMessage(ControlMessage& message) override;

    // The bar's ramp of the bar component at the others' current values (hue at full
    // saturation and value in mode 0).
    void UpdateBar();
    // The field for the bar component's current value.
    void UpdateField();

    // The component that runs along the bar, and the two of the field (x, then y).
    uint8_t& BarComponent();
    uint8_t& FieldX();
    uint8_t& FieldY();
    // The luma that decides the field marker's colour: white below 128, black from it on.
    static uint32_t Luma(YColor color) noexcept;

    const YBitmap& GetFieldBitmap() const { return field; }
    const YBitmap& GetBarBitmap() const { return bar; }

    uint8_t Hue = 0;
    uint8_t Saturation = 128;
    uint8_t Value = 128;
    ColorBoxMode Mode = ColorBoxMode::Hue;

private:
    YBitmap field;
    YBitmap bar;
};
