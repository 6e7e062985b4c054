#pragma once
// YTextPainter: the content object that controls hold to show their caption: a plain text, an
// icon, a text with an icon beside, above or below it, a styled-text document, or custom content
// painted by a function or an object. It measures its content (natural size, height for a width,
// width for a height, minimal width) and paints it into a rectangle through a YDrawer, taking
// fonts, colours, borders and spacing from the style through the drawer.
//
// Painters are shared through YTextPainterPtr (graphics/text/TextPainterPtr.h): every operation
// that needs the text or the icon takes that handle, because text and icon callbacks receive it.
//
// Rules: a text's " # " measures and paints as one space; borders are the explicit ones (flags
// 0x20 and 0x40) or the drawer's metrics 2 and 3; the gap between text and icon is the larger
// of the explicit spacing and the drawer's metric 0 (icon beside) or 1 (above or below).
// Bitmaps, masks and style images behind the icon are not owned. Painting never throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/FitPlacement.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/fonts/TextLayoutFlags.h"
#include "graphics/drawing/StdIcon.h"

class YAlphaMask;
class YBitmap;
class YDrawer;
class YElement;
class YFont;
class YStmlDocument;
class YTextPainterPtr;
class YVariant;

// Custom content painted and measured by an object; sizes are given without the painter's
// borders.
class TextPainterContent {
public:
    virtual ~TextPainterContent() = default;
    virtual std::unique_ptr<TextPainterContent> Clone() const = 0;
    virtual void Paint(const YTextPainterPtr& handle, YDrawer& drawer, const YRect& rect, uint8_t alpha) = 0;
    virtual void GetSize(const YTextPainterPtr& handle, YDrawer& drawer, int32_t& width, int32_t& height) = 0;
    virtual bool CanWrap(const YTextPainterPtr& handle) = 0;
    virtual int32_t GetWidthForHeight(const YTextPainterPtr& handle, YDrawer& drawer, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(const YTextPainterPtr& handle, YDrawer& drawer, int32_t width,
                                      int32_t* usedWidth) = 0;
    virtual int32_t GetMinWidth(const YTextPainterPtr& handle, YDrawer& drawer) = 0;
    virtual int32_t GetHeight(const YTextPainterPtr& handle, YDrawer& drawer) = 0;
};

using TextPainterTextCallback = std::function<void(YString& text, const YTextPainterPtr& handle)>;
using TextPainterIconCallback = std::function<YBitmap*(const YTextPainterPtr& handle, YDrawer& drawer)>;
using TextPainterPaintCallback =
    std::function<void(const YTextPainterPtr& handle, YDrawer& drawer, const YRect& rect, uint8_t alpha)>;

class YTextPainter {
public:
    // Bits of flags.
    enum : uint16_t {
        HasText = 0x01,
        HasIcon = 0x02,
        HasCustom = 0x04,
        HasDocument = 0x08,
        OwnsContent = 0x10,
        ExplicitBorderX = 0x20,
        ExplicitBorderY = 0x40,
    };
    // Icon kinds.
    enum : int32_t { IconBitmap = 0, IconMask = 1, IconStdIcon = 2, IconStdBitmap = 3, IconCallback = 4 };
    // Icon positions.
    enum : int32_t { IconRight = 0, IconLeft = 1, IconBelow = 2, IconAbove = 3 };

    YTextPainter() = default;
    YTextPainter(const YTextPainter& other);
    YTextPainter& operator=(const YTextPainter&) = delete;
    virtual ~YTextPainter();

    // The defaults again, except the explicit colour, the two border values and the alignment;
    // the owned content, the document and the owned attached object are deleted.
    void Reset();

    void SetText(const YString& newText);
    void SetBitmap(YBitmap* bitmap);
    void SetMask(YAlphaMask* mask);
    void SetStdIcon(StdIcon icon);
    // The standard icon shown (icon kind 2), or StdIcon::NoIcon for another kind.
    StdIcon GetStdIcon() const noexcept
    {
        return iconKind == IconStdIcon ? FromStyleNumber<StdIcon>(iconNumber) : StdIcon::NoIcon;
    }
    void SetStdBitmap(int32_t number);
    // A document parsed from the mark-up (single line when the layout flags say so).
    void SetStmlText(const YString& markup);
    void SetStmlDocument(std::unique_ptr<YStmlDocument> newDocument);
    void SetBorders(const YPoint& borders);
    void SetContent(TextPainterContent* object, bool owned);
    int32_t GetBorderX(YDrawer& drawer) const;
    int32_t GetBorderY(YDrawer& drawer) const;

