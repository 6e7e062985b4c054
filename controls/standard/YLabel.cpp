/*
 * Builds the passive controls that show a text or a colour, and puts a label and its control into
 * a row. The label kinds share one set of defaults, applied by a free function so that a plain
 * captioned control can become a label too. The colour label fills a swatch, mixing its own or a
 * style colour with two further opacities, and draws its content on top when it has some.
 */
#include "controls/standard/YLabel.h"

#include <algorithm>
#include <climits>

#include "controls/ControlInternals.h"
#include "controls/layouts/YGridLayout.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"

namespace {

// Callers add in 64 bits and clamp here, so an extreme coordinate stops at the int32_t limit
// instead of wrapping round.
int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The rectangle with the inset taken from every side (empty when nothing is left).
YRect ShrunkBy(const YRect& rect, int32_t inset)
{
    // An inset of 3 turns x from 0 to 9 into 3 to 6. With an inset of 6 it would be 6 to 3, ends
    // crossed, which counts as empty.
    return YRect{Saturated(int64_t(rect.x0) + inset), Saturated(int64_t(rect.y0) + inset),
                 Saturated(int64_t(rect.x1) - inset), Saturated(int64_t(rect.y1) - inset)};
}

}  // namespace

void MakeMouseTransparent(YControl& control)
{
    control.SetFlag(ControlFlag::ShowsHoverState, false);
    control.SetFlag(ControlFlag::ParentCursor, true);
}

void ApplyLabelDefaults(YCaptionedControl& control)
{
    control.SetFlag(ControlFlag::tabstop, false);
    MakeMouseTransparent(control);
    control.SetFlag(ControlFlag::UpperCaseText, false);
    control.SetControlType(ControlKind::Static);
    control.ContentAlpha = LabelContentAlpha;
}

// ----- YLabel, YMultilineLabel, "multilinestatic" ----------------------------------------------

YLabel::YLabel(YControl* parent, const YString& id, const YTextPainterPtr& content, LabelWidth width)
    : YCaptionedControl(parent, id, content)
{
    ApplyLabelDefaults(*this);
    if (width == LabelWidth::Natural)
        SetLayoutRatio(LayoutAxis::X, 0);
}

YLabel::~YLabel() = default;

YMultilineLabel::YMultilineLabel(YControl* parent, const YString& id, const YTextPainterPtr& content)
    : YCaptionedControl(parent, id, content)
{
    ApplyLabelDefaults(*this);
    SetLayoutPlacement(1);
    SetLayoutRatio(YPoint{0, 0});
}

YMultilineLabel::~YMultilineLabel() = default;

void YMultilineLabel::GetContentSize(int32_t& width, int32_t& height)
{
    YCaptionedControl::GetContentSize(width, height);
    // The label space is added only when this control reports a width.
    if ((ReportFlags & ReportWidth) == 0)
        return;
    if (YStyles* style = GetScaledStyle())
        width = Saturated(int64_t(width) + style->GetMetric(StyleMetric::LabelSpace));
}

YCaptionedControl* MakeMultilineStatic(YControl* parent, const YString& id)
{
    auto* control = new YCaptionedControl(parent, id, MakeTextPainter(YString(), TextLayout::VCenter));
    ApplyLabelDefaults(*control);
    // Takes all the spare room in both directions, unlike YMultilineLabel, whose ratios are 0.
    control->SetLayoutRatio(YPoint{100, 100});
    return control;
}

// ----- YColorLabel -----------------------------------------------------------------------------

YColorLabel::YColorLabel(YControl* parent, const YString& id)
    : YCaptionedControl(parent, id, MakeTextPainter(YString(), TextLayout::SingleLineVCenter))
{
    SetControlType(ControlKind::NoBackground);
    SetFlag(ControlFlag::tabstop, false);
    MakeMouseTransparent(*this);
}

YColorLabel::~YColorLabel() = default;

bool YColorLabel::ShowsContent()
{
    const YTextPainterPtr shown = GetContent(nullptr, 0, 0);
    // The handle has to be checked before its flags are read below.
    if (shown.IsEmpty())
        return false;
    // An icon or a document counts as content even when the text is empty.
    return (shown->flags & (YTextPainter::HasIcon | YTextPainter::HasDocument)) != 0 || !shown.GetText().IsEmpty();
}

void YColorLabel::GetContentSize(int32_t& width, int32_t& height)
{
    if (ShowsContent()) {
        YCaptionedControl::GetContentSize(width, height);
        return;
    }
    // With nothing to show it still asks for one pixel each way, not for an empty size.
    width = 1;
    height = 1;
}

YColor YColorLabel::SwatchColor(YDrawer& drawer) const
{
    // An alpha of 0 marks the colour as not set, so 0x00FF0000 is not drawn as invisible red but
    // replaced by the style colour of ColorIndex.
    const YColor base = (Color >> 24) != 0 ? Color : drawer.GetColor(ColorIndex);
    // Adding 1 lets a shift by 8 stand for the division by 255 without darkening full values. With
    // base and style alpha 255 and Opacity 128: 256 * 128 >> 8 = 128, then 129 * 255 >> 8 = 128.
    // With all three at 255 the result stays 255.
    const uint32_t a = ((base >> 24) + 1) * Opacity;
    const uint32_t styleAlpha = drawer.GetColor(StyleColor::Shape) >> 24;
    const uint32_t alpha = (((a >> 8) + 1) * styleAlpha) >> 8;
    // The limit keeps the alpha inside its byte, so the shift cannot lose a high bit.
    return (std::min<uint32_t>(alpha, 255) << 24) | (base & 0x00FFFFFFu);
}

void YColorLabel::Paint(YDrawer& drawer)
{
    SetInvertedContent(false);
    SetSavedInvertedContent(false);
    YRect rect = ShrunkBy(GetClientArea(), Inset);
    const YColor color = SwatchColor(drawer);
    if (!rect.IsEmpty()) {
        if (CornerRadius == 0)
            drawer.FillRectangle(rect, color, BlendModeAlphaBlend);
        else
            drawer.FillRoundRectangle(rect, CornerRadius, color, BlendModeAlphaBlend);
    }
    // Comes after the fill so that the content lies on top, and runs even when the inset leaves no
    // swatch.
    if (ShowsContent())
        YCaptionedControl::Paint(drawer);
}

StdCursor YColorLabel::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    // The link cursor takes precedence, and the style cursor argument is left as the caller set
    // it.
    if ((LabelFlags & Clickable) != 0)
        return StdCursor::Link;
    return YCaptionedControl::GetCursorAt(point, cursor);
}

// ----- rows ------------------------------------------------------------------------------------

YMultilineLabel* AddLabeledControl(YControl& container, const YString& text, YControl& control)
{
    const int32_t layouts = container.GetLayouts().GetCount();
    YLayout* row = layouts > 0 ? container.GetLayouts()[layouts - 1] : new YGridLayout(&container, 2);
    // The label's id comes from the control's: "gain" gets a label with the id "gainLabel".
    auto* label = new YMultilineLabel(&container, control.GetId() + YString("Label"),
                                      MakeTextPainter(text, TextLayout::SingleLineVCenter));
    label->SetLayoutRatio(YPoint{0, 0});
    control.SetLayoutRatio(LayoutAxis::X, 100);
    control.SetCompanion(label);
    // The label is added first, so it takes the cell before the control's.
    row->AddControl(label);
    row->AddControl(&control);
    return label;
}
