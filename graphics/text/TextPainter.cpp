/*
 * Measures and paints a label made of text, an icon, a styled document or custom content, and
 * manages the shared handles that hold it. Measuring and painting choose the kind in the same
 * order: custom content first, then a document, then text with or without an icon. Paint calls the
 * measuring methods to align the label, so the two sides have to agree on borders and spacing.
 * Sizes are added up in 64 bits and brought back to 32 at the end. A handle shares its painter
 * with its copies until Edit is called, which first gives that handle a painter of its own.
 */
#include "graphics/text/TextPainter.h"

#include <algorithm>

#include "core/KeywordSwitch.h"
#include "core/YFormatter.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/fonts/YFont.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/TextPainterPtr.h"
#include "text/YElement.h"

namespace {

// The width offered to a row when its full, unwrapped width is wanted.
constexpr int32_t Unlimited = 2147483647;

// Borders, spacings and sizes are summed as int64_t, so a value near the 32-bit limit can still
// have a border added. This brings the sum back into the range that rectangles use.
int32_t Clamp32(int64_t v)
{
    return SaturatingAdd(v, 0);
}

// A drawer without the wanted font yields one shared default font, so callers can work with a
// reference and need no null test.
YFont& FontOf(YDrawer& drawer, StyleFont index)
{
    static YFont none;
    YFont* font = drawer.GetFont(index);
    return font ? *font : none;
}

// A font of Own is handed on as 0, every other font as its style number.
StmlContext DocumentContext(YStmlDocument& document, YDrawer& drawer, StyleFont font, YColor color)
{
    return StmlContext{&document, &drawer, font == StyleFont::Own ? 0 : StyleNumber(font), color};
}

// The sum of the document's rows' heights at the width, and the widest row.
int32_t RowsHeightAt(YStmlDocument& document, const StmlContext& context, int32_t width, int32_t* widest)
{
    // Measure only asks each row for its height and leaves the layout alone, so this can be called
    // for many widths in a row.
    int64_t sum = 0;
    int32_t wide = 0;
    for (const auto& row : document.children) {
        int32_t used = 0;
        sum += row->Measure(context, width, used);
        wide = std::max(wide, used);
    }
    // The search in StmlWidthForHeight needs the height only and passes null here.
    if (widest)
        *widest = wide;
    return Clamp32(sum);
}

// The two border bits are masked out and the rest must be exactly HasText. An icon, a document or
// custom content sets a further bit and so rules the painter out.
bool IsPlainText(const YTextPainter& p)
{
    const auto kind = static_cast<uint16_t>(p.flags & ~(YTextPainter::ExplicitBorderX | YTextPainter::ExplicitBorderY));
    return kind == YTextPainter::HasText && !p.textCallback && !p.iconCallback && !p.paintCallback &&
           p.content == nullptr && !p.document && p.attached == nullptr;
}

}  // namespace

// --- construction and copies --------------------------------------------------------------------

YTextPainter::YTextPainter(const YTextPainter& other)
    : flags(other.flags), text(other.text), layoutFlags(other.layoutFlags), painterAlpha(other.painterAlpha),
      colorIndex(other.colorIndex), explicitColor(other.explicitColor), textCallback(other.textCallback),
      fontIndex(other.fontIndex), iconPlacement(other.iconPlacement), iconAlpha(other.iconAlpha),
      iconColorIndex(other.iconColorIndex), iconKind(other.iconKind), iconPointer(other.iconPointer),
      iconNumber(other.iconNumber), iconCallback(other.iconCallback), iconPosition(other.iconPosition),
      spacing(other.spacing), paintCallback(other.paintCallback), content(other.content), borderX(other.borderX),
      borderY(other.borderY), alignment(other.alignment), attachedKind(other.attachedKind), attached(other.attached),
      attachedOwned(other.attachedOwned)
{
    // The initialiser list has already copied the pointer. Content that is owned is cloned here,
    // since otherwise both destructors would delete the same object; content that is only borrowed
    // stays shared.
    if ((flags & OwnsContent) && other.content)
        content = other.content->Clone().release();
    if (other.document)
        document = other.document->Copy();
    // The attached object moves to the copy.
    YTextPainter& source = const_cast<YTextPainter&>(other);
    // Only one of the two painters may delete the attached object. The copy took over the
    // ownership mark in the initialiser list, so it is cleared in the source, even though the
    // source is passed as const.
    source.attachedOwned = 0;
    if (source.attachedKind == 2)
        source.attachedKind = 0;
}

