// The textured style paints a control's background or frame by its control type, from the record
// its definition holds for the type, and decides before the control paints whether its content
// is drawn inverted.
//
// Framed areas get their caption text after the frame. Progress bars are painted from their
// fraction, check boxes from their state, scroll bars in YTexturedStylesScrollBars.cpp, trackers
// in YTexturedStylesTracker.cpp (track, fill, value text and handles), and vertical trackers,
// rotators and knobs in YTexturedStylesKnobs.cpp, the knobs from the record that the panel they
// sit in chooses.

#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/YTexturedStyles.h"
#include "styles/captions/CaptionControls.h"
#include "styles/captions/CaptionFrame.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t Clamp32(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The paint rectangle: the control's extent from (0, 0), inclusive.
// The control without the bands of its layouts outside the frame.
YRect PaintRect(YControl& control)
{
    return control.GetFrameRect();
}

}  // namespace

// The triangle in the bottom right corner of a resizable top-level window, as long as the
// smaller of the window frame's borders and one and a half times as long, clear of the frame's
// line: the definition's size grip mask fitted into it, or the triangle filled in black when the
// definition names no mask.
static void PaintSizeGrip(YTexturedStyles& style, YControl& window, YDrawer& drawer, const YRect& rect, bool inverted)
{
    if (!window.IsWindow() || !window.IsResizable(false) || !window.TestFlag(ControlFlag::SizeGrip))
        return;
    int64_t line = style.windowFrame.images.images[StateNormal].shape.lineWidth;
    if (line < 2)
        line = 1;
    const ControlTypeStyle& entry = style.controlTypeStyles[KindNumber(ControlKind::Window)];
    const int64_t m = std::min(entry.borderX, entry.borderY);
    const int64_t length = std::max(m * 15 / 10, line + 5);
    const YPoint a{Clamp32(rect.x1 - length), Clamp32(rect.y1 - line - 1)};
    const YPoint b{Clamp32(rect.x1 - line - 1), Clamp32(rect.y1 - line - 1)};
    const YPoint c{Clamp32(rect.x1 - line - 1), Clamp32(rect.y1 - length)};
    YAlphaMask& grip = style.sizeGrip;
    if (grip.width > 0 && grip.height > 0) {
        // The definition's artwork, anti-aliased, in the square of the triangle, in the shape
        // colour so that it shows on the frame.
        drawer.DrawAlphaMaskFitted(
            YRect{a.x, c.y, b.x, b.y}, grip, YRect{0, 0, grip.width - 1, grip.height - 1},
            FitPlacement::Right | FitPlacement::Bottom,
            style.GetColorWithInversion(StyleColor::Shape, window, window.GetDrawState(), inverted),
            BlendMode::AlphaBlend);
        return;
    }
    drawer.FillTriangle(a, b, c, 0xFF000000u, BlendMode::AlphaBlend);
}

// The rotator or knob record for the type of the panel the control sits in: the variant for
// editors, displays or control panels (the plain record when the definition enables none).
static KnobRecord& ChooseKnob(YTexturedStyles& style, ControlKind kind, ControlKind panelKind)
{
    const bool rotator = kind == ControlKind::Rotator;
    switch (panelKind) {
    case ControlKind::Editor: return rotator ? *style.rotatorInEditorChoice : *style.knobInEditorChoice;
    case ControlKind::Display: return rotator ? *style.rotatorInDisplayChoice : *style.knobInDisplayChoice;
    case ControlKind::Control: return rotator ? *style.rotatorInControlChoice : *style.knobInControlChoice;
    default: return rotator ? style.rotator : style.knob;
    }
}

// The frame, then the caption text of a control with a caption; the caption strip's content
// inversion where it chose one.
static std::optional<bool> PaintFramed(YTexturedStyles& style, CaptionFrame& frame, YControl& control,
                                       const ControlElement& element, YDrawer& drawer, const YRect& rect)
{
    frame.Paint(control, element.caption, drawer, rect, element.drawState);
    if (frame.GetVariant(element.caption) == nullptr)
        return std::nullopt;
    return PaintCaption(style, control, element.caption, drawer);
}

// The bar filled from 0 to the value's fraction of the range; no pointer.
static void PaintProgressBar(YTexturedStyles& style, YControl& control, const ControlElement& bar, YDrawer& drawer,
                             const YRect& rect, uint8_t state)
{
    if (!bar.fraction)
        return;
    SelectorPaint paint;
    paint.first = 0;
    paint.second = *bar.fraction;
    paint.drawState = state;
    paint.pointerAllowed = false;
    paint.minButtonHeight = style.ScaleY(16);
    paint.colorize = control.GetColorize();
    PaintSelector(style.progressBar, drawer, rect, paint);
}

// The background over the whole control, then the mark of the check state left in it: the box's
// own image for the state when it has one (at least as wide as the style's mark), else the
// record's mark at GetCheckBoxMarkRect. A box in a state outside 0..2 (stored unchecked from a
// property or a window state) is not drawn; asking GetStateImage would throw and end the window's
// whole paint pass.
static void PaintCheckBox(YTexturedStyles& style, YControl& control, const ControlElement& box, YDrawer& drawer,
                          const YRect& rect, uint8_t state)
{
    if (!box.checkState)
        return;
    const int32_t checkState = *box.checkState;
    if (checkState < 0 || checkState > 2)
        return;
    const YTextPainterPtr* own = box.stateImage;
    CheckBoxRecord& record = box.radio ? style.radioButton : style.checkBox;
    record.image.Paint(control, drawer, rect, state, LayerDrawing::Layout);
    if (own != nullptr) {
        const int64_t x0 = record.image.borderX;
        const int64_t w0 = style.checkBox.on.images[StateNormal].shape.width;
        int32_t width = 0, height = 0;
        (*own)->GetSize(*own, drawer, width, height);
        const int64_t w = std::max<int64_t>(width, w0);
        (*own)->Paint(*own, drawer, YRect{Clamp32(x0), rect.y0, Clamp32(x0 + w), rect.y1}, nullptr, 255);
        return;
    }
    StateImageSet& mark = checkState == 0 ? record.off : checkState == 2 ? record.grayed : record.on;
    mark.Paint(control, drawer, style.GetCheckBoxMarkRect(box, rect), state, LayerDrawing::Layout);
}