    // Measuring and painting.
    void GetSize(const YTextPainterPtr& handle, YDrawer& drawer, int32_t& width, int32_t& height) const;
    int32_t GetHeight(const YTextPainterPtr& handle, YDrawer& drawer) const;
    int32_t GetHeightForWidth(const YTextPainterPtr& handle, YDrawer& drawer, int32_t width, int32_t* usedWidth) const;
    int32_t GetWidthForHeight(const YTextPainterPtr& handle, YDrawer& drawer, int32_t height) const;
    int32_t GetMinWidth(const YTextPainterPtr& handle, YDrawer& drawer) const;
    bool CanWrap(const YTextPainterPtr& handle) const;
    // alignment: an override of the painter's alignment, or null.
    void Paint(const YTextPainterPtr& handle, YDrawer& drawer, const YRect& rect, const uint8_t* alignment,
               uint8_t alpha) const;

    // "stml", else "text", "icon" (or "bitmap"); "font", "alignment", "borderx", "bordery",
    // "spacebetweentextandbitmap".
    void LoadProperties(YElement& node);

    // Documents outside a painter: the height at a width (the widest row's width when asked)
    // and the width for a height, with a font (Own is Normal) and the style's text colour.
    static int32_t StmlHeightForWidth(YStmlDocument& document, YDrawer& drawer, int32_t width, int32_t* usedWidth,
                                      StyleFont fontIndex);
    static int32_t StmlWidthForHeight(YStmlDocument& document, YDrawer& drawer, int32_t height, StyleFont fontIndex);
    // The text form of an element's value, as the mark-up's attributes are read.
    static YString AttributeText(const YVariant& value);

    uint16_t flags = 0;
    YString text;
    TextLayout layoutFlags = TextLayout::VCenter;
    uint8_t painterAlpha = 255;
    // The style colour of the text; none: explicitColor.
    std::optional<StyleColor> colorIndex = StyleColor::Text;
    YColor explicitColor = 0xFFFFFFFF;
    TextPainterTextCallback textCallback;
    StyleFont fontIndex = StyleFont::Own;
    FitPlacement iconPlacement = FitPlacement::Centered;
    uint8_t iconAlpha = 255;
    // The style colour of a mask icon; none: explicitColor.
    std::optional<StyleColor> iconColorIndex = StyleColor::Shape;
    int32_t iconKind = IconBitmap;
    void* iconPointer = nullptr;  // kinds 0 and 1
    int32_t iconNumber = 0;       // kinds 2 and 3
    TextPainterIconCallback iconCallback;
    int32_t iconPosition = IconLeft;
    int32_t spacing = 0;
    TextPainterPaintCallback paintCallback;
    TextPainterContent* content = nullptr;
    std::unique_ptr<YStmlDocument> document;
    int16_t borderX = 0;
    int16_t borderY = 0;
    uint8_t alignment = 5;
    // An object the owner attaches: deleted with the painter when its kind is 2 and it is owned.
    int32_t attachedKind = 1;
    YOwnedObject* attached = nullptr;
    uint8_t attachedOwned = 0;

private:
    struct Icon {
        YBitmap* bitmap = nullptr;
        YAlphaMask* mask = nullptr;
        int32_t w = 0;  // logical size
        int32_t h = 0;
        bool present = false;
    };
    YString ResolveText(const YTextPainterPtr& handle) const;
    Icon ResolveIcon(const YTextPainterPtr& handle, YDrawer& drawer) const;
    int32_t Spacing(YDrawer& drawer) const;
    bool IconAboveOrBelow() const { return iconPosition == IconBelow || iconPosition == IconAbove; }
    StyleFont DocumentFont() const { return fontIndex == StyleFont::Own ? StyleFont::Normal : fontIndex; }
    void DrawIcon(YDrawer& drawer, const YRect& rect, const Icon& icon, uint8_t alpha) const;
    void DeleteOwned();
};

// Whether both painters show the same plain text in the same way: text alone (no icon, document,
// custom content, attached object or callback) with every field that its look depends on equal.
// A painter that is not plain text is never the same as another here. A setter that would replace
// a control's plain text by the same one can keep it and ask for no repaint.
bool IsSamePlainText(const YTextPainter& a, const YTextPainter& b);