// Painters with an icon, a callback, a document or custom content compare as different, even with
// themselves. The icon fields are left out because neither side has an icon. The flags are
// compared whole, so an explicit border differs from the style's border of the same size.
bool IsSamePlainText(const YTextPainter& a, const YTextPainter& b)
{
    return IsPlainText(a) && IsPlainText(b) && a.flags == b.flags && a.text == b.text &&
           a.layoutFlags == b.layoutFlags && a.painterAlpha == b.painterAlpha && a.colorIndex == b.colorIndex &&
           a.explicitColor == b.explicitColor && a.fontIndex == b.fontIndex && a.borderX == b.borderX &&
           a.borderY == b.borderY && a.alignment == b.alignment;
}

YTextPainter::~YTextPainter()
{
    DeleteOwned();
}

// Leaves the pointers null, so it can run again: Reset calls it and the destructor does so later.
// The OwnsContent bit may still be set by then, but deleting a null pointer does nothing.
void YTextPainter::DeleteOwned()
{
    if (flags & OwnsContent)
        delete content;
    content = nullptr;
    document.reset();
    if (attachedKind == 2 && attachedOwned)
        delete attached;
    attached = nullptr;
    attachedOwned = 0;
    attachedKind = 1;
}

// Goes back to an empty painter but keeps the explicit colour, the borders' numbers and the
// alignment. Clearing the flags also clears the explicit-border bits, so the style's borders apply
// until a border is set again.
void YTextPainter::Reset()
{
    DeleteOwned();
    const YColor keptColor = explicitColor;
    const int16_t keptX = borderX, keptY = borderY;
    const uint8_t keptAlignment = alignment;
    flags = 0;
    text = YString();
    layoutFlags = TextLayout::VCenter;
    painterAlpha = 255;
    colorIndex = StyleColor::Text;
    textCallback = nullptr;
    fontIndex = StyleFont::Own;
    iconPlacement = FitPlacement::Centered;
    iconAlpha = 255;
    iconColorIndex = StyleColor::Shape;
    iconKind = IconBitmap;
    iconPointer = nullptr;
    iconNumber = 0;
    iconCallback = nullptr;
    iconPosition = IconLeft;
    spacing = 0;
    paintCallback = nullptr;
    explicitColor = keptColor;
    borderX = keptX;
    borderY = keptY;
    alignment = keptAlignment;
}

// --- setters ------------------------------------------------------------------------------------

void YTextPainter::SetText(const YString& newText)
{
    text = newText;
    flags |= HasText;
    textCallback = nullptr;
}

// The pointer is borrowed: DeleteOwned does not touch it, so the bitmap has to outlive the
// painter's use of it. The same holds for a mask.
void YTextPainter::SetBitmap(YBitmap* bitmap)
{
    iconKind = IconBitmap;
    iconPointer = bitmap;
    flags |= HasIcon;
}

void YTextPainter::SetMask(YAlphaMask* mask)
{
    iconKind = IconMask;
    iconPointer = mask;
    flags |= HasIcon;
}

// Only the number is kept. The image is asked from the drawer at each measuring and painting, so
// it follows the drawer's style.
void YTextPainter::SetStdIcon(StdIcon icon)
{
    iconKind = IconStdIcon;
    iconNumber = StyleNumber(icon);
    flags |= HasIcon;
}

void YTextPainter::SetStdBitmap(int32_t number)
{
    iconKind = IconStdBitmap;
    iconNumber = number;
    flags |= HasIcon;
}

void YTextPainter::SetStmlText(const YString& markup)
{
    // Read before Reset, which sets the layout flags back to VCenter and would lose the
    // single-line choice.
    const bool singleLine = Has(layoutFlags, TextLayout::SingleLine);
    Reset();
    flags |= HasDocument;
    document = std::make_unique<YStmlDocument>(singleLine);
    document->SetText(markup);
}

// Takes over the document. With a null one the painter counts as empty, since each use tests the
// pointer as well as the flag.
void YTextPainter::SetStmlDocument(std::unique_ptr<YStmlDocument> newDocument)
{
    Reset();
    flags |= HasDocument;
    document = std::move(newDocument);
}

// Borders are stored in 16 bits, so they have to lie between -32768 and 32767. A border of 0 is
// explicit too and replaces the style's.
void YTextPainter::SetBorders(const YPoint& borders)
{
    borderX = static_cast<int16_t>(borders.x);
    borderY = static_cast<int16_t>(borders.y);
    flags |= ExplicitBorderX | ExplicitBorderY;
}

void YTextPainter::SetContent(TextPainterContent* object, bool owned)
{
    if (flags & OwnsContent)
        delete content;
    content = object;
    // The old ownership bit goes before the new one is set, so borrowed content that follows owned
    // content is not deleted. Text, icon or document remain stored but are passed over while
    // HasCustom is set.
    flags = static_cast<uint16_t>((flags & ~OwnsContent) | HasCustom | (owned ? OwnsContent : 0));
}

int32_t YTextPainter::GetBorderX(YDrawer& drawer) const
{
    return (flags & ExplicitBorderX) ? borderX : drawer.GetMetric(StyleMetric::XBorderInYContent);
}