YRect YTexturedStyles::GetCheckBoxMarkRect(const ControlElement& box, const YRect& rect)
{
    const int32_t checkState = std::clamp<int32_t>(box.checkState.value_or(0), 0, 2);
    CheckBoxRecord& record = box.radio ? radioButton : checkBox;
    const StateImageSet& mark = checkState == 0 ? record.off : checkState == 2 ? record.grayed : record.on;
    const ImageRecord& normal = mark.images[StateNormal];
    const int64_t x0 = record.image.borderX;
    const int64_t w0 = checkBox.on.images[StateNormal].shape.width;
    const int64_t w = normal.shape.width;
    const int64_t h = normal.value != nullptr ? w : normal.shape.height;
    const int64_t left = (w0 - w + 2 * x0 + 1) / 2;
    const int64_t top = (int64_t(rect.y1) + 1 - h) / 2;
    return YRect{Clamp32(left), Clamp32(top), Clamp32(left + w - 1), Clamp32(top + h - 1)};
}

ControlPaint YTexturedStyles::PaintControl(YControl* control, const ControlElement& element, YDrawer& drawer)
{
    const YRect rect = PaintRect(*control);
    const uint8_t state = element.drawState;
    std::optional<bool> inverted;  // a caption strip's
    switch (element.kind) {
    case ControlKind::Window:
        inverted = PaintFramed(*this, windowFrame, *control, element, drawer, rect);
        PaintSizeGrip(*this, *control, drawer, rect, inverted.value_or(control->GetInvertedContent()));
        break;
    case ControlKind::Panel: inverted = PaintFramed(*this, panelFrame, *control, element, drawer, rect); break;
    case ControlKind::Control: inverted = PaintFramed(*this, controlFrame, *control, element, drawer, rect); break;
    case ControlKind::Edit: inverted = PaintFramed(*this, editFrame, *control, element, drawer, rect); break;
    case ControlKind::Menu: inverted = PaintFramed(*this, menuFrame, *control, element, drawer, rect); break;
    case ControlKind::Display:
        if (displayChoice != nullptr)
            inverted = PaintFramed(*this, *displayChoice, *control, element, drawer, rect);
        break;
    case ControlKind::Editor:
        if (editorChoice != nullptr)
            inverted = PaintFramed(*this, *editorChoice, *control, element, drawer, rect);
        break;
    case ControlKind::Button: button.image.Paint(*control, drawer, rect, state, LayerDrawing::Layout); break;
    case ControlKind::CaptionButton:
        captionButton.image.Paint(*control, drawer, rect, state, LayerDrawing::Layout);
        break;
    case ControlKind::Switcher:
    case ControlKind::Value:
        if (valueChoice != nullptr)
            valueChoice->Paint(*control, drawer, rect, state, LayerDrawing::Layout);
        break;
    case ControlKind::Selector:
        if (selectorChoice != nullptr)
            selectorChoice->Paint(*control, drawer, rect, state, LayerDrawing::Layout);
        break;
    case ControlKind::TabSet: tabSet.image.Paint(*control, drawer, rect, state, LayerDrawing::Layout); break;
    case ControlKind::MenuBar: menuBar.image.Paint(*control, drawer, rect, state, LayerDrawing::Layout); break;
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar:
        return ControlPaint{
            .paintFollows = true, .thumb = PaintScrollBar(*control, element, drawer, rect), .inverted = std::nullopt};
    case ControlKind::ProgressBar: PaintProgressBar(*this, *control, element, drawer, rect, state); break;
    case ControlKind::Tracker:
        return ControlPaint{.paintFollows = PaintTracker(*control, element, drawer, rect),
                            .thumb = std::nullopt,
                            .inverted = std::nullopt};
    case ControlKind::CheckBox: PaintCheckBox(*this, *control, element, drawer, rect, state); break;
    case ControlKind::VTracker:
        return ControlPaint{
            .paintFollows = PaintVTracker(*control, element, drawer), .thumb = std::nullopt, .inverted = std::nullopt};
    case ControlKind::Rotator:
    case ControlKind::Knob:
        PaintKnob(ChooseKnob(*this, element.kind, element.panelKind), drawer, *control, element);
        break;
    default: break;  // no background: empty, nobackground, static, and the types above
    }
    return ControlPaint{.paintFollows = true, .thumb = std::nullopt, .inverted = inverted};
}

std::optional<bool> YTexturedStyles::GetContentInversion(const ControlElement& element)
{
    // The caption panel and its text area take the caption's inversion from the caption painter.
    if (element.captionStrip)
        return std::nullopt;
    const int32_t type = KindNumber(element.kind);
    StateImageSet* set = nullptr;
    if (element.kind == ControlKind::Rotator || element.kind == ControlKind::Knob)
        set = &ChooseKnob(*this, element.kind, element.panelKind).valueButton;
    else if (type >= 0 && type < StyleControlTypeCount)
        set = controlTypeStyles[type].background;
    if (set == nullptr)
        return element.parentInverted;
    uint8_t alpha = 0;
    return ContentInversion(set->Choose(element.drawState, alpha), element.colorize, element.parentInverted, *this);
}
