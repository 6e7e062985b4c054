/*
 * Measures and paints a control from one stored painter, and turns a caption into such a painter
 * when it is needed. GetContentSize and Paint follow the same path: take the caption lock, bring
 * the caption mask up to date, ask the virtual GetContent for the painter, then measure or draw
 * with it. SetCaption and DetachStyle only clear the mask, and the empty mask is what makes
 * RenderCaptionHeld render again. The lock has to be recursive because these paths call
 * GetContent, which takes it once more.
 */
#include "controls/standard/YCaptionedControl.h"

#include <algorithm>
#include <climits>

#include "controls/ControlInternals.h"
#include "controls/StyleElements.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/BlendRules.h"

namespace {

int32_t LineHeightOf(const YFont* font)
{
    return font == nullptr || font->face == nullptr ? 0 : font->face->lineHeight;
}

// The extent of an inclusive side, 0 for an empty one.
int32_t Extent(int32_t first, int32_t last)
{
    // Widening to 64 bits before subtracting keeps extreme coordinates from overflowing. Sides 0
    // and 49 give 50, while 5 and 4 give 0.
    return int32_t(std::clamp<int64_t>(int64_t(last) - first + 1, 0, INT32_MAX));
}

// The painter that shows a rendered caption: the mask as its icon in style colour 1.
YTextPainterPtr MaskPainter(YAlphaMask& mask)
{
    YTextPainterPtr painter;
    YTextPainter& edit = painter.Edit();
    edit.SetMask(&mask);
    edit.iconColorIndex = StyleColor::Shape;
    edit.iconPlacement = FitPlacement::Centered;
    return painter;
}

}  // namespace

// The first content is stored as given, without PrepareContent: a virtual call made here would not
// reach a derived class's override.
YCaptionedControl::YCaptionedControl(YControl* parent, const YString& id, const YTextPainterPtr& content)
    : YControl(parent, id), content(content)
{
    captionMask.SetScalable(true);
}

YCaptionedControl::~YCaptionedControl() = default;

void YCaptionedControl::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    content.LoadProperties(node);
}

void YCaptionedControl::DetachStyle()
{
    YControl::DetachStyle();
    ScopedLock hold(captionLock);
    captionMask.Clear();
}

void YCaptionedControl::PrepareContent(YTextPainterPtr&) {}

void YCaptionedControl::DescribeTexts(const TextsRequest& request, ElementTexts& texts)
{
    if (request.content)
        texts.content = GetContent(request.drawer, request.width, request.height);
}

YTextPainterPtr YCaptionedControl::GetContent(YDrawer*, int32_t, int32_t)
{
    ScopedLock hold(captionLock);
    return content;
}

YTextPainterPtr& YCaptionedControl::ContentHandle()
{
    return content;
}

void YCaptionedControl::SetContent(const YTextPainterPtr& given)
{
    {
        ScopedLock hold(captionLock);
        // The plain text the control shows already: nothing changes, nothing is repainted.
        if (!given.IsEmpty() && !content.IsEmpty() && IsSamePlainText(*given, *content))
            return;
    }
    SetContentShared(given);
    Invalidate();
}

void YCaptionedControl::SetContentShared(const YTextPainterPtr& given)
{
    ScopedLock hold(captionLock);
    content = given;
    // Runs on the stored handle under the lock, so GetContent on another thread cannot copy a
    // content that is half prepared.
    PrepareContent(content);
}

void YCaptionedControl::SetCaption(const YString& text, CaptionDirection direction)
{
    ScopedLock hold(captionLock);
    // GetCaptionText returns a reference to this very string, so a caller may pass it back to
    // change the direction alone.
    if (&text != &captionText)
        captionText = text;
    captionMask.Clear();
    captionDirection = direction;
}

void YCaptionedControl::RenderCaption()
{
    ScopedLock hold(captionLock);
    RenderCaptionHeld();
}

void YCaptionedControl::RenderCaptionHeld()
{
    if (captionText.IsEmpty())
        return;
    YFont* font = GetFont();
    const int32_t lineHeight = LineHeightOf(font);
    // The mask is reused while it has an area and the line height matches. An empty one, as after
    // Clear or without a font, is rendered again on the next call.
    if (captionMask.width > 0 && captionMask.height > 0 && lineHeight == renderedLineHeight)
        return;
    captionMask.Clear();
    if (font != nullptr)
        font->RenderRotatedText(captionText, captionMask, captionDirection == CaptionDirection::BottomToTop);
    renderedLineHeight = lineHeight;
    content = MaskPainter(captionMask);
    captionMask.SetScalable(false);
}