int32_t YTextPainter::GetBorderY(YDrawer& drawer) const
{
    return (flags & ExplicitBorderY) ? borderY : drawer.GetMetric(StyleMetric::YBorderInYContent);
}

// --- text and icon ------------------------------------------------------------------------------

YString YTextPainter::ResolveText(const YTextPainterPtr& handle) const
{
    YString result;
    if (textCallback)
        textCallback(result, handle);
    else
        result = text;
    result.Replace(YString(" # "), YString(" "));
    return result;
}

// Finds the image for the icon's kind and the size it takes on this drawer. If there is none,
// present is not set, and the label is laid out as if it had no icon, without spacing.
YTextPainter::Icon YTextPainter::ResolveIcon(const YTextPainterPtr& handle, YDrawer& drawer) const
{
    Icon icon;
    if (!(flags & HasIcon))
        return icon;
    switch (iconKind) {
    case IconBitmap: icon.bitmap = static_cast<YBitmap*>(iconPointer); break;
    case IconMask: icon.mask = static_cast<YAlphaMask*>(iconPointer); break;
    case IconStdIcon: icon.mask = drawer.GetStdIcon(FromStyleNumber<StdIcon>(iconNumber)); break;
    case IconStdBitmap: icon.bitmap = drawer.GetStdBitmap(iconNumber); break;
    case IconCallback: icon.bitmap = iconCallback ? iconCallback(handle, drawer) : nullptr; break;
    default: break;
    }
    const YBitmapBase* image = icon.bitmap ? static_cast<const YBitmapBase*>(icon.bitmap) : icon.mask;
    if (!image)
        return icon;
    icon.present = true;
    icon.w = image->width;
    icon.h = image->height;
    // A scalable image holds density pixels for each unit, so 8 pixels at density 2 on a drawer
    // with scale 2 take 8 * 2 / 2 = 8. The lower limit of 1 keeps a density of 0 from dividing by
    // zero.
    if (image->IsScalable()) {
        const int32_t density = std::max<int32_t>(1, image->density);
        icon.w = drawer.ScaleX(icon.w) / density;
        icon.h = drawer.ScaleY(icon.h) / density;
    }
    return icon;
}

// The painter's own spacing can only widen the style's: with a style value of 3, a spacing of 8
// gives 8 and a spacing of 1 gives 3.
int32_t YTextPainter::Spacing(YDrawer& drawer) const
{
    return std::max(
        drawer.GetMetric(IconAboveOrBelow() ? StyleMetric::YSpaceInYContent : StyleMetric::XSpaceInYContent), spacing);
}

// --- measuring ----------------------------------------------------------------------------------

void YTextPainter::GetSize(const YTextPainterPtr& handle, YDrawer& drawer, int32_t& width, int32_t& height) const
{
    const int64_t bx = GetBorderX(drawer), by = GetBorderY(drawer);
    int64_t w = 0, h = 0;
    if (flags & HasCustom) {
        int32_t cw = 0, ch = 0;
        // A paint callback has no way to report a size, so it counts as 0 by 0 before the borders.
        if (!paintCallback && content)
            content->GetSize(handle, drawer, cw, ch);
        w = cw;
        h = ch;
    } else if ((flags & HasDocument) && document) {
        const StmlContext context = DocumentContext(*document, drawer, fontIndex, drawer.GetColor(StyleColor::Text));
        // The natural height comes first, and then a narrow width at which the rows still fit into
        // it.
        h = document->GetNaturalHeight(context);
        w = StmlWidthForHeight(*document, drawer, Clamp32(h), fontIndex);
    } else {
        const Icon icon = ResolveIcon(handle, drawer);
        if (flags & HasText) {
            YFont& font = FontOf(drawer, fontIndex);
            const YString shown = ResolveText(handle);
            // Empty text keeps the height of one line, so a label does not collapse while it has
            // nothing to show. GetHeight differs here and adds nothing for empty text.
            int64_t tw = 0, th = std::max(0, drawer.GetFontLineHeight(font));
            if (!shown.IsEmpty()) {
                const auto extent = font.GetTextExtent(shown);
                tw = extent.first;
                th = extent.second;
            }
            w = tw;
            h = th;
            if (icon.present) {
                // With a 16 by 16 icon, text of 40 by 14 and a spacing of 3, the label is 59 by 16
                // with the icon beside the text and 40 by 33 with it above or below.
                const int64_t s = Spacing(drawer);
                if (IconAboveOrBelow()) {
                    w = std::max<int64_t>(icon.w, tw);
                    h = icon.h + th + s;
                } else {
                    w = icon.w + tw + s;
                    h = std::max<int64_t>(icon.h, th);
                }
            }
        } else if (icon.present) {
            w = icon.w;
            h = icon.h;
        }
    }
    // A label without width gets no horizontal border, while the vertical border is added in any
    // case.
    if (w > 0)
        w += 2 * bx;
    width = Clamp32(w);
    height = Clamp32(h + 2 * by);
}

