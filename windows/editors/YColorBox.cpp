/*
 * Draws a hue/saturation/value picker from two cached bitmaps and turns pointer positions into new
 * component values. Mode decides which component BarComponent, FieldX and FieldY refer to, and
 * painting and input both go through them. A press or drag writes through those references,
 * redraws the one bitmap that depends on the change, invalidates the control and posts
 * ChangedEvent. Paint never redraws the bitmaps, so code that sets components directly has to call
 * UpdateBar and UpdateField first.
 */
#include "windows/editors/YColorBox.h"

#include <algorithm>

#include "graphics/drawing/YDrawer.h"
#include "text/Colours.h"

namespace {

constexpr int32_t ContentWidth = 312;
constexpr int32_t MarkerRadius = 4;
constexpr uint8_t DisabledAlpha = 110;
constexpr YColor OpaqueBlack = 0xFF000000u;
constexpr YColor OpaqueWhite = 0xFFFFFFFFu;

YColor FromHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    YColor color = OpaqueBlack;
    HSVToRGB(color, hue, saturation, value);
    return color;
}

// Drags can run outside the box, so offsets may be negative or above 255: -40 gives 0 and 300
// gives 255.
uint8_t ClampToByte(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

}  // namespace

YColorBox::YColorBox(YControl* parent, const YString& id)
    : YControl(parent, id), field(FieldSize, FieldSize), bar(BarWidth, FieldSize)
{
    SetControlType(ControlKind::NoBackground);
    UpdateBar();
    UpdateField();
}

YColorBox::~YColorBox() = default;

void YColorBox::GetContentSize(int32_t& width, int32_t& height)
{
    width = ContentWidth;
    height = FieldSize;
}

// Returns a reference to the component itself, so OnMessage can write through it. In each of the
// three modes this, FieldX and FieldY refer to three different components.
uint8_t& YColorBox::BarComponent()
{
    switch (Mode) {
    case ColorBoxMode::Saturation: return Saturation;
    case ColorBoxMode::Value: return Value;
    default: return Hue;
    }
}

uint8_t& YColorBox::FieldX()
{
    return Mode == ColorBoxMode::Hue ? Saturation : Hue;
}

uint8_t& YColorBox::FieldY()
{
    return Mode == ColorBoxMode::Value ? Saturation : Value;
}

// The weights add up to 65535, not 65536, so greys above 0 come out one lower: 129 gives (129 *
// 65535) >> 16 = 128.
uint32_t YColorBox::Luma(YColor color) noexcept
{
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    return (r * 19595 + g * 38469 + b * 7471) >> 16;
}

void YColorBox::UpdateBar()
{
    for (int32_t j = 0; j < FieldSize; ++j) {
        const uint8_t level = uint8_t(j);
        YColor color = 0;
        switch (Mode) {
        case ColorBoxMode::Saturation: color = FromHSV(Hue, level, Value); break;
        case ColorBoxMode::Value: color = FromHSV(Hue, Saturation, level); break;
        default: color = FromHSV(level, 255, 255); break;
        }
        std::fill_n(bar.Row(FieldSize - 1 - j), BarWidth, color);
    }
    bar.SetModified();
}

void YColorBox::UpdateField()
{
    for (int32_t j = 0; j < FieldSize; ++j) {
        YColor* row = field.Row(FieldSize - 1 - j);
        const uint8_t y = uint8_t(j);
        for (int32_t x = 0; x < FieldSize; ++x) {
            switch (Mode) {
            case ColorBoxMode::Saturation: row[x] = FromHSV(uint8_t(x), Saturation, y); break;
            case ColorBoxMode::Value: row[x] = FromHSV(uint8_t(x), y, Value); break;
            default: row[x] = FromHSV(Hue, uint8_t(x), y); break;
            }
        }
    }
    field.SetModified();
}

void YColorBox::Paint(YDrawer& drawer)
{
    const YRect client = GetClientArea();
    // A disabled box shows its images faded over the panel, as every disabled control is set off
    // from an enabled one.
    const bool enabled = DrawState(GetDrawState()).Has(DrawStateFlag::Enabled);
    const uint8_t alpha = enabled ? 255 : DisabledAlpha;
    const BlendMode mode = enabled ? BlendModeCopy : BlendModeAlphaBlend;
    YRect fieldRect = client;
    drawer.BitBlt(fieldRect, field, YPoint{0, 0}, alpha, mode);

    const int32_t markerX = FieldX();
    const int32_t markerY = FieldSize - 1 - FieldY();
    // Takes the contrast from the pixel actually drawn there. Both indices come from bytes and so
    // stay within 0 to 255.
    const YColor under = field.Row(markerY)[markerX];
    const YColor marker = (Luma(under) < 128 ? OpaqueWhite : OpaqueBlack) & (0x00FFFFFFu | (under & 0xFF000000u));
    drawer.Circle(YPoint{client.x0 + markerX, client.y0 + markerY}, MarkerRadius, marker, BlendModeAlphaBlend);

    YRect barRect{client.x0 + BarLeft, client.y0, client.x1, client.y1};
    drawer.BitBlt(barRect, bar, YPoint{0, 0}, alpha, mode);

    const int32_t row = client.y0 + FieldSize - 1 - BarComponent();
    const YPen pen{drawer.GetColor(StyleColor::Shape), 1, BlendModeAlphaBlend};
    drawer.Line(YPoint{client.x0 + 264, row}, YPoint{client.x0 + 271, row}, pen);
    drawer.Line(YPoint{client.x0 + 296, row}, YPoint{client.x0 + 304, row}, pen);
}

int32_t YColorBox::OnMessage(ControlMessage& message)
{
    if (message.type != MessageLeftDown && message.type != MessagePointerMove)
        return YControl::OnMessage(message);
    // A move without the button held counts as handled but changes nothing and posts no event.
    if (!TestFlag(ControlFlag::LeftPressed))
        return 1;
    const int32_t px = message.x - GetWindowOrigin().x;
    const int32_t py = message.y - GetWindowOrigin().y;
    // Measured from the bottom: py = 100 gives 155, and a pointer above the box gives 255.
    const uint8_t level = uint8_t(255 - ClampToByte(py));
    if (px > LastFieldX) {
        BarComponent() = level;
        // The field is drawn at the bar component's value, so a new bar value makes the field
        // stale but not the bar's own ramp. In the other branch it is the reverse.
        UpdateField();
    } else {
        FieldX() = ClampToByte(px);
        FieldY() = level;
        UpdateBar();
    }
    Invalidate();
    ControlEventArgs args;
    args.sender = this;
    ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
    return 1;
}