void YCaptionedControl::SetCentredSingleLine()
{
    SetLayoutRatio(LayoutAxis::X, 100);
    SetLayoutPlacement(0);
    ScopedLock hold(captionLock);
    // Edit gives this control a private copy when the painter is shared, so other holders keep
    // their layout.
    content.Edit().layoutFlags = TextLayout::SingleLineCentered;
}

void YCaptionedControl::GetContentSize(int32_t& width, int32_t& height)
{
    if ((ReportFlags & (ReportWidth | ReportHeight)) == 0)
        return;
    ScopedLock hold(captionLock);
    controlinternals::MeasuringDrawer measuring(*this);
    YDrawer& drawer = measuring.Get();
    // Has to come before GetContent, because rendering may replace the content to be measured.
    RenderCaptionHeld();
    YTextPainterPtr shown = GetContent(nullptr, 0, 0);
    if (shown.IsEmpty())
        return;
    int32_t w = 0;
    int32_t h = 0;
    if (TestFlag(ControlFlag::plastic)) {
        w = shown->GetMinWidth(shown, drawer);
        h = shown->GetHeight(shown, drawer);
    } else {
        shown->GetSize(shown, drawer, w, h);
    }
    if ((ReportFlags & ReportWidth) != 0)
        width = w;
    if ((ReportFlags & ReportHeight) != 0)
        height = h;
}

int32_t YCaptionedControl::ComputePlasticSize(int32_t axis, int32_t length)
{
    ScopedLock hold(captionLock);
    controlinternals::MeasuringDrawer measuring(*this);
    YTextPainterPtr shown = GetContent(nullptr, 0, 0);
    if (shown.IsEmpty())
        return 0;
    if (axis == 1)
        return shown->GetWidthForHeight(shown, measuring.Get(), length);
    return shown->GetHeightForWidth(shown, measuring.Get(), length, nullptr);
}

YColor YCaptionedControl::ContrastColor(YColor color)
{
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    const uint32_t alpha = color & 0xFF000000u;
    const uint32_t brightest = std::max({r, g, b});
    if (brightest >= 128)
        return alpha;
    // Black is handled apart because the scaling below would divide by zero.
    if (brightest == 0)
        return alpha | 0x00FFFFFFu;
    // Integer scaling, rounded down: 0x80102040 has the brightest channel 64, so red becomes 16 *
    // 255 / 64 = 63, green 127 and blue 255, giving 0x803F7FFF.
    return alpha | ((r * 255 / brightest) << 16) | ((g * 255 / brightest) << 8) | (b * 255 / brightest);
}

bool YCaptionedControl::PaintBackground(YDrawer& drawer)
{
    if (Kind() > ControlKind::NoBackground)
        return YControl::PaintBackground(drawer);
    if (!Highlighted)
        return true;
    const YPoint size = GetEffectiveSize();
    // The rectangle includes its last column and row, so a size of 30 x 12 fills 0..29 by 0..11.
    YRect rect{0, 0, size.x - 1, size.y - 1};
    drawer.FillRectangle(rect, ContrastColor(drawer.GetColor(StyleColor::Shape)), BlendModeAlphaBlend);
    return true;
}

void YCaptionedControl::Paint(YDrawer& drawer)
{
    DrawerClipGuard clip(drawer, GetClientArea(), ClipMode::Intersect);
    if (clip.IsEmpty())
        return;
    // Held until the painting is done: the caption's painter was given the address of captionMask,
    // which SetCaption and DetachStyle clear under the same lock.
    ScopedLock hold(captionLock);
    RenderCaptionHeld();
    YTextPainterPtr shown = GetContent(&drawer, Extent(GetClientArea().x0, GetClientArea().x1),
                                       Extent(GetClientArea().y0, GetClientArea().y1));
    if (shown.IsEmpty())
        return;
    shown->Paint(shown, drawer, GetClientArea(), nullptr, ContentAlpha);
}