int32_t YTextPainter::GetHeight(const YTextPainterPtr& handle, YDrawer& drawer) const
{
    const int64_t by = GetBorderY(drawer);
    if (flags & HasCustom) {
        // This 0 is returned without borders, unlike the other results of this method.
        if (paintCallback || !content)
            return 0;
        return Clamp32(content->GetHeight(handle, drawer) + 2 * by);
    }
    if ((flags & HasDocument) && document)
        return Clamp32(document->GetNaturalHeight(
                           DocumentContext(*document, drawer, fontIndex, drawer.GetColor(StyleColor::Text))) +
                       2 * by);
    const Icon icon = ResolveIcon(handle, drawer);
    int64_t h = icon.present ? icon.h : 0;
    const YString shown = (flags & HasText) ? ResolveText(handle) : YString();
    if (!shown.IsEmpty()) {
        YFont& font = FontOf(drawer, fontIndex);
        PlainTextSource source(shown, &font);
        // The rectangle is wide enough that only line breaks in the text itself start new lines.
        // The limit lies just below the largest integer, so the + 1 of an inclusive width still
        // fits.
        const int32_t th = YTextLayout(source, YRect{0, 0, 0x7FFFFFFD, 0x7FFFFFFD}, TextLayout::Left).GetTextHeight();
        if (IconAboveOrBelow())
            h += th + (icon.present ? Spacing(drawer) : 0);
        else
            h = std::max<int64_t>(h, th);
    }
    return Clamp32(h + 2 * by);
}

// The borders come off the given width and are added to both results again. usedWidth may be null
// when the caller wants only the height.
int32_t YTextPainter::GetHeightForWidth(const YTextPainterPtr& handle, YDrawer& drawer, int32_t width,
                                        int32_t* usedWidth) const
{
    const int64_t bx = GetBorderX(drawer), by = GetBorderY(drawer);
    const int32_t inner = Clamp32(int64_t(width) - 2 * bx);
    int64_t h = 0, used = 0;
    if (flags & HasCustom) {
        if (paintCallback || !content) {
            if (usedWidth)
                *usedWidth = 0;
            return 0;
        }
        int32_t cw = 0;
        h = content->GetHeightForWidth(handle, drawer, inner, &cw);
        used = cw;
    } else if ((flags & HasDocument) && document) {
        int32_t widest = 0;
        h = RowsHeightAt(*document, DocumentContext(*document, drawer, fontIndex, drawer.GetColor(StyleColor::Text)),
                         inner, &widest);
        used = widest;
    } else {
        const Icon icon = ResolveIcon(handle, drawer);
        h = icon.present ? icon.h : 0;
        used = icon.present ? icon.w : 0;
        const YString shown = (flags & HasText) ? ResolveText(handle) : YString();
        if (!shown.IsEmpty()) {
            YFont& font = FontOf(drawer, fontIndex);
            PlainTextSource source(shown, &font);
            const int64_t s = icon.present ? Spacing(drawer) : 0;
            int32_t tw = 0;
            // The widths only when asked: a single line's height is found without them.
            int32_t* textWidth = usedWidth != nullptr ? &tw : nullptr;
            if (icon.present && IconAboveOrBelow()) {
                const int32_t th = GetTextHeightForWidth(source, inner, textWidth, layoutFlags);
                used = std::max<int64_t>(icon.w, tw);
                h = int64_t(th) + icon.h + s;
            } else if (icon.present) {
                // Beside an icon the text wraps in what is left: a width of 100 with borders of 5
                // leaves 90, and an icon of 16 with a spacing of 3 leaves 71. The icon and the
                // spacing are then added to the used width again.
                const int32_t th = GetTextHeightForWidth(source, Clamp32(inner - s - icon.w), textWidth, layoutFlags);
                h = std::max<int64_t>(th, icon.h);
                used = icon.w + s + tw;
            } else {
                h = GetTextHeightForWidth(source, inner, textWidth, layoutFlags);
                used = tw;
            }
        }
    }
    if (usedWidth)
        *usedWidth = Clamp32(used + 2 * bx);
    return Clamp32(h + 2 * by);
}

