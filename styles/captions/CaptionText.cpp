// The caption text of a window: written into the free area of its caption panel, never over
// the caption buttons, in the caption font and the caption's text colour.

#include "core/YException.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerForwarder.h"
#include "graphics/drawing/YTextCaseDrawer.h"
#include "graphics/fonts/YFont.h"
#include "styles/YTexturedStyles.h"
#include "styles/captions/CaptionControls.h"
#include "styles/captions/CaptionFrame.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint8_t LeftCentred = 1;  // the "left,center" placement
constexpr BlendMode AlphaBlendMode = BlendMode::AlphaBlend;

// Paints through the drawer as it would, but answers the window's colours as painted with the
// caption's content inversion, which the window itself takes only when the style's paint returns.
class CaptionInversionDrawer : public YDrawerForwarder {
public:
    CaptionInversionDrawer(YDrawer& target, YTexturedStyles& style, YControl& window, bool inverted)
        : YDrawerForwarder(&target), style(style), window(window), inverted(inverted)
    {
        TakeTextPlacementOf(target);
    }

    YColor GetColor(StyleColor color) override
    {
        return style.GetColorWithInversion(color, window, GetState(), inverted);
    }
    YColor AdaptColor(YColor color) override
    {
        return style.AdaptColorWithInversion(color, window, GetState(), inverted);
    }

private:
    YTexturedStyles& style;
    YControl& window;
    bool inverted;
};

// Black or white by the inversion, else the window's text colour; then the state alphas.
YColor CaptionTextColor(YTexturedStyles& style, YControl& window, const CaptionVariant& variant, uint8_t state,
                        bool inverted)
{
    const YColor color = variant.blackOrWhiteText != 0
                             ? (style.IsInvertedWith(window, state, inverted) ? 0xFF000000u : 0xFFFFFFFFu)
                             : style.GetColorWithInversion(StyleColor::Text, window, state, inverted);
    return ApplyStateFactor(color, StateFactor(style.resources.stateAlphas, state));
}

// The text rectangle centred in the free width, when the text is narrower than the area.
YRect Centred(const YRect& text, const YRect& area, int32_t panelX, int32_t textWidth)
{
    const int64_t free = int64_t(area.x1) - area.x0 + 1 - textWidth;
    if (free <= 0)
        return text;
    const int64_t half = free / 2;
    return YRect{int32_t(area.x0 + panelX + half), text.y0, int32_t(area.x1 + panelX - half), text.y1};
}

// The caption strip's content inversion, where its image chooses one.
std::optional<bool> CaptionInversion(YTexturedStyles& style, YControl& window, const CaptionVariant& variant)
{
    uint8_t alpha = 0;
    const bool around = window.GetParent() != nullptr && window.GetParent()->GetInvertedContent();
    return ContentInversion(const_cast<CaptionVariant&>(variant).images.Choose(window.GetDrawState(), alpha),
                            window.GetColorize(), around, style);
}

// The text in the caption's colours, inverted as the strip is. The text painter reads its colours
// through the drawer: where the strip's inversion differs from the window's, through one that
// answers them inverted so.
void PaintCaptionText(YTexturedStyles& style, YControl& window, YDrawer& windowDrawer, const CaptionVariant& variant,
                      const YRect& area, YRect text, int32_t panelX, bool inverted)
{
    const uint8_t state = window.GetDrawState();
    std::optional<CaptionInversionDrawer> invertedDrawer;
    if (inverted != window.GetInvertedContent())
        invertedDrawer.emplace(windowDrawer, style, window, inverted);
    YDrawer& drawer = invertedDrawer ? *invertedDrawer : windowDrawer;
    const YColor color = CaptionTextColor(style, window, variant, state, inverted);
    const StyleFont font = FromStyleNumber<StyleFont>(std::clamp(variant.captionFont, 0, StyleFontCount - 1));

    if (window.HasCaptionPainter()) {
        // The caption's painter in the caption's own case, whatever the window's texts take.
        YTextCaseDrawer cased(drawer, style.resources.enableUpperCase && window.GetCaptionUpperCase());
        YTextPainterPtr painter = window.GetCaptionPainter();
        YTextPainter& edit = painter.Edit();
        edit.fontIndex = font;
        edit.colorIndex = std::nullopt;
        edit.explicitColor = color;
        edit.alignment = LeftCentred;
        int32_t width = 0;
        int32_t height = 0;
        painter->GetSize(painter, cased, width, height);
        YRect target = text;
        const int64_t rows = int64_t(text.y1) - text.y0 + 1;
        if (rows < height) {
            target.y0 = int32_t(std::max<int64_t>(INT32_MIN, text.y0 - (height - rows) / 2));
            target.y1 = int32_t(std::min<int64_t>(INT32_MAX, int64_t(target.y0) + height - 1));
        }
        if (variant.centerText != 0 && int64_t(area.x1) - area.x0 + 1 - width > 0)
            target = Centred(text, area, panelX, width);
        painter->Paint(painter, cased, target, nullptr, 255);
        return;
    }
    YFont* f = style.GetFont(font, nullptr, 0);
    if (f == nullptr)
        return;
    if (variant.centerText != 0)
        text = Centred(text, area, panelX, f->GetTextWidth(window.GetCaptionText()));
    drawer.AlignedTextOut(*f, text, window.GetCaptionText(), TextLayout::SingleLineVCenter, color, AlphaBlendMode);
}

}  // namespace

std::optional<bool> PaintCaption(YTexturedStyles& style, YControl& window, CaptionKind caption, YDrawer& drawer)
{
    const CaptionVariant* variant = style.GetCaptionVariant(window.Kind(), caption);
    CaptionDecoration* decoration = FindCaptionDecoration(window);
    if (variant == nullptr || decoration == nullptr || decoration->panel == nullptr)
        return std::nullopt;
    const CaptionPanel& panel = *decoration->panel;
    const YControl& area = *panel.textArea;
    const YRect a{area.GetPosition().x, area.GetPosition().y,
                  int32_t(int64_t(area.GetPosition().x) + area.GetSize().x - 1),
                  int32_t(int64_t(area.GetPosition().y) + area.GetSize().y - 1)};
    if (a.x1 < a.x0 || a.y1 < a.y0)
        return std::nullopt;
    const int64_t offset = variant->captionTextOffset;
    const auto add = [](int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); };
    const YRect text{add(a.x0, panel.GetPosition().x), add(a.y0, int64_t(panel.GetPosition().y) + offset),
                     add(a.x1, panel.GetPosition().x), add(a.y1, int64_t(panel.GetPosition().y) + offset)};
    const DrawerClipGuard clip(drawer, text, ClipMode::Intersect);
    if (clip.IsEmpty())
        return std::nullopt;
    std::optional<bool> inverted;
    try {
        inverted = CaptionInversion(style, window, *variant);
        PaintCaptionText(style, window, drawer, *variant, a, text, panel.GetPosition().x,
                         inverted.value_or(window.GetInvertedContent()));
    } catch (const YException&) {
        // The caption is only left unpainted: a failed text or font must not stop the paint pass.
    } catch (...) {
        // The framework's reporting hook for foreign exceptions does nothing in this program.
    }
    return inverted;
}