// The counterpart of GetHeightForWidth: the vertical borders come off the height, and the
// horizontal ones are added to the width found.
int32_t YTextPainter::GetWidthForHeight(const YTextPainterPtr& handle, YDrawer& drawer, int32_t height) const
{
    const int64_t bx = GetBorderX(drawer), by = GetBorderY(drawer);
    const int32_t inner = Clamp32(int64_t(height) - 2 * by);
    int64_t w = 0;
    if (flags & HasCustom) {
        if (paintCallback || !content)
            return 0;
        w = content->GetWidthForHeight(handle, drawer, inner);
    } else if ((flags & HasDocument) && document) {
        w = StmlWidthForHeight(*document, drawer, inner, fontIndex);
    } else {
        const Icon icon = ResolveIcon(handle, drawer);
        w = icon.present ? icon.w : 0;
        const YString shown = (flags & HasText) ? ResolveText(handle) : YString();
        if (!shown.IsEmpty()) {
            YFont& font = FontOf(drawer, fontIndex);
            PlainTextSource source(shown, &font);
            const int64_t s = icon.present ? Spacing(drawer) : 0;
            // An icon above or below takes its share of the height first. With 48 pixels inside
            // the borders, an icon of 17 and a spacing of 4, the text has to fit into 27. An icon
            // beside the text leaves it the full height.
            if (icon.present && IconAboveOrBelow())
                w = std::max<int64_t>(icon.w, GetTextWidthForHeight(source, Clamp32(inner - icon.h - s), layoutFlags));
            else if (icon.present)
                w = s + icon.w + GetTextWidthForHeight(source, inner, layoutFlags);
            else
                w = GetTextWidthForHeight(source, inner, layoutFlags);
        }
    }
    return Clamp32(w + 2 * bx);
}

int32_t YTextPainter::GetMinWidth(const YTextPainterPtr& handle, YDrawer& drawer) const
{
    const int64_t bx = GetBorderX(drawer);
    int64_t w = 0;
    if (flags & HasCustom) {
        if (paintCallback || !content)
            return 0;
        w = content->GetMinWidth(handle, drawer);
    } else if ((flags & HasDocument) && document) {
        w = document->GetMinWidth(DocumentContext(*document, drawer, fontIndex, drawer.GetColor(StyleColor::Text)));
    } else {
        const Icon icon = ResolveIcon(handle, drawer);
        w = icon.present ? icon.w : 0;
        const YString shown = (flags & HasText) ? ResolveText(handle) : YString();
        if (!shown.IsEmpty()) {
            YFont& font = FontOf(drawer, fontIndex);
            PlainTextSource source(shown, &font);
            const int32_t tw = GetMinimalTextWidth(source, layoutFlags);
            // No test for an icon is needed when it is stacked, since w is 0 without one and the
            // text's width wins. Beside the text, the spacing is added only if an icon is really
            // there.
            if (IconAboveOrBelow())
                w = std::max<int64_t>(w, tw);
            else
                w += tw + (icon.present ? std::max(drawer.GetMetric(StyleMetric::XSpaceInYContent), spacing) : 0);
        }
    }
    return Clamp32(w + 2 * bx);
}

// Tells whether the height can depend on the width. An icon alone does not wrap, nor does custom
// content drawn by a paint callback.
bool YTextPainter::CanWrap(const YTextPainterPtr& handle) const
{
    if (flags & HasCustom)
        return !paintCallback && content && content->CanWrap(handle);
    if ((flags & HasDocument) && document)
        return document->IsWidthDependent();
    if (flags & HasText)
        return !Has(layoutFlags, TextLayout::SingleLine);
    return false;
}

// Works on a bare document, so no borders are taken off or added.
int32_t YTextPainter::StmlHeightForWidth(YStmlDocument& document, YDrawer& drawer, int32_t width, int32_t* usedWidth,
                                         StyleFont fontIndex)
{
    return RowsHeightAt(document, DocumentContext(document, drawer, fontIndex, drawer.GetColor(StyleColor::Text)),
                        width, usedWidth);
}

int32_t YTextPainter::StmlWidthForHeight(YStmlDocument& document, YDrawer& drawer, int32_t height, StyleFont fontIndex)
{
    if (document.children.empty())
        return 0;
    const StmlContext context = DocumentContext(document, drawer, fontIndex, drawer.GetColor(StyleColor::Text));
    // The search runs between the widest of the rows' minimum widths and the widest row when
    // nothing wraps.
    int32_t low = 0, high = 0;
    for (const auto& row : document.children) {
        low = std::max(low, row->GetMinWidth(context));
        int32_t used = 0;
        row->Measure(context, Unlimited, used);
        high = std::max(high, used);
    }
    // Halves the range, on the basis that rows do not get higher as they get wider. Between 40 and
    // 200, with 97 the first width that fits, high goes 120, 100, 97 and low 80, 90, 95, 96, and
    // 97 is returned. If no tried width fits, high keeps the unwrapped width. The difference is
    // taken in 64 bits so that it cannot overflow.
    while (int64_t(high) - low > 1) {
        const int32_t middle = static_cast<int32_t>((int64_t(low) + high) / 2);
        if (RowsHeightAt(document, context, middle, nullptr) > height)
            low = middle;
        else
            high = middle;
    }
    return high;
}

YString YTextPainter::AttributeText(const YVariant& value)
{
    return value.ToText();
}

// --- painting -----------------------------------------------------------------------------------

void YTextPainter::DrawIcon(YDrawer& drawer, const YRect& rect, const Icon& icon, uint8_t alpha) const
{
    // The fitting uses the size from ResolveIcon, scaled for the drawer, while the source
    // rectangles below are in the image's own pixels.
    const YFitSize size{icon.w, icon.h};
    if (icon.mask) {
        if (icon.mask->width < 1 || icon.mask->height < 1)
            return;
        const YColor c = iconColorIndex ? drawer.GetColor(*iconColorIndex) : explicitColor;
        // Adding 1 before the shift lets a full alpha leave the other unchanged: 255 * 256 >> 8 is
        // 255, and with a colour alpha of 192 the result is 255 * 193 >> 8 = 192.
        const uint32_t a = (uint32_t(alpha) * (ColorAlpha(c) + 1u)) >> 8;
        drawer.DrawAlphaMaskFitted(rect, *icon.mask, YRect{0, 0, icon.mask->width - 1, icon.mask->height - 1},
                                   iconPlacement, (c & 0x00FFFFFFu) | (a << 24), BlendMode::AlphaBlend, size);
    } else if (icon.bitmap) {
        if (icon.bitmap->width < 1 || icon.bitmap->height < 1)
            return;
        // A bitmap has colours of its own, so it takes only the alpha from the standard shape
        // colour; iconColorIndex matters for masks alone.
        const uint8_t a =
            static_cast<uint8_t>((uint32_t(alpha) * (ColorAlpha(drawer.GetColor(StyleColor::Shape)) + 1u)) >> 8);
        drawer.DrawBitmapFitted(rect, *icon.bitmap, YRect{0, 0, icon.bitmap->width - 1, icon.bitmap->height - 1},
                                iconPlacement, a, BlendMode::AlphaBlend, size);
    }
}

void YTextPainter::Paint(const YTextPainterPtr& handle, YDrawer& drawer, const YRect& rect,
                         const uint8_t* alignmentOverride, uint8_t alpha) const
{
    const int64_t bx = GetBorderX(drawer), by = GetBorderY(drawer);
    YColor color = colorIndex ? drawer.GetColor(*colorIndex) : explicitColor;
    // Three alphas are multiplied: the colour's, the painter's and the caller's. With 255, 128 and
    // 255 this is 256 * 128 >> 8 = 128, then 129 * 255 >> 8 = 128. The icon's alpha on the next
    // lines leaves the painter's alpha out.
    const uint32_t textAlpha = ((((uint32_t(ColorAlpha(color)) + 1) * painterAlpha) >> 8) + 1) * alpha >> 8;
    color = (color & 0x00FFFFFFu) | (textAlpha << 24);
    const uint8_t shownIconAlpha = static_cast<uint8_t>(((uint32_t(alpha) + 1) * iconAlpha) >> 8);
    YFont& font = FontOf(drawer, fontIndex);

    YRect r = rect;
    const uint8_t place = alignmentOverride ? *alignmentOverride : alignment;
    // The placement's bits are 1 left, 2 right, 4 top and 8 bottom. 5 is the top left corner,
    // where the rectangle can stay as it is and the measuring is saved.
    if (place != 5) {
        const int64_t roomW = int64_t(r.x1) - r.x0 + 1, roomH = int64_t(r.y1) - r.y0 + 1;
        // The height at the full width comes first and then the width needed for that height, so
        // wrapped text is aligned as a narrow block. Both include the borders.
        int64_t h = GetHeightForWidth(handle, drawer, Clamp32(roomW), nullptr);
        int64_t w = GetWidthForHeight(handle, drawer, Clamp32(h));
        // A label that reports no size, such as one with a paint callback, keeps the whole
        // rectangle.
        if (w >= 1 && h >= 1) {
            w = std::min(w, roomW);
            h = std::min(h, roomH);
            // In a room of 0 to 99 a label 40 wide starts at 60 on the right, while centred it
            // covers 30 to 69. On the left nothing moves and the far edge stays open.
            if (place & 2) {
                r.x0 = Clamp32(r.x1 - w + 1);
            } else if (!(place & 1)) {
                r.x0 = Clamp32(r.x0 + (roomW - w) / 2);
                r.x1 = Clamp32(r.x0 + w - 1);
            }
            if (place & 8) {
                r.y0 = Clamp32(r.y1 - h + 1);
            } else if (!(place & 4)) {
                r.y0 = Clamp32(r.y0 + (roomH - h) / 2);
                r.y1 = Clamp32(r.y0 + h - 1);
            }
        }
    }
    // The borders come off only after the alignment, because the sizes measured above contain
    // them.
    r = YRect{Clamp32(r.x0 + bx), Clamp32(r.y0 + by), Clamp32(r.x1 - bx), Clamp32(r.y1 - by)};

    // The clip uses the caller's rectangle and not r, so drawing may reach into the borders but
    // not beyond the label.
    DrawerClipGuard clip(drawer, rect, ClipMode::Intersect);
    if (clip.IsEmpty())
        return;

    if (flags & HasCustom) {
        if (paintCallback)
            paintCallback(handle, drawer, r, static_cast<uint8_t>(textAlpha));
        else if (content)
            content->Paint(handle, drawer, r, static_cast<uint8_t>(textAlpha));
        return;
    }
    if ((flags & HasDocument) && document) {
        // An explicit colour is used unless the alphas have made it fully transparent; in that
        // case, and with a colour index, the document starts from the style's text colour.
        const YColor documentColor = !colorIndex && ColorAlpha(color) != 0 ? color : drawer.GetColor(StyleColor::Text);
        const StmlContext context = DocumentContext(*document, drawer, fontIndex, documentColor);
        // The document keeps the result of its last layout, so it is laid out for this rectangle
        // on each painting before it is drawn.
        document->Layout(context, Clamp32(int64_t(r.x1) - r.x0 + 1), Clamp32(int64_t(r.y1) - r.y0 + 1));
        document->Paint(context, r, false);
        return;
    }
    const Icon icon = ResolveIcon(handle, drawer);
    const bool hasText = (flags & HasText) != 0;
    if (hasText && icon.present) {
        const int32_t s = Spacing(drawer);
        // Both parts start from the full rectangle and are cut along one axis. In 0 to 99 with an
        // icon of 16 and a spacing of 3, an icon on the left covers 0 to 15 and the text starts at
        // 19; on the right the text ends at 80 and the icon starts at 84.
        YRect textRect = r, iconRect = r;
        switch (iconPosition) {
        case IconRight:
            textRect.x1 = Clamp32(int64_t(r.x1) - s - icon.w);
            iconRect.x0 = Clamp32(int64_t(r.x1) - icon.w + 1);
            break;
        case IconLeft:
            textRect.x0 = Clamp32(int64_t(r.x0) + s + icon.w);
            iconRect.x1 = Clamp32(int64_t(r.x0) + icon.w - 1);
            break;
        case IconBelow:
            textRect.y1 = Clamp32(int64_t(r.y1) - icon.h - s);
            iconRect.y0 = Clamp32(int64_t(r.y1) - icon.h + 1);
            break;
        case IconAbove:
            textRect.y0 = Clamp32(int64_t(r.y0) + icon.h + s);
            iconRect.y1 = Clamp32(int64_t(r.y0) + icon.h - 1);
            break;
        default: return;
        }
        drawer.AlignedTextOut(font, textRect, ResolveText(handle), layoutFlags, color, BlendMode::AlphaBlend);
        DrawIcon(drawer, iconRect, icon, shownIconAlpha);
    } else if (hasText) {
        drawer.AlignedTextOut(font, r, ResolveText(handle), layoutFlags, color, BlendMode::AlphaBlend);
    } else if (icon.present) {
        DrawIcon(drawer, r, icon, shownIconAlpha);
    }
}

// --- properties ---------------------------------------------------------------------------------

void YTextPainter::LoadProperties(YElement& node)
{
    // An unknown name gives 0, the first entry of its list. For the alignment that means centred
    // both ways.
    auto lookup = [](int32_t found) { return found < 0 ? 0 : found; };
    // Styled text goes first and shuts out plain text and icons. It also has to come before the
    // font and the borders, because SetStmlText resets the painter and would wipe them out.
    if (node.HasAttribute(YKey("stml"))) {
        SetStmlText(node.GetAttribute().ToText());
    } else {
        if (node.HasAttribute(YKey("text")))
            SetText(node.GetAttribute().ToText());
        if (node.HasAttribute(YKey("icon"))) {
            // An unknown name, the empty one among them, shows the first icon.
            const StdIcon icon = FindStdIcon(node.GetAttribute().ToText());
            SetStdIcon(icon == StdIcon::NoIcon ? StdIcon::Left : icon);
        } else if (node.HasAttribute(YKey("bitmap"))) {
            SetStdBitmap(lookup(StdBitmapKeywords.Find(node.GetAttribute().ToText())));
        }
    }
    if (node.HasAttribute(YKey("font")))
        fontIndex = FromStyleNumber<StyleFont>(lookup(StyleFontKeywords.Find(node.GetAttribute().ToText())));
    if (node.HasAttribute(YKey("alignment")))
        alignment = static_cast<uint8_t>(lookup(LayoutPlacementKeywords.Find(node.GetAttribute().ToText())));
    // Loaded borders count as explicit: otherwise they would never take effect.
    if (node.HasAttribute(YKey("borderx"))) {
        borderX = static_cast<int16_t>(stmlvalue::Integer(node.GetAttribute().ToText()));
        flags |= ExplicitBorderX;
    }
    if (node.HasAttribute(YKey("bordery"))) {
        borderY = static_cast<int16_t>(stmlvalue::Integer(node.GetAttribute().ToText()));
        flags |= ExplicitBorderY;
    }
    if (node.HasAttribute(YKey("spacebetweentextandbitmap")))
        spacing = stmlvalue::Integer(node.GetAttribute().ToText());
}

// --- handles ------------------------------------------------------------------------------------

YTextPainterPtr::Block* YTextPainterPtr::NewBlock(const YTextPainter* from)
{
    Block* made = from ? new Block(*from) : new Block();
    made->count.store(1);
    return made;
}

// Copying a handle is cheap: both share the block until one of them is edited.
YTextPainterPtr::YTextPainterPtr(const YTextPainterPtr& other) noexcept : block(other.block)
{
    if (block)
        block->count.fetch_add(1);
}

YTextPainterPtr& YTextPainterPtr::operator=(const YTextPainterPtr& other) noexcept
{
    if (other.block)
        other.block->count.fetch_add(1);
    Release();
    block = other.block;
    return *this;
}

YTextPainterPtr& YTextPainterPtr::operator=(YTextPainterPtr&& other) noexcept
{
    // Moving a handle onto itself must not release the block it is about to keep.
    if (this != &other) {
        Release();
        block = other.block;
        other.block = nullptr;
    }
    return *this;
}

void YTextPainterPtr::Release() noexcept
{
    Block* held = block;
    block = nullptr;
    // fetch_sub returns the count from before, so 1 means that this was the last handle and the
    // block can go.
    if (held && held->count.fetch_sub(1) == 1)
        delete held;
}

// Gives this handle a painter that no other handle sees. An empty handle gets a default painter,
// and a block with a count of 1 is kept without a copy.
void YTextPainterPtr::MakeUnique()
{
    if (!block) {
        block = NewBlock(nullptr);
        return;
    }
    if (block->count.load() > 1) {
        // The copy is made while this handle still counts as an owner; releasing first could
        // delete the painter that is being copied.
        Block* own = NewBlock(&block->painter);
        Release();
        block = own;
    }
}

// The reference belongs to the block as it is now. Once the handle has been copied, call Edit
// again before changing anything, or the change will show in both.
YTextPainter& YTextPainterPtr::Edit()
{
    MakeUnique();
    return block->painter;
}

// Returns the text as stored or as the callback gives it, without the " # " replacement that
// ResolveText makes for display. An empty handle gives an empty text.
YString YTextPainterPtr::GetText() const
{
    if (!block)
        return YString();
    YString result;
    if (block->painter.textCallback)
        block->painter.textCallback(result, *this);
    else
        result = block->painter.text;
    return result;
}

void YTextPainterPtr::SetText(const YString& text)
{
    YTextPainter& painter = Edit();
    painter.text = text;
    painter.flags |= YTextPainter::HasText;
}

void YTextPainterPtr::LoadProperties(YElement& node)
{
    Edit().LoadProperties(node);
}

// --- factories ----------------------------------------------------------------------------------

YTextPainterPtr MakeTextPainter(const YString& text, TextLayout layoutFlags)
{
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.SetText(text);
    painter.layoutFlags = layoutFlags;
    return handle;
}

YTextPainterPtr MakeTextPainter(const YFormatter& message, TextLayout layoutFlags)
{
    return MakeTextPainter(message.Result(), layoutFlags);
}

// Without HasText the icon gets the whole rectangle inside the borders, and iconPlacement decides
// how it is fitted there.
YTextPainterPtr MakeTextPainter(StdIcon icon, FitPlacement iconPlacement)
{
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.SetStdIcon(icon);
    painter.iconPlacement = iconPlacement;
    return handle;
}

YTextPainterPtr MakeTextPainter(YBitmap* bitmap, FitPlacement iconPlacement)
{
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.SetBitmap(bitmap);
    painter.iconPlacement = iconPlacement;
    return handle;
}

// SetText and SetStdIcon set separate flags, so their order does not matter and both parts are
// shown.
YTextPainterPtr MakeTextPainter(const YString& text, StdIcon icon, int32_t iconPosition)
{
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.SetText(text);
    painter.SetStdIcon(icon);
    painter.iconPosition = iconPosition;
    return handle;
}

// The mask stays the caller's and has to live as long as any handle that shows it.
YTextPainterPtr MakeTextPainter(const YString& text, YAlphaMask* mask, int32_t iconPosition, FitPlacement iconPlacement)
{
    YTextPainterPtr handle;
    YTextPainter& painter = handle.Edit();
    painter.SetText(text);
    painter.SetMask(mask);
    painter.iconPosition = iconPosition;
    painter.iconPlacement = iconPlacement;
    return handle;
}
